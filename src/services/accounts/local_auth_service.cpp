/*
 * Checks and changes accounts in the users table and keeps the session of the logged-in user,
 * which is saved as JSON. A log-in, a restored row, a rename and a log-out each build a Session
 * and hand it to applySession, which replaces the fields and then tells the observers; fromJson
 * fills them directly instead. Table work runs as chained Pending steps: the OrFail forms let an
 * error through, and their plain counterparts turn it into false or none. Passwords become digests
 * before a chain starts, so its steps carry no plain text.
 */
#include "services/accounts/local_auth_service.h"

#include "core/box/json_fields.h"
#include "core/database/database_helper.h"
#include "services/accounts/password_digest.h"
#include "services/accounts/user_rows.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"
#include "utils/uuid.h"

namespace kalvo {

using db::Database;
using db::DatabaseHelper;
using db::Row;
using db::Rows;

namespace {

// Shared by the log-in check and the LAN lookup, so both pass over inactive rows in the same way.
// It selects all columns, the password digest among them.
const QString kSelectActiveByName = QStringLiteral("SELECT * FROM users WHERE username = ? AND active = 1");

// The comparison is exact and case-sensitive: "doctor" passes, "Doctor" does not. A role added
// here also needs its default permissions, since createUserOrFail stores those with the new row.
bool isKnownRole(const QString& role) {
    return role == QLatin1String("admin") || role == QLatin1String("doctor") || role == QLatin1String("secretary");
}

// Rows and JSON values hold std::string, and toStdString encodes as UTF-8, so names outside ASCII
// keep their characters.
std::string s(const QString& text) { return text.toStdString(); }

}  // namespace

LocalAuthService::LocalAuthService() : ObservablePersistingObject(kBoxName) {}

void LocalAuthService::fromJson(const Json& map) {
    using json_fields::read;
    // Everything is read into locals first and the members are assigned only after the last check,
    // so the throw for wrong permissions leaves the present session whole instead of half
    // replaced.
    QString id, name, email, role, doctorId;
    bool loggedIn = false;
    read(map, "currentUserId", id, kBoxName);
    read(map, "currentUsername", name, kBoxName);
    read(map, "currentUserEmail", email, kBoxName);
    read(map, "currentUserRole", role, kBoxName);
    read(map, "currentDoctorId", doctorId, kBoxName);
    read(map, "isLoggedIn", loggedIn, kBoxName);
    std::optional<PermissionMap> permissions;
    // A map without "permissions" is accepted and leaves the present permissions in place; one
    // that has the key with an undecodable value is refused as a whole.
    if (auto it = map.find("permissions"); it != map.end()) {
        permissions = PermissionMap::fromJson(*it);
        if (!permissions) throw KalvoError(QStringLiteral("Wrong type for \"permissions\" in local_auth."));
    }
    _currentUserId = id;
    _currentUsername = name;
    _currentUserEmail = email;
    _currentUserRole = role;
    _currentDoctorId = doctorId;
    _isLoggedIn = loggedIn;
    if (permissions) _permissions = *permissions;
    // Raises the counter so that followers see a new value even when the loaded fields equal the
    // old ones. Nothing is persisted here, as the data has just come from the saved form.
    changes.set(changes() + 1);
}

// The keys must stay the same as those fromJson reads, or a saved session would not come back
// after a restart.
LocalAuthService::Json LocalAuthService::toJson() const {
    Json out = Json::object();
    out["currentUserId"] = s(_currentUserId);
    out["currentUsername"] = s(_currentUsername);
    out["currentUserEmail"] = s(_currentUserEmail);
    out["currentUserRole"] = s(_currentUserRole);
    out["currentDoctorId"] = s(_currentDoctorId);
    out["isLoggedIn"] = _isLoggedIn;
    out["permissions"] = _permissions.toJson();
    return out;
}

// Takes the session by value, so a caller may build it from the current members, as updateUsername
// does, without the moves below disturbing its source.
void LocalAuthService::applySession(Session session) {
    _currentUserId = std::move(session.userId);
    _currentUsername = std::move(session.username);
    _currentUserEmail = std::move(session.email);
    _currentUserRole = std::move(session.role);
    _currentDoctorId = std::move(session.doctorId);
    _permissions = std::move(session.permissions);
    _isLoggedIn = session.loggedIn;
    // Runs only after all seven fields are set, so an observer never sees the new user's name
    // beside the old user's permissions. The change counter follows last, once observers have been
    // told and the box write requested.
    notifyAndPersist();
    changes.set(changes() + 1);
}

// Looks the row up by name alone and compares the digest in code, so the query never contains the
// password or its digest. The steps capture only copies and no member, which is why they need no
// tie to the service's lifetime.
Pending<std::optional<Row>> LocalAuthService::findActiveUser(const QString& username, const QString& password) {
    const QString digest = hashPassword(password);
    return DatabaseHelper::database()
        .then([username](const Database& db) { return db.query(kSelectActiveByName, {s(username)}); })
        .then([digest](const Rows& rows) -> std::optional<Row> {
            // The name is unique; the digest is compared here, in constant time.
            for (const Row& row : rows)
                if (digestsEqual(user_rows::textOrEmpty(row, "password"), digest)) return row;
            // An unknown name, an inactive user and a wrong password all end here, so callers
            // cannot tell them apart.
            return std::nullopt;
        });
}

Pending<bool> LocalAuthService::authenticate(const QString& username, const QString& password) {
    // The step that follows writes the session through this, so it is bound to lifetime(), unlike
    // the lookup before it.
    return findActiveUser(username, password)
        .then(lifetime(), [this](const std::optional<Row>& row) {
            if (!row) return false;
            Session session;
            session.userId = user_rows::textOrEmpty(*row, "id");
            session.username = user_rows::textOrEmpty(*row, "username");
            session.email = user_rows::textOrEmpty(*row, "email");
            session.role = user_rows::textOrEmpty(*row, "role");
            session.doctorId = user_rows::textOrEmpty(*row, "doctor_id");
            auto it = row->find("permissions");
            // A missing or NULL column means that no permissions of the user's own are stored, and
            // the role's defaults apply. Any other value must be a text that decodes: a number,
            // for example, gives nullopt and ends in false with the session unchanged.
            if (it == row->end() || it->is_null()) {
                session.permissions = defaultPermissions(session.role);
            } else {
                // A text that is not a map of flags refuses the log-in.
                auto decoded = it->is_string() ? PermissionMap::fromJsonText(QString::fromStdString(it->get<std::string>()))
                                               : std::nullopt;
                if (!decoded) return false;
                session.permissions = *decoded;
            }
            session.loggedIn = true;
            // Reached only when the row and its permissions have both been accepted, so a refused
            // log-in leaves whoever was logged in before as the current user.
            applySession(std::move(session));
            return true;
        })
        .catchError([](std::exception_ptr) { return false; });
}

Pending<bool> LocalAuthService::verifyCredentials(const QString& username, const QString& password) {
    return verifyCredentialsOrFail(username, password).catchError([](std::exception_ptr) { return false; });
}

Pending<bool> LocalAuthService::verifyCredentialsOrFail(const QString& username, const QString& password) {
    // Reduces the row to whether one was found, so no account data reaches the caller and the
    // session is not touched.
    return findActiveUser(username, password).then([](const std::optional<Row>& row) { return row.has_value(); });
}

Pending<std::optional<Row>> LocalAuthService::getUserForLan(const QString& username) {
    return getUserForLanOrFail(username).catchError([](std::exception_ptr) { return std::optional<Row>(); });
}

Pending<std::optional<Row>> LocalAuthService::getUserForLanOrFail(const QString& username) {
    // No administrator check is made here; getUserByUsername adds one for callers that need it.
    return DatabaseHelper::database()
        .then([username](const Database& db) { return db.query(kSelectActiveByName, {s(username)}); })
        .then([](const Rows& rows) { return rows.empty() ? std::optional<Row>() : std::optional<Row>(rows.front()); });
}

Pending<std::optional<Row>> LocalAuthService::getUserByUsername(const QString& username) {
    // The role is checked at the moment of the call, before any query. A session that is not an
    // administrator's gets the same empty answer as an unknown name.
    if (!isAdmin()) return Pending<std::optional<Row>>::resolved(std::nullopt);
    return getUserForLan(username);
}

Pending<bool> LocalAuthService::hasAnyUser() {
    return hasAnyUserOrFail().catchError([](std::exception_ptr) { return false; });
}

Pending<bool> LocalAuthService::hasAnyUserOrFail() {
    return DatabaseHelper::database()
        .then([](const Database& db) {
            return db.query(QStringLiteral("SELECT COUNT(*) as count FROM users WHERE active = 1"));
        })
        .then([](const Rows& rows) {
            // COUNT gives one row even for an empty table, so the number decides: two active users
            // and one inactive give 2 and true, while a single inactive user gives 0 and false.
            if (rows.empty()) return false;
            auto it = rows.front().find("count");
            return it != rows.front().end() && it->is_number_integer() && it->get<std::int64_t>() > 0;
        });
}

Pending<bool> LocalAuthService::createUser(const QString& username, const QString& password, const QString& role,
                                           const std::optional<QString>& email,
                                           const std::optional<QString>& doctorId) {
    return createUserOrFail(username, password, role, email, doctorId).catchError([](std::exception_ptr error) {
        logger("Error creating user: " + errorText(error));
        return false;
    });
}

Pending<bool> LocalAuthService::createUserOrFail(const QString& username, const QString& password,
                                                 const QString& role, const std::optional<QString>& email,
                                                 const std::optional<QString>& doctorId) {
    const QString digest = hashPassword(password);
    return DatabaseHelper::database()
        // Touches no member: a user asked for is written even if the service goes meanwhile.
        .then([username, role, email, doctorId, digest](const Database& db) {
            // Has no filter on active, unlike the log-in query, so the name of a deactivated user
            // stays taken. The insert is nested inside this step because it needs both the
            // database handle and the answer.
            return db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {s(username)})
                .then([db, username, role, email, doctorId, digest](const Rows& existing) -> Pending<bool> {
                    if (!existing.empty()) {
                        logger("User creation failed: Username '" + username + "' already exists");
                        return Pending<bool>::resolved(false);
                    }
                    // Checked after the name, so a request with both a taken name and an unknown
                    // role is logged as a taken name. Either way nothing is written.
                    if (!isKnownRole(role)) {
                        logger("User creation failed: Invalid role '" + role + "'");
                        return Pending<bool>::resolved(false);
                    }
                    // Read once so that created_at and updated_at are equal in a new row.
                    const qint64 now = clock::nowMs();
                    Row row = Row::object();
                    row["id"] = s(uuid());
                    row["username"] = s(username);
                    // An absent email is stored as NULL, while an empty one is stored as an empty
                    // text; doctor_id below follows the same rule.
                    row["email"] = email ? Row(s(*email)) : Row(nullptr);
                    row["password"] = s(digest);
                    row["role"] = s(role);
                    // Stored as JSON text, the form authenticate decodes. The user thus keeps
                    // these permissions even if the defaults of the role change later.
                    row["permissions"] = s(defaultPermissions(role).toJsonText());
                    row["doctor_id"] = doctorId ? Row(s(*doctorId)) : Row(nullptr);
                    row["active"] = 1;
                    row["created_at"] = now;
                    row["updated_at"] = now;
                    return db.insert(QStringLiteral("users"), row).then([username, role](const db::ExecResult&) {
                        logger("User created successfully: " + username + " (" + role + ")");
                        return true;
                    });
                });
        });
}

