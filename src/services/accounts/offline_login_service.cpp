/*
 * Runs the three flows that change the logged-in state: the restore at start-up, the log-in from
 * the form and the log-out. The injected auth service checks the credentials, while this object
 * records the user name and the flag in its box and updates the shared logged-in state and the
 * form's texts. A log-in waits for the record stores before the logged-in state turns true; a
 * restore sets it first and loads the stores afterwards.
 */
#include "services/accounts/offline_login_service.h"

#include "core/box/box.h"
#include "core/database/database_helper.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/session_hooks.h"
#include "services/app_state/launch.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

namespace {

// A missing key and a value that is not a string both give "", so a damaged entry reads as no user
// instead of throwing.
QString textAt(const nlohmann::ordered_json& map, const char* key) {
    auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

OfflineLoginService::OfflineLoginService(LocalAuthService& auth, LoginController& form,
                                         ObservableState<bool>& loggedIn)
    : ObservablePersistingObject(kBoxName), _auth(auth), _form(form), _loggedIn(loggedIn) {}

void OfflineLoginService::fromJson(const Json& map) {
    // Older entries named the user under "email".
    auto name = map.find("username");
    const bool hasName = name != map.end() && !name->is_null();
    // Only a missing or null "username" falls back to "email". A stored {"username": 5, "email":
    // "a"} gives "", because the key is present and textAt rejects the number.
    username = hasName ? textAt(map, "username") : textAt(map, "email");
    auto flag = map.find("isLoggedIn");
    isLoggedIn = flag != map.end() && flag->is_boolean() && flag->get<bool>();
}

OfflineLoginService::Json OfflineLoginService::toJson() const {
    Json out = Json::object();
    out["username"] = username.toStdString();
    out["password"] = "";
    out["isLoggedIn"] = isLoggedIn;
    return out;
}

Pending<void> OfflineLoginService::initialize() {
    return db::DatabaseHelper::databaseExists()
        .then(lifetime(), [this](const bool&) { return box(); })
        .then(lifetime(),
              [this](const std::shared_ptr<Box>& box) {
                  if (const auto stored = box->get(kBoxName)) {
                      // The last argument turns parse exceptions off. Malformed text gives a value
                      // that is no object, so the defaults stay: no user, not logged in.
                      const Json map = Json::parse(stored->toStdString(), nullptr, false);
                      if (map.is_object()) fromJson(map);
                  }
                  return _auth.ready();
              })
        .then(lifetime(),
              [this]() -> Pending<void> {
                  if (!isLoggedIn || username.isEmpty()) return Pending<void>::resolved();
                  // Answers a row only while the stored session is an administrator's.
                  return _auth.getUserByUsername(username).then(
                      lifetime(), [this](const std::optional<db::Row>& row) -> Pending<void> {
                          if (!row) {
                              // The cleared flag is persisted, so the next start already stops at
                              // the test above and asks for no user. The name is kept.
                              isLoggedIn = false;
                              notifyAndPersist();
                              return Pending<void>::resolved();
                          }
                          _auth.restoreSession(*row);
                          notifyAndPersist();
                          _loggedIn.set(true);
                          return initializeStores();
                      });
              })
        .catchError([](std::exception_ptr error) {
            logger("Error initializing login service: " + errorText(error), currentStackTrace());
        });
}

Pending<void> OfflineLoginService::activate(const QString& name, const QString& password) {
    // Makes the form busy. Each path below ends in finishedLoginProcess, which clears this text; a
    // path without it would leave the form locked. The handlers at the end see failures of the
    // later steps only, since authenticate answers false for its own.
    _form.progressText.set(QStringLiteral("Authenticating"));
    _form.errorText.set(QString());
    return authenticate(name, password)
        .then(lifetime(),
              [this](const bool& accepted) -> Pending<void> {
                  if (!accepted) {
                      const QString message = QStringLiteral("Invalid username or password");
                      _form.errorText.set(message);
                      _form.finishedLoginProcess(message);
                      return Pending<void>::resolved();
                  }
                  // initializeStores completes even when a store fails, so such a failure is
                  // logged and the log-in still goes through.
                  return initializeStores().then(lifetime(), [this] {
                      _loggedIn.set(true);
                      sessionHooks().updateDoctorFilter();
                      _form.finishedLoginProcess();
                  });
              })
        .catchError([](std::exception_ptr error) {
            logger("Error during activation: " + errorText(error), currentStackTrace());
            // Passes the error on to the next handler. Without the rethrow the chain would count
            // as succeeded, that handler would be skipped and the form would stay busy.
            std::rethrow_exception(error);
        })
        .catchError(lifetime(), [this](std::exception_ptr error) {
            const QString message = "Error during login: " + errorText(error);
            _form.errorText.set(message);
            _form.finishedLoginProcess(message);
        });
}

Pending<bool> OfflineLoginService::authenticate(const QString& name, const QString& password) {
    return _auth.authenticate(name, password)
        .then(lifetime(),
              [this, name](const bool& accepted) {
                  if (!accepted) return false;
                  // Recorded only after acceptance, so a refused attempt leaves the stored log-in
                  // as it was.
                  username = name;
                  isLoggedIn = true;
                  notifyAndPersist();
                  return true;
              })
        .catchError([](std::exception_ptr error) {
            logger("Error during authentication: " + errorText(error), currentStackTrace());
            return false;
        });
}

Pending<void> OfflineLoginService::initializeStores() {
    Pending<void> stores;
    // The hook can throw before it returns a Pending. The catch turns that into a failed one, so
    // both kinds of failure reach the single handler below.
    try {
        stores = sessionHooks().initializeStores();
    } catch (...) {
        stores = Pending<void>::failed(std::current_exception());
    }
    return stores.catchError([](std::exception_ptr error) {
        logger("Error initializing stores: " + errorText(error), currentStackTrace());
    });
}

void OfflineLoginService::logout() {
    _loggedIn.set(false);
    username.clear();
    isLoggedIn = false;
    _auth.logout();
    // Comes after both fields are reset, so the box holds an empty log-in and the next start
    // restores nothing.
    notifyAndPersist();
    sessionHooks().closeAllPanels();
    _form.finishedLoginProcess();
}

QString OfflineLoginService::currentUserID() const { return _auth.currentUserId(); }
bool OfflineLoginService::isAdmin() const { return _auth.currentUserRole() == QLatin1String("admin"); }
QString OfflineLoginService::email() const { return _auth.currentUserEmail(); }
QString OfflineLoginService::linkedDoctorId() const { return _auth.currentDoctorId(); }

OfflineLoginService& offlineLogin() {
    static OfflineLoginService* service = new OfflineLoginService(localAuth(), loginCtrl(), launch().loggedIn);
    return *service;
}

}  // namespace kalvo
