#include "services/lan/lan_connections.h"

#include <QTcpSocket>
#include <QWebSocket>

#include "services/lan/lan_wire.h"
#include "utils/logger.h"
#include "utils/timers.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kalvo {

namespace {

// Room in a socket's buffer beyond a whole header block.
constexpr qint64 kReadSlack = 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
    }
}

// Holds the count of an upgraded WebSocket, as its child.
class CountedOwner : public QObject {
public:
    CountedOwner(std::shared_ptr<LanConnectionCounts> counts, const QHostAddress& address, QObject* owner)
        : QObject(owner), _counted(std::move(counts), address) {}

private:
    CountedConnection _counted;
};

}  // namespace

qint64 webSocketReadBuffer(const LanHostLimits& limits) { return limits.maxWebSocketMessageBytes + kReadSlack; }

QByteArray httpHead(int status, qsizetype bodySize, bool json, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (json) out += "Content-Type: application/json; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    // The database could not take it now: asked again, it may.
    if (status == 503) out += "Retry-After: 2\r\n";
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

QByteArray httpResponse(int status, const QByteArray& body, bool json, bool close) {
    return httpHead(status, body.size(), json, close) + body;
}

QString CountedConnection::keyOf(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

CountedConnection::CountedConnection(std::shared_ptr<LanConnectionCounts> counts, const QHostAddress& address)
    : _counts(std::move(counts)), _key(keyOf(address)) {
    ++_counts->total;
    ++_counts->perAddress[_key];
}

CountedConnection::~CountedConnection() {
    --_counts->total;
    if (--_counts->perAddress[_key] <= 0) _counts->perAddress.remove(_key);
}

LanConnection::LanConnection(QTcpSocket* socket, const lan::HttpRequestLimits& limits, qint64 maxUnsentBytes,
                             std::unique_ptr<CountedConnection> counted)
    : QObject(socket), _socket(socket), _counted(std::move(counted)), _reader(limits), _maxUnsentBytes(maxUnsentBytes) {
    // The peer waits while the socket holds a header block's worth unread.
    socket->setReadBufferSize(limits.maxHeadBytes + kReadSlack);
    for (QTimer* timer : {&_deadline, &_idle}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this] {
            _socket->abort();
            _socket->deleteLater();
        });
    }
    _deadline.setInterval(intervalOf(Interval::lanRequestDeadline));
    _idle.setInterval(intervalOf(Interval::lanIdleConnection));
    connect(socket, &QTcpSocket::readyRead, this, &LanConnection::readMore);
    connect(socket, &QTcpSocket::bytesWritten, this, &LanConnection::repliesTaken);
    connect(socket, &QTcpSocket::disconnected, this, [this] { _socket->deleteLater(); });
    _deadline.start();
}

QHostAddress LanConnection::peerAddress() const { return _socket->peerAddress(); }

bool LanConnection::isOpen() const { return !_closing && _socket->state() == QAbstractSocket::ConnectedState; }

void LanConnection::readMore() {
    while (!_answering && isOpen()) {
        if (_socket->bytesToWrite() > _maxUnsentBytes) {
            // A peer that sends requests and takes no replies holds only
            // what it left unread: the next request waits in the socket.
            _heldBack = true;
            return;
        }
        const QByteArray unread = _socket->peek(_socket->bytesAvailable());
        const bool started = _reader.started();
        const qsizetype taken = _reader.read(unread);
        if (!started && _reader.started()) {
            _idle.stop();
            // The first request's time runs from the connection's start.
            if (!_deadline.isActive()) _deadline.start();
        }
        if (taken > 0) _socket->skip(taken);
        switch (_reader.state()) {
        case lan::HttpRequestReader::State::head:
        case lan::HttpRequestReader::State::body:
            if (taken == 0) return;
            break;
        case lan::HttpRequestReader::State::complete:
            _deadline.stop();
            _answering = true;
            emit requestRead(this);
            return;
        case lan::HttpRequestReader::State::upgrade:
            _deadline.stop();
            _answering = true;
            emit upgradeRead(this);
            return;
        case lan::HttpRequestReader::State::refused: {
            const int status = _reader.refusalStatus();
            refuse(httpResponse(status, QByteArray::fromStdString(lan::errorBody(reasonPhrase(status)).dump()), true,
                                true));
            return;
        }
        }
    }
}

