// HttpRequestReader: takes one HTTP/1.1 request at a time off the front of
// a connection's unread bytes, within fixed limits, so a peer can make the
// host hold no more than a header block and a body of the allowed sizes.
// The head is only looked at until it is whole, and taken then, so a
// WebSocket upgrade leaves its bytes unread for the WebSocket handshake and
// a next request stays where it is until this one is answered.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace kalvo::lan {

struct HttpRequestLimits {
    // The header block: request line, header lines and the blank line.
    qsizetype maxHeadBytes = 16 * 1024;
    // Request line and header lines.
    int maxHeadLines = 100;
    // The body as it arrives, or the sum of its chunks.
    qsizetype maxBodyBytes = 1024 * 1024;
};

struct HttpRequestHead {
    QByteArray method;
    // The request target as sent: path and query.
    QByteArray target;
    QByteArray version;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    // The value of the first header of that name (any case), or empty.
    QByteArray header(QByteArrayView name) const;
    bool isWebSocketUpgrade() const;
};

class HttpRequestReader {
public:
    enum class State {
        head,       // waiting for the rest of the header block
        body,       // the head is taken, the body is coming
        complete,   // a whole request: head() and body() hold it
        upgrade,    // a whole WebSocket upgrade head, left unread
        refused,    // broken or over a limit: answer refusalStatus() and close
    };

    explicit HttpRequestReader(HttpRequestLimits limits) : _limits(limits) {}

    // Reads from `unread`, the connection's bytes not yet taken; gives how
    // many bytes it took, which the caller drops from the front. Call again
    // with what remains or came since, until it takes none.
    qsizetype read(QByteArrayView unread);

    State state() const { return _state; }
    // Whether any byte of the current request came.
    bool started() const { return _started; }
    int refusalStatus() const { return _refusal; }
    const HttpRequestHead& head() const { return _head; }
    const QByteArray& body() const { return _body; }
    // Ready for the next request of the same connection.
    void next();

private:
    qsizetype readHead(QByteArrayView unread);
    qsizetype readBody(QByteArrayView unread);
    qsizetype readChunked(QByteArrayView unread);
    bool parseHead(QByteArrayView block);
    bool startBody();
    void refuse(int status);
    // Takes a line of a chunked body (size line or trailer) into `_line`;
    // false while it is not whole.
    bool takeLine(QByteArrayView unread, qsizetype& taken, qsizetype maxLength);

    enum class Chunked { size, data, dataEnd, trailer };

    HttpRequestLimits _limits;
    State _state = State::head;
    bool _started = false;
    int _refusal = 0;
    HttpRequestHead _head;
    QByteArray _body;

    // Head: how far the unread bytes have been looked at, the lines seen.
    qsizetype _scanned = 0;
    int _lines = 0;
    qsizetype _lineStart = 0;

    // Body.
    bool _chunked = false;
    qsizetype _remaining = 0;
    Chunked _chunkState = Chunked::size;
    QByteArray _line;
    qsizetype _trailerBytes = 0;
    int _trailerLines = 0;
};

}  // namespace kalvo::lan
