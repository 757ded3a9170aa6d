/*
 * Lets an administrator list, create, change and deactivate users and reset their passwords. A
 * write tests the role, marks its busy set, clears the last error and runs its database steps;
 * success and failure both empty the busy set, and a failure leaves its reason in errorMessage.
 * Creating, changing and deleting also reload the list before they answer true. Deleting or
 * demoting an administrator is refused when no other active one would remain, and that is tested
 * inside the transaction that writes.
 */
#include "services/accounts/offline_user_service.h"

#include "core/box/json_fields.h"
#include "core/database/database_helper.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/user_rows.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"
#include "utils/uuid.h"

namespace kalvo {

using db::Database;
using db::DatabaseHelper;
using db::DbTransaction;
using db::Row;
using db::Rows;

namespace {

const QString kUsers = QStringLiteral("users");

std::string s(const QString& text) { return text.toStdString(); }

bool isKnownRole(const QString& role) {
    return role == QLatin1String("admin") || role == QLatin1String("doctor") || role == QLatin1String("secretary");
}

// Reads the column the queries name "count". An empty result, a missing column or a value that is
// no integer gives 0, which the administrator checks take as nobody else remaining, so an
// unreadable count refuses the change.
std::int64_t countOf(const Rows& rows) {
    if (rows.empty()) return 0;
    auto it = rows.front().find("count");
    return it != rows.front().end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// Whether any active administrator other than this user remains. Runs on
// the worker, inside the transaction that then writes.
bool anotherAdminRemains(DbTransaction& t, const std::string& userId) {
    // With active administrators A and B, deleting A counts 1 and may go on; deleting B afterwards
    // counts 0 and is refused.
    return countOf(t.query(
               QStringLiteral("SELECT COUNT(*) AS count FROM users WHERE role = ? AND active = 1 AND id != ?"),
               {"admin", userId})) > 0;
}

bool isActiveAdmin(DbTransaction& t, const std::string& userId) {
    // Asked again inside the transaction, because the role may have changed since updateUser first
    // read it. No active row with this id gives false.
    const Rows rows = t.query(QStringLiteral("SELECT role FROM users WHERE id = ? AND active = 1"), {userId});
    return !rows.empty() && user_rows::textOrEmpty(rows.front(), "role") == QLatin1String("admin");
}

// What a transaction reports to the step after it, which sets the message; the observable states
// are not touched inside the transaction. notFound and lastAdmin are decided before any write,
// while unchanged means the update matched no row.
enum class Outcome { done, notFound, lastAdmin, unchanged };

}  // namespace

OfflineUserService::OfflineUserService(LocalAuthService& auth) : ObservablePersistingObject(kBoxName), _auth(auth) {}

void OfflineUserService::fromJson(const Json& map) {
    bool storedLoaded = false;
    bool storedLoading = false;
    QString storedError;
    json_fields::read(map, "loaded", storedLoaded, kBoxName);
    json_fields::read(map, "loading", storedLoading, kBoxName);
    json_fields::read(map, "errorMessage", storedError, kBoxName);
    loaded.set(storedLoaded);
    loading.set(storedLoading);
    errorMessage.set(storedError);
}

OfflineUserService::Json OfflineUserService::toJson() const {
    // The user list and the busy sets are left out: the list is read from the table by loadUsers,
    // and a busy mark has no meaning once its operation is gone.
    Json out = Json::object();
    out["loaded"] = loaded();
    out["loading"] = loading();
    out["errorMessage"] = errorMessage().toStdString();
    return out;
}

bool OfflineUserService::isAdmin() const { return _auth.currentUserRole() == QLatin1String("admin"); }

bool OfflineUserService::fail(ObservableState<QSet<QString>>& busy, const QString& message) {
    // Ends a failed operation in one step: the message is shown and the controls tied to the busy
    // set are released. The constant false lets callers return the call itself as their answer.
    errorMessage.set(message);
    busy.set({});
    return false;
}

Pending<void> OfflineUserService::initialize() { return loadUsers(); }

Pending<void> OfflineUserService::loadUsers() {
    if (!isAdmin()) {
        // Without the administrator role no query runs. Emptying the list drops what an earlier
        // administrator's session loaded, and loaded still turns true, so nobody waits for a list
        // that will not come.
        users.set({});
        loaded.set(true);
        return Pending<void>::resolved();
    }
    loading.set(true);
    errorMessage.set(QString());
    return DatabaseHelper::database()
        .then([](const Database& db) {
            // The columns are named one by one and the password digest is not among them, so it
            // does not enter the observable list.
            return db.query(QStringLiteral("SELECT id, username, email, role, doctor_id, active, created_at, "
                                           "updated_at, permissions FROM users WHERE active = 1 "
                                           "ORDER BY created_at DESC"));
        })
        .then(lifetime(),
              [this](const Rows& rows) {
                  users.set(rows);
                  loaded.set(true);
              })
        .catchError([](std::exception_ptr error) {
            logger("Error loading users: " + errorText(error), currentStackTrace());
            // Passes the error to the next handler, which shows it and completes the chain
            // normally. Steps chained to loadUsers therefore run even after a failed reload: a
            // write that succeeded still answers true, and the load error stands in errorMessage.
            std::rethrow_exception(error);
        })
        .catchError(lifetime(),
                    [this](std::exception_ptr error) { errorMessage.set("Error loading users: " + errorText(error)); })
        .finally(lifetime(), [this] { loading.set(false); });
}

Pending<bool> OfflineUserService::createUser(const QString& username, const QString& password, const QString& role,
                                             const std::optional<QString>& email,
                                             const std::optional<QString>& doctorId) {
    if (!isAdmin()) {
        errorMessage.set(QStringLiteral("Only admins can create users"));
        return Pending<bool>::resolved(false);
    }
    // The new user has no id here yet, so a fresh one stands in to make the set non-empty.
    creating.set({uuid()});
    errorMessage.set(QString());
    return _auth.createUserOrFail(username, password, role, email, doctorId)
        .then(lifetime(), [this](const bool& created) -> Pending<bool> {
            // False means a refused name or role. A database failure comes as an error instead and
            // is reported with its own reason by the handler below.
            if (!created)
                return Pending<bool>::resolved(
                    fail(creating, QStringLiteral("Failed to create user - username may already exist")));
            return loadUsers().then(lifetime(), [this] {
                // Cleared after the reload has ended, so the busy mark covers the reload too.
                creating.set({});
                return true;
            });
        })
        .catchError(lifetime(), [this](std::exception_ptr error) {
            const QString message = "Error creating user: " + errorText(error);
            logger(message, currentStackTrace());
            return fail(creating, message);
        });
}

Pending<bool> OfflineUserService::updateUser(const QString& userId, const QString& username,
                                             const std::optional<QString>& email,
                                             const std::optional<QString>& password, const QString& role,
                                             const std::optional<QString>& doctorId) {
    // An empty or absent user name, e-mail, password or role leaves the stored value alone. The
    // doctor id differs: once given it is written even when empty, so "" replaces the stored link
    // while nullopt keeps it.
    if (!isAdmin()) {
        errorMessage.set(QStringLiteral("Only admins can update users"));
        return Pending<bool>::resolved(false);
    }
    updating.set({userId});
    errorMessage.set(QString());
    const std::string id = s(userId);

    struct Work {
        Database db;
        Row changes = Row::object();
        bool demotes = false;  // the row is an administrator and the role changes
    };
    // The steps run after this function has returned, so what they pass along lives in a shared
    // object. The first step fills db, the second decides demotes, and the third completes
    // changes.
    auto work = std::make_shared<Work>();
    work->changes["updated_at"] = clock::nowMs();

    // Each refused step answers false through this marker.
    struct Refused {};

    return DatabaseHelper::database()
        .then([work, id](const Database& db) {
            work->db = db;
            return db.query(QStringLiteral("SELECT id, role FROM users WHERE id = ? AND active = 1"), {id});
        })
        .then(lifetime(), [=, this](const Rows& rows) -> Pending<Rows> {
            if (rows.empty()) {
                // The message must be set before the throw, because Refused carries none. The
                // throw then skips the remaining steps up to the handler at the end.
                fail(updating, QStringLiteral("User not found"));
                throw Refused{};
            }
            const QString storedRole = user_rows::textOrEmpty(rows.front(), "role");
            // A stored "admin" with the new role "doctor" demotes. An empty role keeps the stored
            // one, and "admin" to "admin" changes nothing, so neither needs the check for other
            // administrators.
            if (!role.isEmpty() && role != QLatin1String("admin") && storedRole == QLatin1String("admin"))
                work->demotes = true;
            // An empty result stands for no clash when the name is not to change. Otherwise the
            // query leaves out the user's own row, so that saving an unchanged name is not
            // refused.
            if (username.isEmpty()) return Pending<Rows>::resolved({});
            return work->db.query(QStringLiteral("SELECT id FROM users WHERE username = ? AND active = 1 AND id != ?"),
                                  {s(username), id});
        })
        .then(lifetime(), [=, this](const Rows& taken) -> Pending<Rows> {
            if (!taken.empty()) {
                fail(updating, QStringLiteral("Username already exists"));
                throw Refused{};
            }
            if (!username.isEmpty()) work->changes["username"] = s(username);
            if (email && !email->isEmpty()) work->changes["email"] = s(*email);
            if (!role.isEmpty()) {
                // Tested before the password step, so an unknown role is refused while nothing has
                // been written.
                if (!isKnownRole(role)) {
                    fail(updating, QStringLiteral("Invalid role"));
                    throw Refused{};
                }
                work->changes["role"] = s(role);
            }
            if (doctorId) work->changes["doctor_id"] = s(*doctorId);
            if (!work->demotes) return Pending<Rows>::resolved({});
            // Checked here too, so that a refused demotion writes nothing,
            // not even the password.
            return work->db.query(
                QStringLiteral("SELECT COUNT(*) AS count FROM users WHERE role = ? AND active = 1 AND id != ?"),
                {"admin", id});
        })
        .then(lifetime(), [=, this](const Rows& otherAdmins) -> Pending<bool> {
            // demotes must be part of the test: without a demotion the previous step handed over
            // an empty result, which also counts as 0, and ordinary updates would be refused.
            if (work->demotes && countOf(otherAdmins) == 0) {
                fail(updating, QStringLiteral("Cannot change the role of the last admin user"));
                throw Refused{};
            }
            // True here means that there was no password to store, so the next step goes on as
            // after a successful one.
            if (!password || password->isEmpty()) return Pending<bool>::resolved(true);
            return _auth.resetUserPasswordOrFail(userId, *password);
        })
        .then(lifetime(), [=, this](const bool& passwordStored) -> Pending<Outcome> {
            if (!passwordStored) {
                fail(updating, QStringLiteral("Failed to update password"));
                throw Refused{};
            }
            // updated_at is in changes from the start, so a size of 1 means no other column. A
            // password-only update ends here as done without writing the row; with a new e-mail
            // the size is 2 and the transaction runs.
            if (work->changes.size() <= 1) return Pending<Outcome>::resolved(Outcome::done);
            // Plain copies for the transaction's lambda, which then shares nothing with work.
            const Row changes = work->changes;
            const bool demotes = work->demotes;
            return work->db.transaction([id, changes, demotes](DbTransaction& t) {
                // Another administrator may have been removed or demoted since the count above, so
                // the rule is tested again where no other write can come between test and update.
                // If this user has meanwhile lost the role, nothing is left to protect and the
                // update goes on.
                if (demotes && isActiveAdmin(t, id) && !anotherAdminRemains(t, id)) return Outcome::lastAdmin;
                return t.update(kUsers, changes, QStringLiteral("id = ?"), {id}) > 0 ? Outcome::done
                                                                                     : Outcome::unchanged;
            });
        })
        .then(lifetime(), [=, this](const Outcome& outcome) -> Pending<bool> {
            if (outcome == Outcome::lastAdmin) {
                fail(updating, QStringLiteral("Cannot change the role of the last admin user"));
                throw Refused{};
            }
            if (outcome == Outcome::unchanged) {
                fail(updating, QStringLiteral("User not found or no changes made"));
                throw Refused{};
            }
            return loadUsers().then(lifetime(), [this] {
                updating.set({});
                return true;
            });
        })
        .catchError(lifetime(), [this](std::exception_ptr error) {
            // Rethrown to tell the two cases apart. For Refused, fail has already set the message
            // and emptied the busy set, so only the answer is missing. Other errors leave the
            // empty catch and are logged and shown below.
            try {
                std::rethrow_exception(error);
            } catch (const Refused&) {
                return false;
            } catch (...) {
            }
            const QString message = "Error updating user: " + errorText(error);
            logger(message, currentStackTrace());
            return fail(updating, message);
        });
}

Pending<bool> OfflineUserService::deleteUser(const QString& userId) {
    if (!isAdmin()) {
        errorMessage.set(QStringLiteral("Only admins can delete users"));
        return Pending<bool>::resolved(false);
    }
    deleting.set({userId});
    errorMessage.set(QString());
    const std::string id = s(userId);
    const qint64 now = clock::nowMs();
    return DatabaseHelper::database()
        .then([id, now](const Database& db) {
            // Whole on the worker: a second deletion queued meanwhile sees
            // this one's write before it counts the administrators.
            return db.transaction([id, now](DbTransaction& t) {
                const Rows rows =
                    t.query(QStringLiteral("SELECT role FROM users WHERE id = ? AND active = 1"), {id});
                // Tested first because the role is read from rows.front(), which needs a row. A
                // user deactivated earlier ends here too.
                if (rows.empty()) return Outcome::notFound;
                if (user_rows::textOrEmpty(rows.front(), "role") == QLatin1String("admin") &&
                    !anotherAdminRemains(t, id))
                    return Outcome::lastAdmin;
                // The row is kept and only marked inactive. The list query asks for active = 1, so
                // the user is gone from it after the reload.
                const Row changes{{"active", 0}, {"updated_at", now}};
                return t.update(kUsers, changes, QStringLiteral("id = ?"), {id}) > 0 ? Outcome::done
                                                                                     : Outcome::unchanged;
            });
        })
        .then(lifetime(), [this](const Outcome& outcome) -> Pending<bool> {
            switch (outcome) {
            case Outcome::notFound: return Pending<bool>::resolved(fail(deleting, QStringLiteral("User not found")));
            case Outcome::lastAdmin:
                return Pending<bool>::resolved(fail(deleting, QStringLiteral("Cannot delete the last admin user")));
            case Outcome::unchanged:
                return Pending<bool>::resolved(fail(deleting, QStringLiteral("User not found or already deleted")));
            // Leaves the switch for the reload; the other outcomes have returned with their
            // message.
            case Outcome::done: break;
            }
            return loadUsers().then(lifetime(), [this] {
                deleting.set({});
                return true;
            });
        })
        .catchError(lifetime(), [this](std::exception_ptr error) {
            const QString message = "Error deleting user: " + errorText(error);
            logger(message, currentStackTrace());
            return fail(deleting, message);
        });
}

Pending<bool> OfflineUserService::resetPassword(const QString& userId, const QString& newPassword) {
    if (!isAdmin()) {
        errorMessage.set(QStringLiteral("Only admins can reset passwords"));
        return Pending<bool>::resolved(false);
    }
    resetting.set({userId});
    errorMessage.set(QString());
    return _auth.resetUserPasswordOrFail(userId, newPassword)
        .then(lifetime(), [this](const bool& reset) {
            // No reload follows, unlike in the other writes, so both results empty the busy set
            // right here.
            if (!reset) return fail(resetting, QStringLiteral("Failed to reset password"));
            resetting.set({});
            return true;
        })
        .catchError(lifetime(), [this](std::exception_ptr error) {
            const QString message = "Error resetting password: " + errorText(error);
            logger(message, currentStackTrace());
            return fail(resetting, message);
        });
}

OfflineUserService& offlineUsers() {
    // Shares localAuth() with the log-in service, so isAdmin follows the role of whoever is logged
    // in at the time of the call.
    static OfflineUserService* service = new OfflineUserService(localAuth());
    return *service;
}

}  // namespace kalvo
