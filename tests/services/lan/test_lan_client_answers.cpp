// What a receptionist PC takes from a Doctor PC's answers, against a
// scripted host on loopback with short intervals: broken answers (headers
// and nothing more, a byte now and then, past the size bound, cut off,
// ended before their length, nested past the bound, an endless /health)
// each fail, leave the stores and the last synchronisation as they were and
// let the next trigger run, while a large list sent steadily completes; a
// trickled log-in answer fails the log-in; malformed list elements are
// skipped with the rest stored, and synchronising again adds nothing.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "core/database/database_helper.h"
#include "core/json_readers.h"
#include "services/accounts/session_hooks.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/receptionist_services.h"
#include "support/installed_seam.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"

using namespace kalvo;
using lan::Json;
using namespace std::chrono_literals;

namespace {

// How the scripted host answers one path.
enum class Way {
    whole,       // the answer at once
    headersOnly, // headers with a length, then silence
    endedEarly,  // headers with a length, then the connection closed
    trickle,     // a byte every 100 ms
    endless,     // no length, and bytes without end
    cutHalfway,  // half of the body, then the connection closed
    steady,      // 100 KB every 100 ms
    tooLong,     // headers with a length past the list bound, then silence
};

// A connection's bytes go through serve(), which gathers one full request, and then answer(),
// which looks the path up in ways and bodies. The look-up happens when the answer is due, so a
// test can change either hash between two synchronisations and the same running host follows.
class ScriptedHost : public QObject {
public:
    ScriptedHost() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so they are
            // taken until none is left. The sockets become children of the host and are deleted
            // with it.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
    // The port is 0 until listen() has succeeded, so the address is asked for after it; listen()
    // passes port 0 and the system picks a free one.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort()); }

    // Keyed by the exact path of the request line, such as "/patients/basic". A path missing here
    // is answered whole, and one missing from bodies gets the body bodyOf() makes up.
    QHash<QString, Way> ways;
    QHash<QString, QByteArray> bodies;

private:
    void serve(QTcpSocket* socket) {
        // TCP may deliver a request in pieces, so what has come is kept per connection and looked
        // at again with the next piece.
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        qsizetype length = 0;
        // Splitting at the line feed leaves a carriage return behind, which trimmed() takes off.
        // "content-length:" is 15 characters, hence mid(15). Without that header the length stays
        // 0 and the request ends at its blank line.
        for (const QByteArray& line : buffer.left(end).split('\n')) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:")) length = lower.mid(15).trimmed().toLongLong();
        }
        // With the blank line found at 120 and a declared body of 30, the request is whole at 120
        // + 4 + 30 = 154 bytes; with fewer, the next readyRead tries again.
        if (buffer.size() < end + 4 + length) return;
        const QString path = QString::fromLatin1(buffer.left(buffer.indexOf('\r')).split(' ').value(1));
        // The request is cut off before it is answered, so on a connection used again the next one
        // starts at the front of the buffer.
        buffer.remove(0, end + 4 + length);
        answer(socket, path);
    }

    QByteArray bodyOf(const QString& path) const {
        if (bodies.contains(path)) return bodies[path];
        if (path == QLatin1String("/health")) return R"({"status":"ok","mode":"server","isAdmin":false,"clients":0})";
        if (path == QLatin1String("/auth/login")) return R"({"token":"tok000000000001","user":null})";
        // The first part of the path is also the key of the list: "/patients/basic" splits at its
        // slashes into "", "patients" and "basic", and part 1 gives {"patients":[]}.
        const QString key = path.section(QLatin1Char('/'), 1, 1);
        return "{\"" + key.toLatin1() + "\":[]}";
    }

