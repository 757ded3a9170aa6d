/*
 * Carries each WebSocket from the upgrade request to its closing. The listener's upgrade signal
 * leads to a path and token check, then to the Qt server's handshake, and the finished socket
 * enters _clients only once its user has been authorized. Change notices and the repeated user
 * checks work on that list, and a socket leaves it through remove() or closeAll(). _generation
 * ties the asynchronous steps together: each captures it when it starts and gives up if a closing
 * has raised it since.
 */
#include "services/lan/lan_host_web_sockets.h"

#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include "services/lan/lan_connections.h"
#include "services/lan/lan_host_dispatch.h"
#include "services/lan/lan_routes.h"
#include "services/lan/lan_tokens.h"
#include "services/lan/lan_wire.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/timers.h"

namespace kalvo {

LanHostWebSockets::LanHostWebSockets(LanHostDispatch& dispatch, const LanTokens& tokens, const LanHostLimits& limits,
                                     QObject* parent)
    : QObject(parent), _dispatch(dispatch), _tokens(tokens), _limits(limits) {}

// Expects closeAll() before a second call: the repeated user check ends only when the generation
// changes, so two calls in a row would leave two chains running.
void LanHostWebSockets::serve(LanListener* listener) {
    _listener = listener;
    connect(listener, &LanListener::upgradeRead, this, &LanHostWebSockets::answerUpgrade);
    auto* server = new QWebSocketServer(QStringLiteral("Kalvo"), QWebSocketServer::NonSecureMode, listener);
    server->setHandshakeTimeout(intervalOf(Interval::lanRequestDeadline));
    connect(server, &QWebSocketServer::newConnection, this, [this] {
        while (_server && _server->hasPendingConnections()) take(_server->nextPendingConnection());
    });
    _server = server;
    scheduleUserCheck();
}

void LanHostWebSockets::closeAll() {
    // Raised first, so an authorization still under way and the pending user check both find a
    // different number when they wake.
    ++_generation;
    // The server goes with the listener.
    _server = nullptr;
    _listener = nullptr;
    const auto clients = std::move(_clients);
    _clients.clear();
    for (const auto& client : clients) {
        QWebSocket* socket = client.socket;
        if (!socket) continue;
        // Without this, close() could emit disconnected and lead back into remove() for a socket
        // already being taken down here.
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
}

// Compares the path alone, so "/ws?x=1" passes as "/ws". The path is judged before the token, so a
// wrong path gives 404 even without one. Whether the token's user may still use it is left to
// take().
int LanHostWebSockets::upgradeRefusal(const LanConnection& connection) const {
    if (QUrl::fromEncoded(connection.head().target).path() != QLatin1String(lan::route(lan::RouteId::webSocket).path))
        return 404;
    const auto token = bearerToken(connection.head().header("authorization"));
    if (!token || !_tokens.owner(*token)) return 401;
    return 0;
}

void LanHostWebSockets::answerUpgrade(LanConnection* connection) {
    const int refusal = upgradeRefusal(*connection);
    if (refusal != 0) {
        const QString message = refusal == 401 ? QStringLiteral("Unauthorized") : QStringLiteral("Not Found");
        connection->refuse(httpResponse(refusal, jsonBytes(lan::errorBody(message)), true, true));
        return;
    }
    // The handshake reads the upgrade request from the socket itself.
    QTcpSocket* socket = _listener->handOver(connection);
    _server->handleConnection(socket);
    // The request's bytes may already be waiting in the socket, which would then not signal them
    // again; the handshake would sit idle until its timeout.
    emit socket->readyRead();
}

void LanHostWebSockets::take(QWebSocket* socket) {
    socket->setParent(this);
    socket->setReadBufferSize(webSocketReadBuffer(_limits));
    // A message past the limit closes the socket (1009); its parts are not
    // kept beyond it.
    socket->setMaxAllowedIncomingMessageSize(quint64(_limits.maxWebSocketMessageBytes));
    // One frame may be as large as a whole message, so a message of the full size passes without
    // being split.
    socket->setMaxAllowedIncomingFrameSize(quint64(_limits.maxWebSocketMessageBytes));
    if (_listener) _listener->track(socket, socket->peerAddress());
    // The upgrade was let through on a token this computer issued; its user
    // is checked now, and only then does the socket hear of changes.
    QPointer<QWebSocket> guarded(socket);
    // closeAll() cannot reach a socket that is not yet in _clients, so the callback compares this
    // number and closes the socket itself.
    const quint64 generation = _generation;
    _dispatch.authorize(socket->request().rawHeader("authorization"), nullptr)
        .subscribe(
            this,
            [this, guarded, generation](const QString&) {
                if (!guarded) return;
                // The peer may have left during the check. No disconnected handler is attached
                // yet, so nothing would have reported it.
                if (guarded->state() != QAbstractSocket::ConnectedState) {
                    guarded->deleteLater();
                    return;
                }
                if (generation != _generation) {
                    guarded->close();
                    guarded->deleteLater();
                    return;
                }
                QWebSocket* ws = guarded;
                _clients.push_back({guarded, ws->request().rawHeader("authorization")});
                logger(QStringLiteral("LAN Host: New WebSocket client connected"));
                connect(ws, &QWebSocket::disconnected, this, [this, ws] { remove(ws); });
                connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, ws] {
                    logger(QStringLiteral("LAN Host: WebSocket error: ") + ws->errorString());
                    // Its connection failed: there is nothing to close it on.
                    remove(ws, false);
                });
            },
            [guarded](std::exception_ptr) {
                if (!guarded) return;
                // The handshake is over and no HTTP status can be sent any more, so the close code
                // carries the refusal.
                if (guarded->state() == QAbstractSocket::ConnectedState)
                    guarded->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
                guarded->deleteLater();
            });
}

