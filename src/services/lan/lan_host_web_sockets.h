// LanHostWebSockets: the Doctor PC's WebSocket channel. An upgrade on "/ws"
// with a token this computer issued is handed to the handshake; its user is
// checked before the socket hears anything, and again after each check
// interval: a socket whose user is deleted, deactivated or has a new
// password is closed. Every open socket is told after a receptionist PC's
// record was stored; one whose peer leaves too much of that unread is
// dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "services/lan/lan_host_endpoints.h"

class QWebSocket;
class QWebSocketServer;

namespace kalvo {

class LanConnection;
class LanHostDispatch;
class LanListener;
class LanTokens;

class LanHostWebSockets : public QObject {
    Q_OBJECT
public:
    LanHostWebSockets(LanHostDispatch& dispatch, const LanTokens& tokens, const LanHostLimits& limits,
                      QObject* parent);

    // Takes the upgrades the listener reads, and checks the users of the
    // open sockets from now on.
    void serve(LanListener* listener);
    // Closes every socket; upgrades still under way are closed once through.
    void closeAll();

    int count() const { return int(_clients.size()); }
    // Tells every open socket that `table` changed.
    void announceChange(const QString& table);

private:
    // 0 lets a WebSocket upgrade through; otherwise the status refusing it.
    int upgradeRefusal(const LanConnection& connection) const;
    void answerUpgrade(LanConnection* connection);
    void take(QWebSocket* socket);
    // Takes the socket out of the list and closes it: with a close frame
    // when `farewell` and it is still open, else at once.
    void remove(QWebSocket* socket, bool farewell = true);
    // Drops a socket whose peer leaves too much of what it is sent unread.
    bool dropIfNotReading(QWebSocket* socket);
    void scheduleUserCheck();
    void checkUsers();

    LanHostDispatch& _dispatch;
    const LanTokens& _tokens;
    const LanHostLimits _limits;
    QPointer<LanListener> _listener;
    QPointer<QWebSocketServer> _server;
    // An open WebSocket and the token it was opened with.
    struct Client {
        QPointer<QWebSocket> socket;
        QByteArray authorization;
    };
    std::vector<Client> _clients;
    // Bumped by each closing, so what was under way before it ends.
    quint64 _generation = 0;
};

}  // namespace kalvo
