// What a peer, with or without a token, can make the Doctor PC's LAN host
// hold, against a real host on loopback: bodies, chunked bodies and header
// blocks over their limits, peers that drip or fall silent, the connection
// caps per address and in all, WebSocket messages over their limit, the
// slow-down of repeated failed log-ins, the file descriptors kept free for
// this computer's own files, a flood of peers far past the caps that leaves
// this computer's event loop and database working, nothing secret in
// replies or the log and no request text quoted there, JSON nested past
// the bound, and peers that send and never read what they are sent.
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include "core/json_readers.h"
#include "core/settings/local_settings.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/lan/lan_host_fixture.h"
#include "services/lan/lan_host_service.h"
#include "services/lan/lan_tokens.h"
#include "services/lan/loopback_flood.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "utils/timers.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

using namespace kalvo;
using namespace std::chrono_literals;
using test::AccountsFixture;
using lan::Json;

namespace {

// One peer on a socket of its own, from any loopback address.
class Peer {
public:
    Peer(quint16 port, const QString& from = QStringLiteral("127.0.0.1")) {
        _socket.bind(QHostAddress(from), 0);
        _socket.connectToHost(QHostAddress::LocalHost, port);
        _socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) { _socket.write(bytes); }
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    // Reads until a whole answer came (head and the body its length gives)
    // or the host closed.
    QByteArray answer() {
        (void)QTest::qWaitFor([&] { return take() || !isOpen(); }, 5000);
        take();
        return _got;
    }
    QByteArray statusLine() {
        const QByteArray got = answer();
        return got.left(got.indexOf("\r\n"));
    }
    bool waitClosed(int ms = 5000) {
        return QTest::qWaitFor([&] {
            take();
            return !isOpen();
        }, ms);
    }
    QTcpSocket& socket() { return _socket; }

private:
    bool take() {
        _got += _socket.readAll();
        const qsizetype end = _got.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const qsizetype at = _got.toLower().indexOf("content-length: ");
        if (at < 0 || at > end) return true;
        return _got.size() >= end + 4 + _got.mid(at + 16, _got.indexOf("\r\n", at) - at - 16).toLongLong();
    }
    QTcpSocket _socket;
    QByteArray _got;
};

QByteArray loginBody(const QString& username, const QString& password) {
    return QByteArray::fromStdString(lan::encodeLoginRequest(username, password).dump());
}

QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extraHeaders = QByteArray()) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + extraHeaders +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// Lowers the soft limit of open files for as long as it lives.
class FileLimit {
public:
    explicit FileLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &_saved);
        rlimit lowered = _saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { setrlimit(RLIMIT_NOFILE, &_saved); }
    FileLimit(const FileLimit&) = delete;
    FileLimit& operator=(const FileLimit&) = delete;

private:
    rlimit _saved{};
};

// Takes every descriptor left under the limit for as long as it lives.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) _taken.push_back(fd);
    }
    ~NoDescriptorsLeft() {
        for (const int fd : _taken) ::close(fd);
    }
    NoDescriptorsLeft(const NoDescriptorsLeft&) = delete;
    NoDescriptorsLeft& operator=(const NoDescriptorsLeft&) = delete;

private:
    std::vector<int> _taken;
};

// `depth` arrays, one in the other.
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// This process's resident memory, in bytes.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

int highestOpenDescriptor() {
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
    return highest;
}

}  // namespace

class TestLanHostLimits : public QObject, protected test::LanHostFixture {
    Q_OBJECT
private:
    void newHost(const LanHostLimits& limits = LanHostLimits()) { startHost(9, HostStart::now, limits); }
    quint16 port() const { return _host->serverPort(); }

    QByteArray exchange(const QByteArray& request, const QString& from = QStringLiteral("127.0.0.1")) {
        Peer peer(port(), from);
        peer.send(request);
        return peer.answer();
    }
    static QByteArray statusOf(const QByteArray& answer) { return answer.left(answer.indexOf("\r\n")); }
    static QByteArray bodyOf(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }
    QByteArray health(const QString& from = QStringLiteral("127.0.0.1")) {
        return statusOf(exchange("GET /health HTTP/1.1\r\nHost: x\r\n\r\n", from));
    }
    QString logIn(const QString& username, const QString& password, const QString& from = QStringLiteral("127.0.0.1")) {
        const QByteArray answer = exchange(post("/auth/login", loginBody(username, password)), from);
        if (!statusOf(answer).startsWith("HTTP/1.1 200")) return QString();
        return qtext(Json::parse(bodyOf(answer).toStdString())["token"]);
    }
    QByteArray loginStatus(const QString& username, const QString& password,
                           const QString& from = QStringLiteral("127.0.0.1")) {
        return statusOf(exchange(post("/auth/login", loginBody(username, password)), from));
    }

private slots:
    void init() {
        openClinic();
        AccountsFixture::insertUser("u1", "sam", "pw1", "secretary");
        AccountsFixture::insertUser("u2", "ned", "pw2", "secretary");
        newHost();
    }
    void cleanup() { closeClinic(); }