// Also clears entries whose socket is already deleted. The signals are cut before closing so that
// disconnected does not call this again, and deletion is deferred because the call may come from
// the socket's own signal.
void LanHostWebSockets::remove(QWebSocket* socket, bool farewell) {
    std::erase_if(_clients, [socket](const Client& c) { return !c.socket || c.socket == socket; });
    socket->disconnect(this);
    if (farewell && socket->state() == QAbstractSocket::ConnectedState) socket->close();
    else socket->abort();
    socket->deleteLater();
}

bool LanHostWebSockets::dropIfNotReading(QWebSocket* socket) {
    // The limit itself is still allowed: with a limit of 1000, 1000 waiting bytes keep the socket
    // and 1001 drop it.
    if (socket->bytesToWrite() <= _limits.maxUnsentWebSocketBytes) return false;
    // A close frame would only queue behind what it does not read.
    remove(socket, false);
    return true;
}

void LanHostWebSockets::announceChange(const QString& table) {
    if (_clients.empty()) return;
    const QString notice = QString::fromUtf8(lan::encodeChangeNotice(table, clock::nowMs()));
    // remove() erases from _clients, which would invalidate the iterators of a loop over the list
    // itself.
    const auto clients = _clients;
    for (const auto& client : clients) {
        QWebSocket* socket = client.socket;
        if (!socket) continue;
        if (socket->state() != QAbstractSocket::ConnectedState || socket->sendTextMessage(notice) <= 0) {
            remove(socket);
            continue;
        }
        // Hands over what the connection takes now, so the backlog measured next is what the peer
        // is slow to read and not just this notice.
        socket->flush();
        dropIfNotReading(socket);
    }
    std::erase_if(_clients, [](const Client& c) { return !c.socket; });
}

// A chain of single waits: each check arranges the next, and the first comes one interval after
// serve().
void LanHostWebSockets::scheduleUserCheck() {
    const quint64 generation = _generation;
    afterInterval(Interval::lanWebSocketUserCheck, this, [this, generation] {
        // A closing ends the checks of the host it stopped.
        if (generation != _generation) return;
        checkUsers();
        scheduleUserCheck();
    });
}

// Authorizes again with the header kept from the upgrade. Answers come later, so each holds a
// guarded pointer in case its socket has gone by then.
void LanHostWebSockets::checkUsers() {
    for (const auto& client : _clients) {
        _dispatch.authorize(client.authorization, nullptr)
            .subscribe(
                this, [](const QString&) {},
                [this, socket = client.socket](std::exception_ptr error) {
                    // A busy database is no reason to close it; a dead token is.
                    if (socket && failureStatus(error) == 401) {
                        logger(QStringLiteral("LAN Host: WebSocket closed: its user may no longer use it"));
                        remove(socket);
                    }
                });
    }
}

}  // namespace kalvo
