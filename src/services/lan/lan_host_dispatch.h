// LanHostDispatch: what the Doctor PC's host answers a request of its queue
// with, by the request's route: the lists, the log-in, a plain request on
// the WebSocket's path, and "Not Found" for any other; and the
// authorisation every guarded route and WebSocket goes through. (Record
// POSTs are stored by the queue, several together.)
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/pending.h"
#include "services/lan/lan_host_request.h"

namespace kalvo {

class LanHostLogin;
class LanTokens;

namespace lan {
struct Route;
}

class LanHostDispatch {
public:
    LanHostDispatch(LanTokens& tokens, LanHostLogin& login) : _tokens(tokens), _login(login) {}

    Pending<LanReply> handle(const LanRequest& request);

    // The id of the user whose token the header carries, once the user is
    // found still active with the same password and, when `permission` is
    // given, allowed it. Fails with a refusal: 401 for no token this
    // computer issued or a dead one (which is revoked), 403 without the
    // permission.
    Pending<QString> authorize(const QByteArray& authorization, const char* permission);

private:
    Pending<LanReply> list(const lan::Route& route);

    LanTokens& _tokens;
    LanHostLogin& _login;
    QObject _lifetime;
};

}  // namespace kalvo
