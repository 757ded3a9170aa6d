#include "services/lan/lan_host_login.h"

#include "services/accounts/local_auth_service.h"
#include "services/accounts/user_rows.h"
#include "services/lan/lan_tokens.h"
#include "utils/logger.h"
#include "utils/uuid.h"

namespace kalvo {

namespace {

// A user name for the log, as typed but kept to one short line.
QString loggedUserName(const QString& username) {
    QString shown = username.left(64);
    for (QChar& c : shown) {
        if (!c.isPrint()) c = QLatin1Char('?');
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

}  // namespace

Pending<LanReply> LanHostLogin::logIn(const LanRequest& request) {
    const auto credentials = lan::decodeLoginRequest(lan::decodeBody(request.body));
    const QString peer = request.peer;
    // Tries of a pair that failed too often wait, unchecked.
    if (_throttle.waitLeft(credentials.username, peer) > 0)
        return Pending<LanReply>::failedWith(LanRefusal(429, QStringLiteral("Too Many Requests")));
    // A database that cannot answer is no wrong password: it fails the request.
    return _auth.verifyCredentialsOrFail(credentials.username, credentials.password)
        .then(&_lifetime, [this, username = credentials.username, peer](bool valid) -> Pending<LanReply> {
            if (!valid) {
                const qint64 wait = _throttle.failed(username, peer);
                if (wait > 0) {
                    logger(QStringLiteral("LAN host: repeated failed log-ins for user %1 from %2; further tries "
                                          "refused for %3 ms")
                               .arg(loggedUserName(username), peer)
                               .arg(wait));
                }
                return Pending<LanReply>::resolved(
                    jsonReply(lan::errorBody(QStringLiteral("Invalid credentials")), 401));
            }
            _throttle.succeeded(username, peer);
            return _auth.getUserForLanOrFail(username).then(&_lifetime, [this](const std::optional<db::Row>& row) {
                const QString token = uuid();
                const LanReply reply = jsonReply(lan::loginReply(token, row));
                // A user gone since the check gets a token that opens nothing.
                if (!row) return Pending<LanReply>::resolved(reply);
                return _tokens
                    .issue(token, user_rows::textOrEmpty(*row, "id"), user_rows::textOrEmpty(*row, "password"))
                    .then([reply] { return reply; });
            });
        });
}

}  // namespace kalvo