void LanConnection::reply(const QByteArray& head, const QByteArray& body, bool close) {
    if (!isOpen()) return;
    _socket->write(head);
    // A large body is queued as it is, not copied.
    _socket->write(body);
    // On its way before any change notice that follows it.
    _socket->flush();
    _answering = false;
    if (close) {
        closeOnceWritten();
        return;
    }
    _reader.next();
    _idle.start();
    // The next request may be waiting in the socket already.
    QMetaObject::invokeMethod(this, &LanConnection::readMore, Qt::QueuedConnection);
}

void LanConnection::repliesTaken() {
    if (!_heldBack || _socket->bytesToWrite() > _maxUnsentBytes) return;
    _heldBack = false;
    readMore();
}

void LanConnection::refuse(const QByteArray& response) {
    if (!isOpen()) return;
    _socket->write(response);
    _socket->flush();
    closeOnceWritten();
}

void LanConnection::closeOnceWritten() {
    _closing = true;
    _idle.stop();
    // A peer that takes no answer is dropped when the time is up.
    _deadline.start();
    _socket->disconnectFromHost();
}

QTcpSocket* LanConnection::handOver() {
    QTcpSocket* socket = _socket;
    socket->disconnect(this);
    _deadline.stop();
    _idle.stop();
    // The WebSocket made from it is counted instead.
    _counted.reset();
    setParent(nullptr);
    deleteLater();
    return socket;
}

LanListener::LanListener(const LanHostLimits& limits, QObject* parent)
    : QTcpServer(parent), _limits(limits), _counts(std::make_shared<LanConnectionCounts>()) {
    // The system refusing a connection (no descriptor left) pauses the
    // listener; it takes connections again a moment later.
    connect(this, &QTcpServer::acceptError, this, [this] {
        if (!_acceptFailing) logger(QStringLiteral("LAN host could not take a connection: ") + errorString());
        _acceptFailing = true;
        afterInterval(Interval::lanAcceptRetry, this, [this] { resumeAccepting(); });
    });
}

void LanListener::track(QObject* owner, const QHostAddress& address) { new CountedOwner(_counts, address, owner); }

QTcpSocket* LanListener::handOver(LanConnection* connection) {
    QTcpSocket* socket = connection->handOver();
    socket->setParent(nullptr);
    // A frame is read whole, so one frame of the largest size fits; the rest
    // waits in the system's buffers.
    socket->setReadBufferSize(webSocketReadBuffer(_limits));
    // Every ping read is answered with a pong: a peer that sends and takes
    // nothing back is dropped once too much waits. Checked after the
    // WebSocket has handled what was read.
    const qint64 mostUnsent = _limits.maxUnsentWebSocketBytes;
    connect(
        socket, &QTcpSocket::readyRead, socket,
        [socket, mostUnsent] {
            if (socket->bytesToWrite() <= mostUnsent) return;
            // The WebSocket made of it, once there is one, is told first, so
            // it writes nothing more to a closed socket.
            if (auto* webSocket = qobject_cast<QWebSocket*>(socket->parent())) webSocket->abort();
            else socket->abort();
        },
        Qt::QueuedConnection);
    return socket;
}

void LanListener::abortAll() {
    for (auto* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) socket->abort();
}

bool LanListener::descriptorsToSpare(qintptr descriptor) const {
#ifdef Q_OS_UNIX
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    // Descriptors are handed out lowest first: every one below this is in use.
    return qint64(descriptor) < qint64(limit.rlim_cur) - _limits.reservedDescriptors;
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}

void LanListener::incomingConnection(qintptr descriptor) {
    _acceptFailing = false;
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
#ifdef Q_OS_UNIX
        ::close(int(descriptor));
#endif
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    if (!descriptorsToSpare(descriptor) || _counts->total >= _limits.maxConnections ||
        _counts->perAddress.value(CountedConnection::keyOf(peer)) >= _limits.maxConnectionsPerAddress) {
        socket->abort();
        delete socket;
        return;
    }
    auto* connection = new LanConnection(socket, _limits.request, _limits.maxUnsentReplyBytes,
                                         std::make_unique<CountedConnection>(_counts, peer));
    connect(connection, &LanConnection::requestRead, this, &LanListener::requestRead);
    connect(connection, &LanConnection::upgradeRead, this, &LanListener::upgradeRead);
}

}  // namespace kalvo
