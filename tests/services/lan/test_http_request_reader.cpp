// The LAN host's request reader on its own: whole requests read the same
// however the bytes are split, a next request or a WebSocket upgrade left
// unread, and broken or oversized requests refused with their status, on
// small limits.
#include "services/lan/http_request_reader.h"

#include <QTest>

using kalvo::lan::HttpRequestLimits;
using kalvo::lan::HttpRequestReader;
using State = HttpRequestReader::State;

// Qt Test carries column values in QVariant, so the enum needs a metatype before addColumn<State>
// and QFETCH or QTEST can use it. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(HttpRequestReader::State)

namespace {

// 64 bytes and 4 lines of head, 10 bytes of body.
const HttpRequestLimits kSmall{64, 4, 10};

// What one run of readAll ended with, gathered so that runs with different steps can be compared
// field by field.
struct Outcome {
    State state = State::head;
    int status = 0;
    QByteArray target;
    QByteArray body;
    // Bytes not taken: those of the upgrade or of a next request.
    QByteArray left;
};

// Hands the reader `bytes` `step` at a time, as a connection's buffer would
// fill, until it has a whole request or refuses one.
Outcome readAll(const QByteArray& bytes, qsizetype step) {
    HttpRequestReader reader(kSmall);
    QByteArray unread;
    qsizetype fed = 0;
    // The first pass reads an empty buffer, so the reader has to cope with being handed nothing.
    // Input that ends too early leaves the loop with the reader's unfinished state, which then
    // fails the row instead of hanging the test.
    for (;;) {
        const qsizetype taken = reader.read(unread);
        unread.remove(0, taken);
        // Checked before anything more is read or fed, so the bytes of a next request or of an
        // upgrade stay in the buffer.
        if (reader.state() == State::complete || reader.state() == State::upgrade || reader.state() == State::refused)
            break;
        // One read may take only part of the buffer, so it is asked again until it takes nothing.
        // Without this, the last piece could be fed and the loop left with bytes still unread.
        if (taken > 0) continue;
        if (fed >= bytes.size()) break;
        unread += bytes.mid(fed, step);
        fed += step;
    }
    // What is left is the unread buffer plus whatever was never fed, which makes it the same for
    // every step. With step 4096, fed runs past the end and mid() gives an empty array.
    return {reader.state(), reader.refusalStatus(), reader.head().target, reader.body(), unread + bytes.mid(fed)};
}

}  // namespace

class TestHttpRequestReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("plain GET") << QByteArray("GET /a?b HTTP/1.1\r\nHost: x\r\n\r\n") << State::complete << 0
                                   << QByteArray() << QByteArray();
        QTest::newRow("next request left") << QByteArray("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n")
                                           << State::complete << 0 << QByteArray()
                                           << QByteArray("GET /b HTTP/1.1\r\n\r\n");
        QTest::newRow("bare line feeds, blank lines first") << QByteArray("\r\n\nGET /a HTTP/1.0\nHost: x\n\n")
                                                            << State::complete << 0 << QByteArray() << QByteArray();
        // The body is exactly at the limit of 10 bytes; the eleventh, X, belongs to whatever comes
        // next.
        QTest::newRow("length") << QByteArray("POST /a HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789X")
                                << State::complete << 0 << QByteArray("0123456789") << QByteArray("X");
        // Chunks of 3 and 7 bytes add up to the limit of 10. The coding's name is matched in any
        // case, a size may have a leading zero, and the trailer is taken with the request, so only
        // NEXT is left.
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("POST /a HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\n"
                          "07\r\ndefghij\r\n0\r\nT: 1\r\n\r\nNEXT")
            << State::complete << 0 << QByteArray("abcdefghij") << QByteArray("NEXT");
        // The whole head is expected back, not just FRAME, so a reader that took header lines as
        // they came would fail here with small steps.
        QTest::newRow("upgrade left unread")
            << QByteArray("GET /ws HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: a, upgrade\r\n\r\nFRAME")
            << State::upgrade << 0 << QByteArray()
            << QByteArray("GET /ws HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: a, upgrade\r\n\r\nFRAME");
        // 56 bytes of request line, 6 of header and 2 of blank line make 64, line ends included.
        QTest::newRow("head at 64 bytes") << QByteArray("GET /" + QByteArray(40, 'a') + " HTTP/1.1\r\nA: b\r\n\r\n")
                                          << State::complete << 0 << QByteArray() << QByteArray();
        QTest::newRow("head of 65 bytes") << QByteArray("GET /" + QByteArray(41, 'a') + " HTTP/1.1\r\nA: b\r\n\r\n")
                                          << State::refused << 431 << QByteArray() << QByteArray();
        // Only 42 bytes, so the line limit alone refuses it: a request line and four headers are
        // five lines.
        QTest::newRow("five lines") << QByteArray("GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n")
                                    << State::refused << 431 << QByteArray() << QByteArray();
        // Refused for its size although no line ever ends, so a peer cannot make the buffer grow
        // without end.
        QTest::newRow("no line end") << QByteArray(100, 'g') << State::refused << 431 << QByteArray() << QByteArray();
        // Refused on the announced length alone; no body byte is sent.
        QTest::newRow("length over") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n") << State::refused
                                     << 413 << QByteArray() << QByteArray();
        // Twenty digits do not fit in 64 bits, yet the answer is still 413 and not 400.
        QTest::newRow("huge length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                     << State::refused << 413 << QByteArray() << QByteArray();
        // 6 + 5 is 11, over the limit of 10, so the second size line is refused before its data
        // comes.
        QTest::newRow("chunks over") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n5\r\n")
                                     << State::refused << 413 << QByteArray() << QByteArray();
        QTest::newRow("huge chunk") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n")
                                    << State::refused << 413 << QByteArray() << QByteArray();
        QTest::newRow("bad chunk size") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << State::refused << 400 << QByteArray() << QByteArray();
        // After the one announced byte, XY stands where the chunk's line end must be.
        QTest::newRow("chunk without its line end")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\naXY\r\n") << State::refused << 400
            << QByteArray() << QByteArray();
        QTest::newRow("other coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n")
                                      << State::refused << 400 << QByteArray() << QByteArray();
        QTest::newRow("two lengths") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
                                     << State::refused << 400 << QByteArray() << QByteArray();
        QTest::newRow("bad length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << State::refused
                                    << 400 << QByteArray() << QByteArray();
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nA: 1\r\n  more\r\n\r\n") << State::refused
                                       << 400 << QByteArray() << QByteArray();
        QTest::newRow("other version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << State::refused << 400
                                       << QByteArray() << QByteArray();
    }
    void reads() {
        QFETCH(QByteArray, bytes);
        // Byte by byte, in pieces that cut across line ends, and all at once, since 4096 is longer
        // than any row.
        for (const qsizetype step : {qsizetype(1), qsizetype(5), qsizetype(4096)}) {
            const Outcome outcome = readAll(bytes, step);
            QTEST(outcome.state, "state");
            QTEST(outcome.status, "status");
            // How much was read before a refusal depends on the step, so the body and left columns
            // of refused rows are only fillers.
            if (outcome.state == State::refused) continue;
            QTEST(outcome.body, "body");
            QTEST(outcome.left, "left");
        }
    }

    void readsTheNextRequestAfterNext() {
        HttpRequestReader reader(kSmall);
        QByteArray unread = "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nhiGET /b HTTP/1.1\r\n\r\n";
        // A single read has to get from the head through the body to the end of the request here,
        // as there is no loop around it.
        unread.remove(0, reader.read(unread));
        QCOMPARE(reader.state(), State::complete);
        QCOMPARE(reader.head().method, QByteArray("POST"));
        QCOMPARE(reader.head().header("content-LENGTH"), QByteArray("2"));
        reader.next();
        QVERIFY(!reader.started());
        unread.remove(0, reader.read(unread));
        QCOMPARE(reader.state(), State::complete);
        QCOMPARE(reader.head().target, QByteArray("/b"));
        // The "hi" of the first request must not show up in the second.
        QCOMPARE(reader.body(), QByteArray());
        QVERIFY(unread.isEmpty());
    }
};

// No application object is made, so the reader has to work without an event loop.
QTEST_APPLESS_MAIN(TestHttpRequestReader)
#include "test_http_request_reader.moc"