    void requestSizes_data() {
        QTest::addColumn<QByteArray>("head");  // "{auth}" stands for a valid token's header
        QTest::addColumn<QByteArray>("rest");  // sent after the head
        QTest::addColumn<QByteArray>("status");
        const QByteArray mb(1024 * 1024, 'a');
        const QByteArray chunked = "Transfer-Encoding: chunked\r\n\r\n";
        QByteArray manyChunks;
        for (int i = 0; i < 17; ++i) manyChunks += chunk(QByteArray(64 * 1024, 'c'));
        QByteArray lines;
        for (int i = 0; i < 99; ++i) lines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
        const QByteArray padded = loginBody("sam", QString(1024 * 1024 - loginBody("sam", "").size(), 'p'));

        QTest::newRow("body over the limit, no token")
            << QByteArray("POST /patients/basic HTTP/1.1\r\nHost: x\r\nContent-Length: 104857600\r\n\r\n")
            << mb.left(64 * 1024) << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("body over the limit, with token")
            << QByteArray("POST /patients/basic HTTP/1.1\r\nHost: x\r\n{auth}Content-Length: 1048577\r\n\r\n")
            << mb.left(64 * 1024) << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("log-in body over the limit")
            << QByteArray("POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n") << QByteArray()
            << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("one chunk over the limit, no token")
            << QByteArray("POST /patients/basic HTTP/1.1\r\nHost: x\r\n" + chunked) << QByteArray("100001\r\n")
            << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("chunks adding up over the limit, with token")
            << QByteArray("POST /patients/basic HTTP/1.1\r\nHost: x\r\n{auth}" + chunked) << manyChunks
            << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("header block over 16 KB")
            << QByteArray("GET /health HTTP/1.1\r\nX-Pad: " + QByteArray(17000, 'h') + "\r\n\r\n") << QByteArray()
            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("101 lines")
            << QByteArray("GET /health HTTP/1.1\r\n" + lines + "X-One-More: v\r\nX-Last: v\r\n\r\n") << QByteArray()
            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("URL over 16 KB")
            << QByteArray("GET /health?q=" + QByteArray(17000, 'u') + " HTTP/1.1\r\n\r\n") << QByteArray()
            << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("endless header line")
            << QByteArray("GET /health HTTP/1.1\r\nX-Pad: ") << mb << QByteArray("HTTP/1.1 431 Request Header Fields Too Large");
        QTest::newRow("no request line") << QByteArray("\x01\x02 not http\r\n\r\n") << QByteArray()
                                         << QByteArray("HTTP/1.1 400 Bad Request");
        QTest::newRow("length and chunked")
            << QByteArray("POST /auth/login HTTP/1.1\r\nContent-Length: 5\r\n" + chunked) << QByteArray()
            << QByteArray("HTTP/1.1 400 Bad Request");
        // At the limits a request is served.
        QTest::newRow("100 lines") << QByteArray("GET /health HTTP/1.1\r\n" + lines + "\r\n") << QByteArray()
                                   << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("body of 1 MB")
            << QByteArray("POST /auth/login HTTP/1.1\r\nContent-Length: " + QByteArray::number(padded.size()) +
                          "\r\n\r\n")
            << padded << QByteArray("HTTP/1.1 401 Unauthorized");
        QTest::newRow("chunked body") << QByteArray("POST /auth/login HTTP/1.1\r\n" + chunked)
                                      << QByteArray(chunk(R"({"username":"sam",)") + chunk(R"("password":"pw1"})") +
                                                    "0\r\nX-Trailer: t\r\n\r\n")
                                      << QByteArray("HTTP/1.1 200 OK");
    }
    void requestSizes() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, rest);
        QFETCH(QByteArray, status);
        if (head.contains("{auth}")) {
            const QString token = logIn("sam", "pw1");
            QCOMPARE(token.size(), 15);
            head.replace("{auth}", "authorization: Bearer " + token.toUtf8() + "\r\n");
        }
        {
            Peer peer(port());
            peer.send(head);
            peer.send(rest);
            const QByteArray answer = peer.answer();
            QCOMPARE(statusOf(answer), status);
            QVERIFY(answer.contains("Content-Type: application/json; charset=utf-8"));
            if (status.startsWith("HTTP/1.1 4") && !status.contains("401")) {
                // Answered at once, and closed without waiting for the rest.
                QVERIFY(peer.waitClosed());
                QCOMPARE(Json::parse(bodyOf(answer).toStdString()).contains("error"), true);
            }
        }
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
        QTRY_COMPARE(_host->connectionCount(), 0);
    }

    void slowPeersAreClosed_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("drip");  // sent again and again meanwhile
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("after");  // ms it may be closed at the earliest
        QTest::newRow("silent") << QByteArray() << QByteArray() << false << 400;
        QTest::newRow("dripped header lines") << QByteArray("GET /health HTTP/1.1\r\n") << QByteArray("X-A: b\r\n")
                                              << false << 400;
        QTest::newRow("dripped body") << QByteArray("POST /auth/login HTTP/1.1\r\nContent-Length: 1000\r\n\r\n")
                                      << QByteArray("a") << false << 400;
        QTest::newRow("silent after a reply") << QByteArray("GET /health HTTP/1.1\r\n\r\n") << QByteArray() << true
                                              << 800;
    }
    void slowPeersAreClosed() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, drip);
        QFETCH(bool, answered);
        QFETCH(int, after);
        test::InstalledSeam<Timers> timers(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanRequestDeadline, 400ms}, {Interval::lanIdleConnection, 800ms}}));
        QElapsedTimer open;
        open.start();
        Peer peer(port());
        peer.send(first);
        int drips = 0;
        QTimer dripper;
        connect(&dripper, &QTimer::timeout, this, [&] {
            if (drip.isEmpty() || !peer.isOpen()) return;
            peer.send(drip);
            ++drips;
        });
        dripper.start(40);
        QVERIFY(peer.waitClosed());
        QVERIFY2(open.elapsed() >= after - 50, QByteArray::number(open.elapsed()).constData());
        if (!drip.isEmpty()) QVERIFY(drips >= 5);
        QCOMPARE(peer.answer().startsWith("HTTP/1.1 200 OK"), answered);
        QTRY_COMPARE(_host->connectionCount(), 0);
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    void connectionCaps() {
        // Silent peers stay until the test is done with them.
        test::InstalledSeam<Timers> timers(
            timersSeam(),
            std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{{Interval::lanRequestDeadline, 60s}}));
        // Sixteen from one address: the next from it is closed at once,
        // while another address is still served.
        std::vector<std::unique_ptr<Peer>> open;
        for (int i = 0; i < LanHostLimits::kMaxConnectionsPerAddress; ++i)
            open.push_back(std::make_unique<Peer>(port(), "127.0.0.1"));
        QTRY_COMPARE(_host->connectionCount(), 16);
        Peer refused(port(), "127.0.0.1");
        QVERIFY(refused.waitClosed());
        QCOMPARE(refused.answer(), QByteArray());
        QCOMPARE(health("127.0.0.2"), QByteArray("HTTP/1.1 200 OK"));
        QTRY_COMPARE(_host->connectionCount(), 16);
        // Sixty-four in all: then no address is served.
        for (const QString from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
            for (int i = 0; i < LanHostLimits::kMaxConnectionsPerAddress; ++i)
                open.push_back(std::make_unique<Peer>(port(), from));
        }
        QTRY_COMPARE(_host->connectionCount(), 64);
        Peer beyond(port(), "127.0.0.5");
        QVERIFY(beyond.waitClosed());
        // One closes: there is room again.
        open.front().reset();
        QTRY_COMPARE(_host->connectionCount(), 63);
        QCOMPARE(health("127.0.0.5"), QByteArray("HTTP/1.1 200 OK"));
        for (const auto& peer : open) {
            if (peer) QVERIFY(peer->isOpen());
        }
    }

    void webSocketMessageOverTheLimit_data() {
        QTest::addColumn<int>("frameSize");
        QTest::newRow("one frame") << 512 * 1024;
        QTest::newRow("many small fragments") << 1024;
    }
    void webSocketMessageOverTheLimit() {
        QFETCH(int, frameSize);
        const QString token = logIn("sam", "pw1");
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port())));
        request.setRawHeader("authorization", "Bearer " + token.toUtf8());
        QWebSocket ws;
        ws.setOutgoingFrameSize(quint64(frameSize));
        ws.open(request);
        QTRY_COMPARE(_host->clientCount(), 1);
        // Within the limit: ignored, the socket stays.
        ws.sendTextMessage(QString(1000, 'a'));
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(ws.state(), QAbstractSocket::ConnectedState);
        ws.sendBinaryMessage(QByteArray(int(LanHostLimits::kMaxWebSocketMessageBytes) + 1, 'b'));
        QTRY_COMPARE(ws.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(ws.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        QTRY_COMPARE(_host->clientCount(), 0);
        QTRY_COMPARE(_host->connectionCount(), 0);
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    void failedLogInsSlowDown() {
        test::LogCapture log;
        test::InstalledSeam<Timers> timers(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanLoginDelay, 300ms}, {Interval::lanLoginDelayLongest, 1200ms}}));
        for (int i = 0; i < LanHostLimits::kFreeLoginFailures; ++i)
            QCOMPARE(loginStatus("sam", "nope-secret"), QByteArray("HTTP/1.1 401 Unauthorized"));
        // The right password is not even checked now.
        QElapsedTimer blocked;
        blocked.start();
        QCOMPARE(loginStatus("sam", "pw1"), QByteArray("HTTP/1.1 429 Too Many Requests"));
        QVERIFY(log.containsPlain(QStringLiteral("\"sam\" from 127.0.0.1")));
        // Another user, or the same from another address, is not slowed.
        QCOMPARE(loginStatus("ned", "pw2"), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(loginStatus("sam", "pw1", "127.0.0.2"), QByteArray("HTTP/1.1 200 OK"));
        // After the wait the right password opens. Each try is a log-in, so
        // the last one is the one compared.
        QByteArray last;
        auto tryUntilAnswered = [&](const QString& password) {
            return QTest::qWaitFor([&] {
                last = loginStatus("sam", password);
                return !last.contains("429");
            }, 5000);
        };
        QVERIFY(tryUntilAnswered("pw1"));
        QCOMPARE(last, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(blocked.elapsed() >= 250);
        // Failing again after a success starts over with free tries; a
        // failure past them waits twice as long as the one before.
        for (int i = 0; i < LanHostLimits::kFreeLoginFailures; ++i) loginStatus("sam", "nope-secret");
        QVERIFY(tryUntilAnswered("nope-secret"));
        QCOMPARE(last, QByteArray("HTTP/1.1 401 Unauthorized"));
        blocked.restart();
        QCOMPARE(loginStatus("sam", "pw1"), QByteArray("HTTP/1.1 429 Too Many Requests"));
        QVERIFY(log.containsPlain(QStringLiteral("refused for 600 ms")));
        QVERIFY(tryUntilAnswered("pw1"));
        QCOMPARE(last, QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(blocked.elapsed() >= 550);
        for (const QString& message : log.plainMessages()) {
            QVERIFY2(!message.contains("nope-secret") && !message.contains("pw1"), qPrintable(message));
        }
    }

    void nothingSecretInRepliesOrTheLog_data() {
        QTest::addColumn<QByteArray>("request");  // "{auth}" as above
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("log-in body cut short")
            << post("/auth/login", "{\"username\":\"sam\",\"password\":\"hunter2-secret") << QByteArray("HTTP/1.1 400");
        QTest::newRow("log-in body without its end")
            << post("/auth/login", R"({"username":"sam","password":"hunter2-secret")") << QByteArray("HTTP/1.1 400");
        QTest::newRow("log-in body with a stray letter")
            << post("/auth/login", R"({"username":"sam","password":"hunter2-secret"x})") << QByteArray("HTTP/1.1 400");
        QTest::newRow("wrong password") << post("/auth/login", R"({"username":"sam","password":"hunter2-secret"})")
                                        << QByteArray("HTTP/1.1 401");
        QTest::newRow("broken body with a query")
            << post("/patients/basic?password=hunter2-secret", "{\"notes\":\"hunter2-secret", "{auth}")
            << QByteArray("HTTP/1.1 400");
        QTest::newRow("wrong type with a query")
            << post("/patients/basic?hunter2-secret", R"({"birth":"hunter2-secret"})", "{auth}")
            << QByteArray("HTTP/1.1 400");
    }
    void nothingSecretInRepliesOrTheLog() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        if (request.contains("{auth}")) {
            const QString token = logIn("sam", "pw1");
            request.replace("{auth}", "authorization: Bearer " + token.toUtf8() + "\r\n");
        }
        test::LogCapture log;
        const QByteArray answer = exchange(request);
        QVERIFY2(answer.startsWith(status), answer.constData());
        QVERIFY2(!answer.contains("hunter2"), answer.constData());
        QCOMPARE(log.records().empty(), status.contains("401"));
        for (const QString& message : log.plainMessages()) {
            QVERIFY2(!message.contains("hunter2") && !message.contains("?"), qPrintable(message));
        }
    }

    // JSON nested far past the bound, as a log-in, a record, its base or a
    // WebSocket message, is refused (400) before it is built; the host
    // goes on serving and writes nothing. At the bound a body is taken.
    void deepJsonIsRefused_data() {
        QTest::addColumn<QByteArray>("path");  // "/ws": sent as a WebSocket message
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");       // 101: the WebSocket stays open
        constexpr int kDeep = 60000;
        const QByteArray deep = nested(kDeep);
        // A text that holds JSON nested as deep.
        const QByteArray deepText = '"' + nested(kDeep) + '"';
        const QByteArray patient = R"("id":"p1","name":"Deep","birth":1990,"gender":0)";
        QTest::newRow("log-in user name") << QByteArray("/auth/login")
                                          << QByteArray(R"({"username":)" + deep + R"(,"password":"pw1"})") << 400;
        QTest::newRow("log-in password") << QByteArray("/auth/login")
                                         << QByteArray(R"({"username":"sam","password":)" + deep + "}") << 400;
        QTest::newRow("log-in unknown key")
            << QByteArray("/auth/login") << QByteArray(R"({"username":"sam","password":"pw1","x":)" + deep + "}")
            << 400;
        QTest::newRow("object in object") << QByteArray("/auth/login")
                                          << QByteArray(R"({"a":)").repeated(kDeep) + "1" + QByteArray(kDeep, '}')
                                          << 400;
        QTest::newRow("patient unknown key")
            << QByteArray("/patients/basic") << QByteArray("{" + patient + R"(,"extra":{"k":)" + deep + "}}") << 400;
        QTest::newRow("patientId") << QByteArray("/appointments/basic") << QByteArray(R"({"patientId":)" + deep + "}")
                                   << 400;
        QTest::newRow("base") << QByteArray("/patients/basic")
                              << QByteArray("{" + patient + R"(,"base":{"name":)" + deep + "}}") << 400;
        QTest::newRow("tooth entries as their text")
            << QByteArray("/appointments/basic")
            << QByteArray("{\"patientId\":\"p1\",\"toothEntries\":\"[{\\\"a\\\":" + deep + "}]\"}") << 400;
        // Texts that look nested are texts: a name and its base that differ
        // are compared without building them.
        QTest::newRow("deep-looking name over its base")
            << QByteArray("/patients/basic")
            << QByteArray(R"({"id":"p1","name":)" + deepText + R"(,"birth":1990,"gender":0,"base":{"name":")" +
                          nested(kDeep - 1) + R"(","birth":1990,"gender":0}})")
            << 200;
        QTest::newRow("WebSocket message") << QByteArray("/ws") << nested(30000) << 101;
        // The bound counts the body itself: 64 levels are taken, 65 are not.
        QTest::newRow("64 levels") << QByteArray("/patients/basic")
                                   << QByteArray("{" + patient + R"(,"extra":)" + nested(63) + "}") << 200;
        QTest::newRow("65 levels") << QByteArray("/patients/basic")
                                   << QByteArray("{" + patient + R"(,"extra":)" + nested(64) + "}") << 400;
    }
    void deepJsonIsRefused() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QVERIFY(body.size() < 1024 * 1024);
        const QString token = logIn("sam", "pw1");
        AccountsFixture::await(AccountsFixture::database()
                                   .execute(R"(INSERT INTO patients (id, title, birth, gender, archived, created_at,
                                               updated_at) VALUES ('p1', 'Was', 1990, 0, 0, 1, 1))")
                                   .discardValue());
        test::LogCapture log;
        if (path == "/ws") {
            QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port())));
            request.setRawHeader("authorization", "Bearer " + token.toUtf8());
            QWebSocket ws;
            int notices = 0;
            connect(&ws, &QWebSocket::textMessageReceived, this, [&] { ++notices; });
            ws.open(request);
            QTRY_COMPARE(_host->clientCount(), 1);
            ws.sendTextMessage(QString::fromUtf8(body));
            QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
            // Ignored as every message is: the socket still hears of changes.
            const QByteArray stored = exchange(post("/patients/basic", R"({"id":"p2","birth":1990,"gender":0})",
                                                    "authorization: Bearer " + token.toUtf8() + "\r\n"));
            QCOMPARE(statusOf(stored), QByteArray("HTTP/1.1 200 OK"));
            QTRY_COMPARE(notices, 1);
            QCOMPARE(ws.state(), QAbstractSocket::ConnectedState);
            return;
        }
        const QByteArray answer = exchange(post(path, body, "authorization: Bearer " + token.toUtf8() + "\r\n"));
        QCOMPARE(statusOf(answer).left(12), "HTTP/1.1 " + QByteArray::number(status));
        if (status == 400) {
            QVERIFY2(bodyOf(answer).size() < 200, bodyOf(answer).left(200).constData());
            QCOMPARE(qtext(AccountsFixture::query("SELECT title FROM patients WHERE id = 'p1'")[0]["title"]),
                     QStringLiteral("Was"));
            QCOMPARE(AccountsFixture::query("SELECT id FROM appointments").size(), size_t(0));
        }
        // The log names the fault in a line, without the body (a stack trace
        // may follow it).
        for (const QString& message : log.plainMessages()) {
            QVERIFY2(message.section('\n', 0, 0).size() < 300 && !message.contains(QStringLiteral("[[[[[[[[")),
                     qPrintable(message.left(300)));
        }
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    // An error says what is wrong and never quotes the request: not a long
    // number, text or key the decoder stopped at, not in the reply and not
    // in the log.
    void errorsQuoteNoRequestText_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("error");  // what the reply names
        const QByteArray digits = QByteArray("1234567890").repeated(20000);
        const QByteArray letters = QByteArray("zqxjkvwbyf").repeated(10000);
        QTest::newRow("200,000-digit user name")
            << QByteArray("/auth/login") << QByteArray(R"({"username":)" + digits + R"(,"password":"pw1"})")
            << QByteArray("not JSON");
        QTest::newRow("200,000-digit password")
            << QByteArray("/auth/login") << QByteArray(R"({"username":"sam","password":)" + digits + "}")
            << QByteArray("not JSON");
        QTest::newRow("200,000-digit birth")
            << QByteArray("/patients/basic") << QByteArray(R"({"name":"A","birth":)" + digits + R"(,"gender":0})")
            << QByteArray("not JSON");
        QTest::newRow("long negative exponent number")
            << QByteArray("/patients/basic") << QByteArray(R"({"birth":-)" + digits + "e99999}") << QByteArray("not JSON");
        QTest::newRow("text never ended") << QByteArray("/auth/login")
                                          << QByteArray("{\"username\":\"sam\",\"password\":\"" + letters)
                                          << QByteArray("not JSON");
        QTest::newRow("long key then garbage")
            << QByteArray("/patients/basic") << QByteArray("{\"" + letters + "\":" + letters + "}")
            << QByteArray("not JSON");
        QTest::newRow("long text where a year belongs")
            << QByteArray("/patients/basic") << QByteArray(R"({"birth":")" + letters + R"(","gender":0})")
            << QByteArray("\"birth\" must be a whole number");
        QTest::newRow("long id") << QByteArray("/patients/basic")
                                 << QByteArray(R"({"id":")" + letters + R"(","birth":1990,"gender":0})")
                                 << QByteArray("\"id\" must be at most 64 characters");
        QTest::newRow("long patient id")
            << QByteArray("/appointments/basic") << QByteArray(R"({"patientId":")" + letters + R"("})")
            << QByteArray("\"patientId\" must be at most 64 characters");
        QTest::newRow("long text, broken UTF-8")
            << QByteArray("/patients/basic") << QByteArray("{\"name\":\"" + letters + "\xff\xfe\"}")
            << QByteArray("not UTF-8");
    }
    void errorsQuoteNoRequestText() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, error);
        const QString token = logIn("sam", "pw1");
        test::LogCapture log;
        const QByteArray answer = exchange(post(path, body, "authorization: Bearer " + token.toUtf8() + "\r\n"));
        QCOMPARE(statusOf(answer), QByteArray("HTTP/1.1 400 Bad Request"));
        QVERIFY2(answer.size() < 400, answer.left(400).constData());
        const QString named = qtext(Json::parse(bodyOf(answer).toStdString(), nullptr, false).value("error", Json("")));
        QVERIFY2(named.contains(QString::fromUtf8(error)), qPrintable(named));
        for (const QByteArray& quoted : {QByteArray("12345678901234"), QByteArray("zqxjkvwbyfzqxj")}) {
            QVERIFY2(!answer.contains(quoted), answer.constData());
            // The log's line names the fault; a stack trace may follow it.
            for (const QString& message : log.plainMessages())
                QVERIFY2(!message.contains(QString::fromLatin1(quoted)) && message.section('\n', 0, 0).size() < 300,
                         qPrintable(message.left(300)));
        }
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    // Peers that send and never read what they are sent: pipeliners asking
    // for a list again and again, and WebSockets flooding pings. Each holds
    // at most 4 MB of unsent replies (and one reply more) or 64 KB of
    // unsent pongs, then the host stops reading from it or closes it; the
    // host's memory grows at most by that bound for 64 connections, and
    // /health is still answered.
    void peersThatNeverReadHoldLittle() {
        // A list of about 100 KB.
        QByteArray notes(700, 'n');
        for (int i = 0; i < 100; ++i) {
            AccountsFixture::await(
                AccountsFixture::database()
                    .execute(R"(INSERT INTO patients (id, title, notes, birth, gender, archived, created_at, updated_at)
                                VALUES (?, 'Listed', ?, 1990, 0, 0, 1, ?))",
                             {QStringLiteral("p%1").arg(i).toStdString(), notes.toStdString(), i})
                    .discardValue());
        }
        const QString token = logIn("sam", "pw1");
        const QByteArray auth = "authorization: Bearer " + token.toUtf8() + "\r\n";
        const QByteArray list = "GET /patients/basic HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n";
        const QByteArray listed = exchange(list);
        QCOMPARE(statusOf(listed), QByteArray("HTTP/1.1 200 OK"));
        const qint64 replyBytes = listed.size();
        QVERIFY2(replyBytes > 64 * 1024 && replyBytes < 128 * 1024, QByteArray::number(replyBytes).constData());
        // Warmed up: a few lists and a WebSocket before the idle figure.
        for (int i = 0; i < 5; ++i) QCOMPARE(statusOf(exchange(list)), QByteArray("HTTP/1.1 200 OK"));
        const qint64 idle = residentBytes();
        QVERIFY(idle > 0);
        const qint64 bound = 64 * (LanHostLimits::kMaxUnsentReplyBytes + LanHostLimits::kMaxUnsentWebSocketBytes);

        test::LoopbackFlood::Shape shape;
        shape.addresses = 4;
        shape.pipeliners = 40;
        shape.pipelined = list.toStdString();
        shape.pingers = 16;
        shape.upgrade = ("GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
                         auth + "\r\n")
                            .toStdString();
        qint64 most = idle;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { most = std::max(most, residentBytes()); });
        sampler.start(20);
        QElapsedTimer flooding;
        int answeredDuring = 0;
        {
            test::LoopbackFlood flood(port(), shape);
            flooding.start();
            // Long enough for every peer to fill what it may hold many
            // times over, stopping early once past the bound.
            (void)QTest::qWaitFor([&] {
                if (health() == "HTTP/1.1 200 OK") ++answeredDuring;
                return most - idle > bound;
            }, 8000);
            const qint64 sent = flood.flooded();
            const int closed = flood.closedByHost();
            flood.stop();
            qInfo("host memory idle %.1f MB, at most %.1f MB above it while flooded for %.1f s "
                  "(bound %.1f MB); peers sent %.1f MB, the host closed %d of them",
                  double(idle) / 1e6, double(most - idle) / 1e6, double(flooding.elapsed()) / 1e3, double(bound) / 1e6,
                  double(sent) / 1e6, closed);
            // The pipeliners asked for far more than the bound.
            QVERIFY(sent / qint64(list.size()) * replyBytes > 2 * bound);
            // The pingers were closed for the pongs they left unread.
            QVERIFY(closed >= shape.pingers);
        }
        QVERIFY2(most - idle <= bound, QByteArray::number(most - idle).constData());
        QVERIFY(answeredDuring > 0);
        QTRY_COMPARE(_host->connectionCount(), 0);
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    void descriptorsKeptForOwnFiles() {
        // Nothing limits the connections but the descriptors left.
        LanHostLimits limits;
        limits.maxConnections = 10000;
        limits.maxConnectionsPerAddress = 10000;
        limits.reservedDescriptors = 40;
        newHost(limits);
        const QString file = _clinic->path() + "/own-file";
        {
            FileLimit lowered(rlim_t(highestOpenDescriptor() + 1 + 120));
            // Each peer is taken or closed before the next comes; a closed
            // one gives its own descriptor back.
            std::vector<std::unique_ptr<Peer>> peers;
            int closed = 0;
            for (int i = 0; i < 200; ++i) {
                auto peer = std::make_unique<Peer>(port());
                QVERIFY(peer->isOpen());
                const int before = _host->connectionCount();
                QVERIFY(QTest::qWaitFor([&] { return _host->connectionCount() > before || !peer->isOpen(); }, 5000));
                if (peer->isOpen()) peers.push_back(std::move(peer));
                else ++closed;
            }
            QVERIFY(closed > 0);
            QVERIFY(!peers.empty());
            // The host stopped short of the reserve: it is there to be used.
            std::vector<int> reserve;
            for (int i = 0; i < 30; ++i) reserve.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            QVERIFY(std::none_of(reserve.begin(), reserve.end(), [](int fd) { return fd < 0; }));
            for (const int fd : reserve) ::close(fd);
            // This computer's own files and database still open and save.
            QFile own(file);
            QVERIFY2(own.open(QIODevice::WriteOnly), qPrintable(own.errorString()));
            own.close();
            AccountsFixture::await(
                AccountsFixture::database().execute("UPDATE users SET email = 'x' WHERE id = 'u1'").discardValue());
            const auto rows = AccountsFixture::query("SELECT email FROM users WHERE id = 'u1'");
            QCOMPARE(QString::fromStdString(rows[0]["email"].dump()), QStringLiteral("\"x\""));
        }
        QTRY_COMPARE(_host->connectionCount(), 0);
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    void floodedHostLeavesThisComputerWorking_data() {
        QTest::addColumn<int>("idle");
        QTest::addColumn<int>("drippers");
        QTest::newRow("idle peers") << 240 << 0;
        QTest::newRow("dripping peers") << 0 << 160;
        QTest::newRow("both") << 200 << 120;
    }
    void floodedHostLeavesThisComputerWorking() {
        // Peers from another thread connect again as soon as they are closed;
        // the short deadline makes the held ones give way within the test.
        QFETCH(int, idle);
        QFETCH(int, drippers);
        test::InstalledSeam<Timers> timers(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanRequestDeadline, 300ms}, {Interval::lanIdleConnection, 300ms}}));
        int mostHeld = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { mostHeld = std::max(mostHeld, _host->connectionCount()); });
        sampler.start(5);
        test::LoopbackFlood::Shape shape;
        shape.idle = idle;
        shape.drippers = drippers;
        shape.dripEvery = 50ms;
        shape.addresses = 20;
        test::LoopbackFlood flood(port(), shape);
        // Held up to the cap in all, the others closed, and held ones closed
        // for their deadline too.
        QTRY_VERIFY_WITH_TIMEOUT(mostHeld == LanHostLimits::kMaxConnections && flood.closedByHost() > idle + drippers,
                                 10000);
        for (int round = 0; round < 3; ++round) {
            // The event loop still turns: a queued task runs at once.
            QElapsedTimer posted;
            posted.start();
            qint64 ranAfter = -1;
            QMetaObject::invokeMethod(this, [&] { ranAfter = posted.elapsed(); }, Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(ranAfter >= 0, 5000);
            QVERIFY2(ranAfter < 1000, QByteArray::number(ranAfter).constData());
            // This computer's own writes still open and save the database.
            const QString email = QStringLiteral("flood-%1@example.com").arg(round);
            const auto saved = AccountsFixture::database().execute(
                QStringLiteral("UPDATE users SET email = ? WHERE id = 'u1'"), {email.toStdString()});
            QVERIFY(test::waitSettled(saved, 5000));
            QCOMPARE(test::settledError(saved), QString());
            QCOMPARE(AccountsFixture::column("u1", "email"), email);
        }
        flood.stop();
        QVERIFY2(mostHeld <= LanHostLimits::kMaxConnections, QByteArray::number(mostHeld).constData());
        QTRY_COMPARE(_host->connectionCount(), 0);
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }

    void takesConnectionsAgainAfterTheSystemRefusedOne() {
        test::LogCapture log;
        test::InstalledSeam<Timers> timers(
            timersSeam(),
            std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{{Interval::lanAcceptRetry, 100ms}}));
        std::unique_ptr<Peer> waiting;
        {
            // No descriptor left for the host to take the connection with.
            waiting = std::make_unique<Peer>(port());
            NoDescriptorsLeft none;
            QTRY_VERIFY(log.containsPlain(QStringLiteral("LAN host could not take a connection")));
        }
        waiting->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(waiting->statusLine(), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(health(), QByteArray("HTTP/1.1 200 OK"));
    }
};

KALVO_CORE_TEST_MAIN(TestLanHostLimits)
#include "test_lan_host_limits.moc"