Pending<bool> LocalAuthService::resetUserPassword(const QString& userId, const QString& newPassword) {
    return resetUserPasswordOrFail(userId, newPassword).catchError([](std::exception_ptr error) {
        logger("Error resetting password: " + errorText(error), currentStackTrace());
        return false;
    });
}

Pending<bool> LocalAuthService::resetUserPasswordOrFail(const QString& userId, const QString& newPassword) {
    // Refused before the new password is hashed or the database is asked for. The check uses the
    // session at the time of the call, so a later log-out does not stop a reset already under way.
    if (!isAdmin()) {
        logger(QStringLiteral("Non-admin attempted to reset password"));
        return Pending<bool>::resolved(false);
    }
    const QString digest = hashPassword(newPassword);
    return DatabaseHelper::database()
        .then([userId, digest](const Database& db) {
            // The lookup first lets an unknown or inactive user be logged as such, apart from an
            // update that changes nothing.
            return db.query(QStringLiteral("SELECT id FROM users WHERE id = ? AND active = 1"), {s(userId)})
                .then([db, userId, digest](const Rows& rows) -> Pending<bool> {
                    if (rows.empty()) {
                        logger("User not found or inactive: " + userId);
                        return Pending<bool>::resolved(false);
                    }
                    Row changes{{"password", s(digest)}, {"updated_at", clock::nowMs()}};
                    return db.update(QStringLiteral("users"), changes, QStringLiteral("id = ?"), {s(userId)})
                        .then([userId](const std::int64_t& changed) {
                            // The update reports how many rows it changed; 0 means that the row
                            // found a step earlier was no longer there to change, and the answer
                            // is false.
                            if (changed > 0) {
                                logger("Password reset successful for user: " + userId);
                                return true;
                            }
                            logger("Password reset failed for user: " + userId);
                            return false;
                        });
                });
        });
}

