// LanReceptionistLogin: this computer logs in to a Doctor PC and becomes
// its receptionist PC. The token the log-in gives opens that Doctor PC
// only; nothing is written before the file database has been closed.
#pragma once

#include <QObject>

#include "core/observable.h"
#include "core/pending.h"

namespace kalvo {

class LanClientDiscovery;
class LanClientLink;
class LanClientSync;
class LocalAuthService;
class OfflineLoginService;

class LanReceptionistLogin : public QObject {
    Q_OBJECT
public:
    LanReceptionistLogin(LanClientLink& link, LanClientDiscovery& discovery, LanClientSync& sync,
                         LocalAuthService& auth, OfflineLoginService& login, ObservableState<bool>& loggedIn);
    ~LanReceptionistLogin() override;

    // Logs in at `host`; fails with the message the log-in dialog shows.
    Pending<void> connectAsReceptionist(const QString& host, const QString& username, const QString& password);
    // The user name of the last receptionist log-in here.
    QString username() const;

private:
    LanClientLink& _link;
    LanClientDiscovery& _discovery;
    LanClientSync& _sync;
    LocalAuthService& _auth;
    OfflineLoginService& _login;
    ObservableState<bool>& _loggedIn;
};

}  // namespace kalvo
