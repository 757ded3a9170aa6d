// LanHostLogin: a receptionist PC's log-in on the Doctor PC. A user name
// and password this computer's accounts accept get a new token for that
// user; tries of a pair that failed too often are refused unchecked for a
// while.
#pragma once

#include <QObject>

#include "core/pending.h"
#include "services/lan/lan_host_request.h"
#include "services/lan/login_throttle.h"

namespace kalvo {

class LanTokens;
class LocalAuthService;

class LanHostLogin {
public:
    LanHostLogin(LocalAuthService& auth, LanTokens& tokens, int freeFailures)
        : _auth(auth), _tokens(tokens), _throttle(freeFailures) {}

    // The reply to a log-in request: the token and the user, 401 for wrong
    // credentials, 429 while the pair waits. A database that cannot answer
    // fails it.
    Pending<LanReply> logIn(const LanRequest& request);

private:
    LocalAuthService& _auth;
    LanTokens& _tokens;
    LoginThrottle _throttle;
    QObject _lifetime;
};

}  // namespace kalvo