Pending<bool> LocalAuthService::updateUserPermissions(const QString& userId, const PermissionMap& permissions) {
    if (!isAdmin()) return Pending<bool>::resolved(false);
    // Turned into text up front, so the later steps own what they write and do not depend on the
    // caller's map still existing.
    const QString text = permissions.toJsonText();
    return DatabaseHelper::database()
        .then([userId, text](const Database& db) {
            Row changes{{"permissions", s(text)}, {"updated_at", clock::nowMs()}};
            return db.update(QStringLiteral("users"), changes, QStringLiteral("id = ?"), {s(userId)});
        })
        .then([](const std::int64_t&) { return true; })
        .catchError([](std::exception_ptr) { return false; });
}

Pending<bool> LocalAuthService::updateUsername(const QString& newUsername) {
    // Copied at the call, so the check and the write both concern the user who asked, whatever
    // happens to the session while the database works.
    const QString userId = _currentUserId;
    return DatabaseHelper::database()
        // The write touches no member; only taking the new name into the session needs the service.
        .then([newUsername, userId](const Database& db) {
            // Leaving out the user's own id lets a rename to the present name through: for user 7
            // named "anna", asking for "anna" finds no other row and succeeds.
            return db
                .query(QStringLiteral("SELECT id FROM users WHERE username = ? AND active = 1 AND id != ?"),
                       {s(newUsername), s(userId)})
                .then([db, newUsername, userId](const Rows& taken) -> Pending<bool> {
                    if (!taken.empty()) return Pending<bool>::resolved(false);
                    Row changes{{"username", s(newUsername)}, {"updated_at", clock::nowMs()}};
                    return db.update(QStringLiteral("users"), changes, QStringLiteral("id = ?"), {s(userId)})
                        .then([](const std::int64_t&) { return true; });
                });
        })
        .then(lifetime(), [this, newUsername](bool renamed) {
            if (!renamed) return false;
            // The values are matched to the Session fields by position, and the first five are all
            // QString, so a swapped pair would still compile. Keep this in step with the order of
            // the struct. Only the name differs from the present session.
            Session session{_currentUserId,   newUsername,  _currentUserEmail, _currentUserRole,
                            _currentDoctorId, _permissions, _isLoggedIn};
            applySession(std::move(session));
            return true;
        })
        .catchError([](std::exception_ptr) { return false; });
}

