/*
 * Runs the log-in as one chain: ping the host, post the credentials, take the token, turn this
 * computer to client mode, then initialise the stores and synchronise. No setting or database is
 * touched until a usable token has arrived, so a failed ping or a refused log-in leaves them as
 * they were. A failed close and an unusable user are only logged; another failure skips the steps
 * after it and reaches the caller through the returned Pending.
 */
#include "services/lan/lan_receptionist_login.h"

#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/lan/lan_client_discovery.h"
#include "services/lan/lan_client_link.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_client_sync.h"
#include "services/lan/lan_routes.h"
#include "utils/logger.h"

namespace kalvo {

LanReceptionistLogin::LanReceptionistLogin(LanClientLink& link, LanClientDiscovery& discovery, LanClientSync& sync,
                                           LocalAuthService& auth, OfflineLoginService& login,
                                           ObservableState<bool>& loggedIn)
    : _link(link), _discovery(discovery), _sync(sync), _auth(auth), _login(login), _loggedIn(loggedIn) {}

LanReceptionistLogin::~LanReceptionistLogin() = default;

QString LanReceptionistLogin::username() const { return _login.username; }

Pending<void> LanReceptionistLogin::connectAsReceptionist(const QString& host, const QString& username,
                                                          const QString& password) {
    // Requests and the token use the normalized address; the settings, the discovery and the error
    // message get the host as given.
    const QString base = LanClientLink::normalizeHost(host);
    return _link.pingHost(base)
        .then(this,
              [this, host, base, username, password](bool reachable) {
                  if (!reachable) {
                      throw KalvoError(QStringLiteral("Could not reach Host PC at ") + host +
                                       QStringLiteral(". Please check the IP address and try again."));
                  }
                  const lan::Route& login = lan::route(lan::RouteId::login);
                  return _link.request(QString::fromLatin1(login.path), login.method,
                                 lan::encodeLoginRequest(username, password), base)
                      .catchError([](std::exception_ptr error) -> lan::Json {
                          // An error that carries an answered status means the host replied, so it
                          // becomes a log-in message; one without passes on unchanged.
                          if (answeredStatus(error) != 0)
                              throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
                          std::rethrow_exception(error);
                      });
              })
        .then(this, [this, host, base, username](const lan::Json& answer) {
            const auto token = answer.find("token");
            if (token == answer.end() || !token->is_string() || token->get<std::string>().empty())
                throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
            _link.takeToken(QString::fromStdString(token->get<std::string>()), base);

            // Logging in again on a receptionist PC keeps its in-memory
            // database: only the file database is left behind.
            const bool wasClient = _link.isClientMode();
            // wasClient holds the mode from before these settings are written; it decides below
            // whether the file database is closed.
            LocalSettings& settings = _link.settings();
            settings.setLanMode();
            settings.setLanAutoDiscovery(false);
            settings.setLanManualHost(host);
            if (!wasClient) {
                // The file database is closed before anything could be
                // written to it; every list is then written into the
                // in-memory one the next use opens, the mode now being
                // "client".
                Promise<void> switched;
                // Handed over before the close starts, so the synchronisation already has
                // something to wait for when the close ends.
                _sync.writeAfter(switched.pending());
                db::DatabaseHelper::close().subscribe(
                    this, [switched] { switched.resolve(); },
                    [switched](std::exception_ptr error) {
                        logger(QStringLiteral("Closing the database for client mode failed: ") + errorText(error));
                        // Resolved after a failed close too, or the writes waiting for it would
                        // never start.
                        switched.resolve();
                    });
            }
            _discovery.adopt(host, false);

            const auto user = answer.find("user");
            if (user != answer.end() && user->is_object()) {
                // An unusable user does not end the log-in: the token is already taken, so the
                // chain goes on and the user name is still stored below.
                try {
                    _auth.restoreSession(*user);
                } catch (...) {
                    logger(QStringLiteral("The doctor PC sent no usable user: ") +
                           errorText(std::current_exception()));
                }
                _login.username = username;
                _login.notifyAndPersist();
            }
            // The order matters: the stores are initialised only once the switch is over, and
            // loggedIn turns true only after that but before the first synchronisation, whose
            // result ends the chain.
            return _sync.databaseSwitched().then(this, [this] { return _login.initializeStores(); }).then(this, [this] {
                _loggedIn.set(true);
                return _sync.syncOnConnect(QStringLiteral("manual-request"));
            });
        });
}

}  // namespace kalvo
