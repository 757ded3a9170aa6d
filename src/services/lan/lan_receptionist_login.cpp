// The receptionist log-in: this computer logs in to a Doctor PC and
// becomes its receptionist PC.
#include "services/lan/lan_client_service.h"

#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_routes.h"
#include "utils/logger.h"

namespace kalvo {

Pending<void> LanClientService::connectAsReceptionist(const QString& host, const QString& username,
                                                      const QString& password) {
    const QString base = normalizeHost(host);
    return pingHost(base)
        .then(this,
              [this, host, base, username, password](bool reachable) {
                  if (!reachable) {
                      throw KalvoError(QStringLiteral("Could not reach Host PC at ") + host +
                                       QStringLiteral(". Please check the IP address and try again."));
                  }
                  const lan::Route& login = lan::route(lan::RouteId::login);
                  return request(QString::fromLatin1(login.path), login.method,
                                 lan::encodeLoginRequest(username, password), base)
                      .catchError([](std::exception_ptr error) -> lan::Json {
                          if (answeredStatus(error) != 0)
                              throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
                          std::rethrow_exception(error);
                      });
              })
        .then(this, [this, host, base, username](const lan::Json& answer) {
            const auto token = answer.find("token");
            if (token == answer.end() || !token->is_string() || token->get<std::string>().empty())
                throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
            _token = QString::fromStdString(token->get<std::string>());
            _tokenHost = base;
            _needsLogIn = false;

            // Logging in again on a receptionist PC keeps its in-memory
            // database: only the file database is left behind.
            const bool wasClient = _settings.lanMode == kLanClientMode;
            _settings.setLanMode();
            _settings.setLanAutoDiscovery(false);
            _settings.setLanManualHost(host);
            if (!wasClient) {
                // The file database is closed before anything could be
                // written to it; every list is then written into the
                // in-memory one the next use opens, the mode now being
                // "client".
                Promise<void> switched;
                _databaseSwitched = switched.pending();
                db::DatabaseHelper::close().subscribe(
                    this, [switched] { switched.resolve(); },
                    [switched](std::exception_ptr error) {
                        logger(QStringLiteral("Closing the database for client mode failed: ") + errorText(error));
                        switched.resolve();
                    });
            }
            setCurrentHost(host, false);

            const auto user = answer.find("user");
            if (user != answer.end() && user->is_object()) {
                try {
                    _auth.restoreSession(*user);
                } catch (...) {
                    logger(QStringLiteral("The doctor PC sent no usable user: ") +
                           errorText(std::current_exception()));
                }
                _login.username = username;
                _login.notifyAndPersist();
            }
            return _databaseSwitched.then(this, [this] { return _login.initializeStores(); }).then(this, [this] {
                _loggedIn.set(true);
                return syncNow();
            });
        });
}

}  // namespace kalvo