    void answer(QTcpSocket* socket, const QString& path) {
        const Way way = ways.value(path, Way::whole);
        const QByteArray body = bodyOf(path);
        QByteArray declared = QByteArray::number(body.size());
        // These two send no byte of the body, so the client either waits for the 1000 bytes or
        // sees the connection close before them.
        if (way == Way::headersOnly || way == Way::endedEarly) declared = "1000";
        // One byte past the bound, and no body follows: the client can know of the excess from
        // this header alone.
        if (way == Way::tooLong) declared = QByteArray::number(lan::kListAnswerBytes + 1);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n";
        // Without a length an answer ends when its connection closes. The endless one is not
        // closed from this side, so the client has to end it by a bound of its own.
        head += way == Way::endless ? QByteArray("Connection: close\r\n") : "Content-Length: " + declared + "\r\n";
        socket->write(head + "\r\n");
        switch (way) {
        case Way::whole: socket->write(body); break;
        case Way::headersOnly:
        case Way::tooLong: break;
        case Way::endedEarly: socket->disconnectFromHost(); break;
        case Way::cutHalfway:
            socket->write(body.left(body.size() / 2));
            // disconnectFromHost() closes after the bytes already written have gone out, so the
            // client does get the first half.
            socket->disconnectFromHost();
            break;
        case Way::trickle: sendPaced(socket, body, 1); break;
        case Way::steady: sendPaced(socket, body, 100 * 1024); break;
        case Way::endless: {
            socket->write("{\"patients\":[");
            // Blanks are allowed between JSON values, so the answer never turns into broken JSON
            // on the way. A refill waits until fewer than 4 MB are unsent, which keeps this side's
            // buffer below 5 MB however slowly the client reads.
            const QByteArray chunk(1024 * 1024, ' ');
            auto more = [socket, chunk] {
                if (socket->bytesToWrite() < 4 * chunk.size()) socket->write(chunk);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            break;
        }
        }
    }

    // `step` bytes every 100 ms until the body is sent.
    void sendPaced(QTcpSocket* socket, const QByteArray& body, qsizetype step) {
        // The timer is a child of the socket, so pacing ends when the socket is deleted.
        auto* timer = new QTimer(socket);
        // The count outlives this call and is changed inside a lambda whose captures are const,
        // hence the shared pointer.
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body, step, sent] {
            socket->write(body.mid(*sent, step));
            *sent += step;
            if (*sent >= body.size()) timer->stop();
        });
        // The first piece leaves after 100 ms, not at once. The usual log-in answer of 39 bytes
        // takes 3.9 s at one byte a time; a 14 MB list in 100 KB pieces takes about 14 s.
        timer->start(100);
    }

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

// The elements are joined as given and not parsed, so a test can pass a malformed or very deeply
// nested one.
QByteArray patientsList(std::initializer_list<const char*> elements) {
    QByteArray out = R"({"patients":[)";
    bool first = true;
    for (const char* element : elements) {
        if (!first) out += ',';
        out += element;
        first = false;
    }
    return out + "]}";
}

// init() has this record stored before each test, so "g1" is what a failed synchronisation must
// leave behind. The other record, "g2", reaches the store only through a later answer that was
// taken.
const char* const kGoodPatient = R"({"id":"g1","name":"Good","birth":1980,"gender":0,"updatedAt":5})";
const char* const kOtherGoodPatient = R"({"id":"g2","name":"Also good","birth":1981,"gender":1,"updatedAt":5})";

}  // namespace

class TestLanClientAnswers : public QObject {
    Q_OBJECT
private:
    // _pc is built with this folder, so it has to be declared first.
    QTemporaryDir _root;
    std::unique_ptr<test::InstalledSeam<Timers>> _timers;
    test::ReceptionistServices _pc{_root};
    std::unique_ptr<ScriptedHost> _host;

