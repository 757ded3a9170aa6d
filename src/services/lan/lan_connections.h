// The Doctor PC's connections, below the routes: LanListener takes a
// connection only while fewer than the limits are open, in all and from its
// address, and while this process has file descriptors to spare; any other
// is closed at once. Each connection it takes reads one request at a time
// through a LanConnection, which closes it when a request is broken, too
// large, not whole in time, or when it stays silent, and reads no next
// request while the peer leaves too much of the replies unread. An
// upgraded WebSocket reads at most one whole frame ahead and is dropped once
// its peer leaves too much of what it sends back unread.
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <memory>

#include "services/lan/http_request_reader.h"
#include "services/lan/lan_host_endpoints.h"

class QTcpSocket;

namespace kalvo {

// The status line and headers of an HTTP response, with a JSON content type
// when `json`; a 503 asks the peer to try again in 2 seconds.
QByteArray httpHead(int status, qsizetype bodySize, bool json, bool close);
// A whole HTTP response.
QByteArray httpResponse(int status, const QByteArray& body, bool json, bool close);

// The read buffer of an upgraded WebSocket: one frame of the largest size
// with its header.
qint64 webSocketReadBuffer(const LanHostLimits& limits);

// The connections open, in all and per address.
struct LanConnectionCounts {
    int total = 0;
    QHash<QString, int> perAddress;
};

// One connection counted for as long as it lives. The counts are shared:
// a connection may outlive the listener by a moment.
class CountedConnection {
public:
    CountedConnection(std::shared_ptr<LanConnectionCounts> counts, const QHostAddress& address);
    ~CountedConnection();
    CountedConnection(const CountedConnection&) = delete;
    CountedConnection& operator=(const CountedConnection&) = delete;

    // The address as counted: IPv4 in its plain form.
    static QString keyOf(const QHostAddress& address);

private:
    std::shared_ptr<LanConnectionCounts> _counts;
    QString _key;
};

class LanConnection : public QObject {
    Q_OBJECT
public:
    // Lives as long as `socket`, as its child, and counts as open as long.
    // While more than `maxUnsentBytes` of its replies are not sent yet, the
    // next request waits in the socket (a reply is never cut).
    LanConnection(QTcpSocket* socket, const lan::HttpRequestLimits& limits, qint64 maxUnsentBytes,
                  std::unique_ptr<CountedConnection> counted);

    QHostAddress peerAddress() const;
    // The request last read, until it is answered.
    const lan::HttpRequestHead& head() const { return _reader.head(); }
    const QByteArray& body() const { return _reader.body(); }
    bool isOpen() const;

    // Writes the answer to the request read (its head, then its body), then
    // reads the next one once the peer has taken enough of the replies; or
    // closes once it is written.
    void reply(const QByteArray& head, const QByteArray& body, bool close);
    // Writes the answer and closes, reading nothing more.
    void refuse(const QByteArray& response);
    // Gives the socket, its upgrade request still unread, to the WebSocket
    // handshake; this object is gone afterwards.
    QTcpSocket* handOver();

signals:
    void requestRead(LanConnection* connection);
    void upgradeRead(LanConnection* connection);

private:
    void readMore();
    void closeOnceWritten();
    void repliesTaken();

    QTcpSocket* _socket;
    std::unique_ptr<CountedConnection> _counted;
    lan::HttpRequestReader _reader;
    const qint64 _maxUnsentBytes;
    // The next request waits until the peer takes more of the replies.
    bool _heldBack = false;
    // Runs from the first byte of a request (from the start for the first)
    // until the request is whole.
    QTimer _deadline;
    // Runs after a reply until the next request begins.
    QTimer _idle;
    // A request was passed on and is not answered yet.
    bool _answering = false;
    bool _closing = false;
};

class LanListener : public QTcpServer {
    Q_OBJECT
public:
    LanListener(const LanHostLimits& limits, QObject* parent);

    int openConnections() const { return _counts->total; }
    // Counts `owner` (an upgraded WebSocket) as a connection of `address`
    // until it is destroyed.
    void track(QObject* owner, const QHostAddress& address);
    // Takes the socket of a connection whose upgrade request was read, for
    // the WebSocket handshake; it is no longer counted. From now on it
    // buffers at most one whole frame of what the peer sends, and is aborted
    // once more than the WebSocket's unsent bound waits to be sent.
    QTcpSocket* handOver(LanConnection* connection);
    // Drops every connection at once.
    void abortAll();

signals:
    void requestRead(LanConnection* connection);
    void upgradeRead(LanConnection* connection);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool descriptorsToSpare(qintptr descriptor) const;

    LanHostLimits _limits;
    std::shared_ptr<LanConnectionCounts> _counts;
    // Logged once until a connection is taken again.
    bool _acceptFailing = false;
};

}  // namespace kalvo
