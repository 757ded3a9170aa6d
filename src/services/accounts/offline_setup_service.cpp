/*
 * Finds out at start-up whether the clinic database can be read and has users, and registers the
 * first administrator. The start-up check reads an existing database or creates a new one, sets
 * hasUsers, and persists the set-up flag only when nothing failed. Registration asks for users
 * again before it writes, then logs in with the new credentials and sets hasUsers and the shared
 * logged-in state. Start-up failures go on to the caller, while registration turns them into a
 * text for the screen.
 */
#include "services/accounts/offline_setup_service.h"

#include "core/box/json_fields.h"
#include "core/database/database_helper.h"
#include "services/accounts/local_auth_service.h"
#include "services/app_state/launch.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

OfflineSetupService::OfflineSetupService(LocalAuthService& auth, ObservableState<bool>& loggedIn)
    : ObservablePersistingObject(kBoxName), _auth(auth), _loggedIn(loggedIn) {}

void OfflineSetupService::fromJson(const Json& map) {
    bool stored = false;
    json_fields::read(map, "isInitialized", stored, kBoxName);
    isInitialized = stored;
}

OfflineSetupService::Json OfflineSetupService::toJson() const {
    Json out = Json::object();
    out["isInitialized"] = isInitialized;
    return out;
}

Pending<void> OfflineSetupService::initialize() {
    logger(QStringLiteral("=== OFFLINE SETUP INITIALIZE START ==="));
    return db::DatabaseHelper::databaseExists()
        .then(lifetime(),
              [this](const bool& exists) -> Pending<void> {
                  logger(QStringLiteral("Database exists: ") + (exists ? "true" : "false"));
                  // An existing database is only asked for its users. The flag is set after that
                  // answer, so a failed check leaves it as loaded.
                  if (exists) return checkUsersExistOrFail().then(lifetime(), [this] { isInitialized = true; });
                  logger(QStringLiteral("Setting up offline environment for first time"));
                  // The database must be created first, because the check that follows reads its
                  // users.
                  return createInitialSetup()
                      .then(lifetime(), [this] { return checkUsersExistOrFail(); })
                      .then(lifetime(), [this] {
                          isInitialized = true;
                          logger(QStringLiteral("Offline setup completed successfully"));
                      });
              })
        .then(lifetime(), [this] {
            // Both branches meet here. A failure in either skips this step, so nothing is
            // persisted for a check that did not complete.
            notifyAndPersist();
            logger(QStringLiteral("=== OFFLINE SETUP INITIALIZE COMPLETE ==="));
        })
        .catchError([](std::exception_ptr error) {
            // A file that exists but cannot be opened or read is no first
            // start: offering to register would start a second, empty clinic
            // over it. Start-up stops and says which file and why.
            const std::exception_ptr named = asDatabaseFileError(error);
            logger("Error initializing offline setup: " + errorText(named), currentStackTrace());
            std::rethrow_exception(named);
        });
}

Pending<void> OfflineSetupService::checkUsersExistOrFail() {
    // A failed query skips this step: hasUsers keeps its value and the caller gets the error.
    // checkUsersExist turns the same failure into false.
    return _auth.hasAnyUserOrFail().then(lifetime(), [this](const bool& any) { hasUsers.set(any); });
}

std::exception_ptr OfflineSetupService::asDatabaseFileError(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. An error that already
        // names its file is returned as it is, a plain database error is wrapped with the path,
        // and other types pass unchanged.
        std::rethrow_exception(error);
    } catch (const db::DatabaseFileError&) {
        return error;
    } catch (const db::DatabaseError& cause) {
        return std::make_exception_ptr(db::DatabaseFileError(db::DatabaseHelper::getDbFilePath(), cause));
    } catch (...) {
        return error;
    }
}

Pending<void> OfflineSetupService::checkUsersExist() {
    return _auth.hasAnyUser()
        .catchError([](std::exception_ptr) { return false; })
        .then(lifetime(), [this](const bool& any) { hasUsers.set(any); });
}

Pending<void> OfflineSetupService::createInitialSetup() { return db::DatabaseHelper::database().discardValue(); }

QString OfflineSetupService::registrationError(const QString& username, const QString& password,
                                               const QString& confirmation) {
    const QString name = username.trimmed();
    const QString pass = password.trimmed();
    // The order of the tests decides the message. Password "abc" with confirmation "abd" reports
    // the mismatch, not the length. Sizes count after trimming: " abcde " has 5 characters left
    // and is refused, "abcdef" has 6 and passes.
    if (name.isEmpty() || pass.isEmpty()) return QStringLiteral("Username and password are required");
    if (pass != confirmation.trimmed()) return QStringLiteral("Passwords do not match");
    if (pass.size() < 6) return QStringLiteral("Password must be at least 6 characters");
    return QString();
}

Pending<QString> OfflineSetupService::registerAdministrator(const QString& username, const QString& email,
                                                            const QString& password) {
    // Trimmed as in registrationError, so the password stored is the one that was checked there.
    // Length and confirmation are not tested again here.
    const QString name = username.trimmed();
    const QString pass = password.trimmed();
    const QString mail = email.trimmed();
    // The screen may have stayed up while another computer or a second
    // window created an account: never add an administrator beside it.
    return _auth.hasAnyUserOrFail()
        .then(lifetime(), [=, this](const bool& any) -> Pending<QString> {
            if (any) {
                // Corrects the value the screen choice depends on, so the login screen can take
                // over.
                hasUsers.set(true);
                return Pending<QString>::resolved(
                    QStringLiteral("An administrator account already exists. Please log in."));
            }
            // A blank e-mail is passed as no value, not as an empty text.
            const std::optional<QString> optionalEmail = mail.isEmpty() ? std::nullopt : std::optional(mail);
            // A database that refuses the write fails with its own reason
            // below; only a refused name or role answers false here.
            return _auth.createUserOrFail(name, pass, QStringLiteral("admin"), optionalEmail, std::nullopt)
                .then(lifetime(), [=, this](const bool& created) -> Pending<QString> {
                    if (!created)
                        return Pending<QString>::resolved(
                            QStringLiteral("Failed to create user. Username might be taken."));
                    return _auth.authenticate(name, pass).then(lifetime(), [this](const bool&) {
                        // Both states change only after authenticate has completed, and hasUsers
                        // is already true when observers of the logged-in state are told.
                        hasUsers.set(true);
                        _loggedIn.set(true);
                        return QString();
                    });
                });
        })
        .catchError([](std::exception_ptr error) { return "An error occurred: " + errorText(error); });
}

OfflineSetupService& offlineSetup() {
    // Takes the same launch().loggedIn as the log-in service, so a registration changes the very
    // state a log-in does.
    static OfflineSetupService* service = new OfflineSetupService(localAuth(), launch().loggedIn);
    return *service;
}

}  // namespace kalvo