    // The index of the first diagnostics line from `from` on holding `text`; -1 when none.
    int logged(const QString& text, int from = 0) const {
        const QStringList lines = _pc.client->diagnosticLog();
        for (int i = from; i < lines.size(); ++i) {
            if (lines[i].contains(text)) return i;
        }
        return -1;
    }
    // Taken just before a trigger and passed on as `from`, so a line from an earlier
    // synchronisation is not mistaken for the new one.
    int lines() const { return int(_pc.client->diagnosticLog().size()); }
    static db::Rows rows(const QString& sql) {
        auto opened = db::DatabaseHelper::database();
        // A database that does not open and a query that fails both give no rows.
        if (!test::waitSettled(opened) || opened.hasError()) return {};
        auto read = opened.value().query(sql);
        if (!test::waitSettled(read) || read.hasError()) return {};
        return read.value();
    }
    static QStringList ids(const char* table) {
        QStringList out;
        for (const auto& row : rows(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table))) out << qtext(row["id"]);
        return out;
    }
    bool syncedOnce(int from) {
        return QTest::qWaitFor([&] { return logged(QStringLiteral("LAN data sync completed"), from) >= 0; }, 20000);
    }

private slots:
    void initTestCase() {
        QVERIFY(_root.isValid());
        _pc.useFolders();
        // Ten minutes for the heartbeat and the fallback keep them from synchronising in the
        // middle of a test, so the triggers are the test's own. The 500 ms limits let a broken
        // answer fail quickly, while the scripted host's 100 ms steps still fit several times into
        // one.
        _timers = std::make_unique<test::InstalledSeam<Timers>>(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanHeartbeat, 600000ms},
                              {Interval::lanFallbackSync, 600000ms},
                              {Interval::lanRequestTimeout, 500ms},
                              {Interval::lanReplyPace, 500ms},
                              {Interval::lanPingTimeout, 500ms},
                              {Interval::lanReconnect, 100ms},
                              {Interval::lanReconnectLongest, 400ms},
                          }));
        sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
    }
    void init() {
        // The database stays open from test to test, until cleanupTestCase(), so the rows of the
        // previous test have to go before the client first synchronises.
        for (const char* table : {"patients", "appointments"}) {
            auto opened = db::DatabaseHelper::database();
            QVERIFY(test::waitSettled(opened));
            QVERIFY(test::waitSettled(opened.value().execute(QStringLiteral("DELETE FROM %1").arg(table))));
        }
        _host = std::make_unique<ScriptedHost>();
        QVERIFY(_host->listen());
        _host->bodies["/patients/basic"] = patientsList({kGoodPatient});
        QVERIFY(_pc.make());
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        // The fields are set first and announced by one notifyAndPersist(), so the client meets
        // host and mode together. With discovery off it has the scripted host's address as its
        // manual host.
        _pc.settings->lanAutoDiscoveryEnabled = false;
        _pc.settings->lanManualHost = _host->address();
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->notifyAndPersist();
        QVERIFY(syncedOnce(0));
        // The log line may come before the client is idle again; a test's own trigger should not
        // fall into the synchronisation of the set-up.
        QTRY_VERIFY(!_pc.client->isSyncing());
    }
    void cleanup() {
        // The client goes before the host it talks to.
        QVERIFY(_pc.quit());
        _host.reset();
    }
    void cleanupTestCase() {
        db::DatabaseHelper::shutdown();
        _timers.reset();
    }

    void brokenAnswersFailAndChangeNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("way");
        QTest::addColumn<QByteArray>("body");  // empty: the usual one
        // Searched for right after "LAN data sync failed: "; an empty text accepts whatever reason
        // is given.
        QTest::addColumn<QString>("failure");
        // It holds "g2" as well, so a broken answer that was stored even in part would show in the
        // ids.
        const QByteArray big = patientsList({kGoodPatient, kOtherGoodPatient});
        QTest::newRow("headers only") << "/patients/basic" << int(Way::headersOnly) << QByteArray()
                                      << "The doctor PC's answer came too slowly";
        // The 147 bytes of this list would take 14.7 s at ten a second, longer than the 10 s the
        // test waits, so the failure has to come from the pace and not from the end of the body.
        QTest::newRow("a byte now and then") << "/patients/basic" << int(Way::trickle) << big
                                             << "The doctor PC's answer came too slowly";
        QTest::newRow("ended before its length") << "/patients/basic" << int(Way::endedEarly) << QByteArray() << "";
        QTest::newRow("cut off halfway") << "/patients/basic" << int(Way::cutHalfway) << big << "";
        QTest::newRow("past the size bound") << "/patients/basic" << int(Way::endless) << QByteArray()
                                             << "The doctor PC's answer is larger than 65536 KB";
        QTest::newRow("declared past the size bound")
            << "/patients/basic" << int(Way::tooLong) << QByteArray() << "The doctor PC's answer is larger than 65536 KB";
        // The patient object is a third level, so the arrays go exactly one past the bound: were
        // it 64, the 62 arrays inside envelope, list and patient would make 65.
        const int depth = kPeerJsonDepth - 2;  // the envelope and the list are two levels
        QTest::newRow("nested past the bound")
            << "/patients/basic" << int(Way::whole)
            << patientsList({(QByteArray(R"({"id":"d1","name":)") + QByteArray(depth, '[') + QByteArray(depth, ']') + "}")
                                 .constData()})
            << "The doctor PC's answer nests too deeply";
        QTest::newRow("an endless health check") << "/health" << int(Way::endless) << QByteArray() << "";
    }
    void brokenAnswersFailAndChangeNothing() {
        QFETCH(QString, path);
        QFETCH(int, way);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const auto lastSync = _pc.client->lastSyncAt();
        QVERIFY(lastSync.has_value());
        const QStringList patients = ids("patients");
        QCOMPARE(patients, QStringList({"g1"}));
        _host->ways[path] = Way(way);
        if (!body.isEmpty()) _host->bodies[path] = body;

        const int from = lines();
        // With /health broken the client does not get as far as a synchronisation, so another log
        // line tells of the failure and the `failure` column is not used.
        if (path == QLatin1String("/health")) {
            _pc.client->retryDiscovery();
            QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("Manual host unreachable at "), from) >= 0, 10000);
        } else {
            _pc.client->syncNow();
            QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("LAN data sync failed: ") + failure, from) >= 0, 10000);
        }
        QTRY_VERIFY(!_pc.client->isSyncing());
        QCOMPARE(_pc.client->lastSyncAt(), lastSync);
        QCOMPARE(ids("patients"), patients);
        QCOMPARE(ids("appointments"), QStringList());

        // The next trigger runs, and with a whole answer stores it.
        _host->ways.clear();
        // "g2" is new in this answer, so its arrival proves that a synchronisation ran after the
        // failure and was stored.
        _host->bodies["/patients/basic"] = patientsList({kGoodPatient, kOtherGoodPatient});
        const int next = lines();
        // This trigger begins with the health check, so it serves the /health row too, where the
        // host was last found unreachable.
        _pc.client->retryDiscovery();
        QVERIFY(syncedOnce(next));
        QCOMPARE(ids("patients"), QStringList({"g1", "g2"}));
        QVERIFY(*_pc.client->lastSyncAt() > *lastSync);
    }

    // 14 MB at 1 MB/s: slow, but each stretch brings more than the least.
    void aLargeListSentSteadilyCompletes() {
        QByteArray list = R"({"patients":[)";
        // 14,236 characters of notes and the other fields make each record a little over 14,300
        // bytes, and a thousand of them just over 14 MB.
        const std::string notes(14 * 1024 - 100, 'n');
        for (int i = 0; i < 1000; ++i) {
            Json patient = Json::parse(R"({"name":"Steady","birth":1980,"gender":0,"updatedAt":7})");
            patient["id"] = QStringLiteral("s%1").arg(i).toStdString();
            patient["notes"] = notes;
            if (i) list += ',';
            list += QByteArray::fromStdString(patient.dump());
        }
        list += "]}";
        QVERIFY(list.size() > 14 * 1000 * 1000);
        _host->ways["/patients/basic"] = Way::steady;
        _host->bodies["/patients/basic"] = list;
        const auto lastSync = _pc.client->lastSyncAt();
        const int from = lines();
        _pc.client->syncNow();
        // The body alone needs about 14 s, so this waits longer than the 20 s of syncedOnce().
        QVERIFY(QTest::qWaitFor([&] { return logged(QStringLiteral("LAN data sync completed"), from) >= 0; }, 40000));
        QCOMPARE(logged(QStringLiteral("LAN data sync failed"), from), -1);
        // The thousand sent and "g1" from the set-up, which this list does not hold and which
        // stays.
        QCOMPARE(rows("SELECT id FROM patients").size(), size_t(1001));
        QVERIFY(*_pc.client->lastSyncAt() > *lastSync);
    }

    // The log-in dialog shows what this fails with.
    void aTrickledLogInAnswerFailsTheLogIn() {
        _host->ways["/auth/login"] = Way::trickle;
        const auto attempt = _pc.client->connectAsReceptionist(_host->address(), "rita", "pw");
        // Whole, the answer would be there after 3.9 s and the log-in would succeed, so failing
        // within the 10 s shows that the pace was judged.
        QVERIFY(test::waitSettled(attempt, 10000));
        QCOMPARE(test::settledError(attempt), QStringLiteral("The doctor PC's answer came too slowly"));
    }

    void malformedElementsAreSkipped_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("element");
        const QByteArray longId = "\"" + QByteArray(10000, 'a') + "\"";
        QTest::newRow("appointment without id") << "appointments"
                                                << QByteArray(R"({"patientId":"g1","date":1900000000000})");
        QTest::newRow("patient without id") << "patients" << QByteArray(R"({"name":"X","birth":1980,"gender":0})");
        QTest::newRow("birth in words") << "patients"
                                        << QByteArray(R"({"id":"b1","name":"X","birth":"nineteen-eighty","gender":0})");
        // A fraction makes the element malformed; it is not cut down to 1980.
        QTest::newRow("birth with a fraction") << "patients"
                                               << QByteArray(R"({"id":"b2","name":"X","birth":1980.7,"gender":0})");
        QTest::newRow("gender in words") << "patients"
                                         << QByteArray(R"({"id":"b3","name":"X","birth":1980,"gender":"male"})");
        QTest::newRow("phone a map") << "patients"
                                     << QByteArray(R"({"id":"b4","name":"X","birth":1980,"gender":0,"phone":{"a":1}})");
        QTest::newRow("name a list") << "patients" << QByteArray(R"({"id":"b5","name":["x"],"birth":1980,"gender":0})");
        QTest::newRow("id of 10,000 characters")
            << "patients" << QByteArray(R"({"id":)" + longId + R"(,"name":"X","birth":1980,"gender":0})");
        QTest::newRow("appointment id of 10,000 characters")
            << "appointments" << QByteArray(R"({"id":)" + longId + R"(,"patientId":"g1"})");
    }
    void malformedElementsAreSkipped() {
        QFETCH(QString, table);
        QFETCH(QByteArray, element);
        if (table == QLatin1String("patients")) {
            // The bad element stands between two good ones, so the reading must go on past it and
            // not just keep what came before.
            _host->bodies["/patients/basic"] = patientsList({kGoodPatient, element.constData(), kOtherGoodPatient});
        } else {
            _host->bodies["/appointments/basic"] =
                R"({"appointments":[{"id":"a1","patientId":"g1","date":1900000000000},)" + element + "]}";
        }
        const QStringList expected = table == QLatin1String("patients") ? QStringList({"g1", "g2"}) : QStringList({"a1"});
        // The same lists come three times. The ids must stay the same in each round, so neither
        // are good records added twice nor does the bad one slip in later, and it is reported anew
        // each time.
        for (int round = 0; round < 3; ++round) {
            const int from = lines();
            _pc.client->syncNow();
            QVERIFY(syncedOnce(from));
            QVERIFY(logged(QStringLiteral("Skipped 1 malformed"), from) >= 0);
            QCOMPARE(ids(table.toLatin1().constData()), expected);
            QTRY_VERIFY(!_pc.client->isSyncing());
        }
    }
};

KALVO_CORE_TEST_MAIN(TestLanClientAnswers)
#include "test_lan_client_answers.moc"