void LocalAuthService::restoreSession(const Row& row) {
    // These three are read as optionals to tell a missing or non-text value from an empty text.
    // The throw comes before applySession, so the old session survives it.
    const auto id = user_rows::text(row, "id");
    const auto username = user_rows::text(row, "username");
    const auto role = user_rows::text(row, "role");
    if (!id || !username || !role)
        throw KalvoError(QStringLiteral("A user needs an id, a user name and a role as texts."));
    Session session;
    session.userId = *id;
    session.username = *username;
    // Email and doctor may be absent, as in the answer to a LAN log-in, and then become empty
    // texts.
    session.email = user_rows::textOrEmpty(row, "email");
    session.role = *role;
    session.doctorId = user_rows::textOrEmpty(row, "doctor_id");
    // The role's defaults are set first, and a stored text replaces them only when it decodes, so
    // a row without permissions still yields a usable session.
    session.permissions = defaultPermissions(*role);
    if (auto stored = user_rows::text(row, "permissions")) {
        if (auto decoded = PermissionMap::fromJsonText(*stored)) session.permissions = *decoded;
    }
    session.loggedIn = true;
    applySession(std::move(session));
}

// An empty Session has loggedIn false and blank texts. Sending it through applySession also
// overwrites the saved box, so the old user does not return at the next start.
void LocalAuthService::logout() { applySession(Session{}); }

// The instance is created by the first call, and the language makes that initialisation happen
// once even if threads race for it. Copy the returned pointer to share ownership; localAuth()
// gives the same object as a plain reference.
const std::shared_ptr<LocalAuthService>& sharedLocalAuth() {
    // Never destroyed: pending deliveries may still reach it at exit.
    static auto* instance = new std::shared_ptr<LocalAuthService>(std::make_shared<LocalAuthService>());
    return *instance;
}

LocalAuthService& localAuth() { return *sharedLocalAuth(); }

}  // namespace kalvo
