// The receptionist PC's LAN client on its own, over loopback sockets with
// short timers: beacons sent straight to its listener, a Doctor PC that
// never answers, and addresses where nothing listens. Covered: address
// forms, the 200-line diagnostics log, adoption by beacon and what it
// ignores, the heartbeat, the manual address, the scans of the log-in
// dialog, the guards of a synchronisation, a hanging request, what a
// Doctor PC's own client does, coming back to a Doctor PC that went away,
// the outbox kept over a restart, a log-in the Doctor PC refuses, a second
// Doctor PC that never takes over (also after a restart without a token),
// beacons within the nesting bound, and the versions a forward takes its
// base from, kept only for records an open panel holds.
#include "services/lan/lan_client_service.h"
#include "services/lan/lan_interval_timer.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUdpSocket>

#include "core/box/box_store.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/session_hooks.h"
#include "services/lan/fake_doctor_pc.h"
#include "services/lan/lan_received_records.h"
#include "services/lan/receptionist_services.h"
#include "support/installed_seam.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"
#include "utils/timers.h"

using namespace kalvo;
using namespace std::chrono_literals;

namespace {

// Takes connections and never answers them.
class SilentHost : public QObject {
public:
    SilentHost() {
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) socket->setParent(this);
        });
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
};

}  // namespace

class TestLanClient : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _root;
    std::unique_ptr<test::InstalledSeam<Timers>> _timers;
    test::ReceptionistServices _pc{_root};
    QUdpSocket _sender;

    bool logged(const QString& text) const {
        for (const QString& line : _pc.client->diagnosticLog()) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    void beacon(const QByteArray& bytes) {
        QVERIFY(_pc.client->beaconListenerPort() != 0);
        _sender.writeDatagram(bytes, QHostAddress::LocalHost, _pc.client->beaconListenerPort());
    }
    void becomeReceptionist(bool discovery, const QString& manualHost = QString()) {
        _pc.settings->lanAutoDiscoveryEnabled = discovery;
        _pc.settings->lanManualHost = manualHost;
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->notifyAndPersist();
    }

private slots:
    void initTestCase() {
        QVERIFY(_root.isValid());
        _pc.useFolders();
        _timers = std::make_unique<test::InstalledSeam<Timers>>(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanHeartbeat, 300ms},
                              {Interval::lanFallbackSync, 900ms},
                              {Interval::lanRequestTimeout, 300ms},
                              {Interval::lanPingTimeout, 300ms},
                              {Interval::lanReconnect, 100ms},
                              {Interval::lanReconnectLongest, 400ms},
                          }));
        sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
    }
    void init() {
        QVERIFY(_pc.make());
        QVERIFY(test::waitSettled(_pc.client->initialize()));
    }
    void cleanup() { QVERIFY(_pc.drop()); }
    void cleanupTestCase() { _timers.reset(); }

    void addressForms_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("address and port") << "192.168.1.20:4545" << "http://192.168.1.20:4545"
                                          << "192.168.1.20:4545";
        QTest::newRow("scheme and slash") << "http://10.0.0.5:4545/" << "http://10.0.0.5:4545" << "10.0.0.5:4545";
        QTest::newRow("https kept") << "https://host:1" << "https://host:1" << "host:1";
        QTest::newRow("no port") << "192.168.1.100" << "http://192.168.1.100" << "192.168.1.100";
    }
    void addressForms() {
        QFETCH(QString, entered);
        QFETCH(QString, normalised);
        QFETCH(QString, shown);
        QCOMPARE(LanClientService::normalizeHost(entered), normalised);
        QCOMPARE(LanClientService::stripScheme(LanClientService::normalizeHost(entered)), shown);
    }

    // The growing wait of the reconnection and of the outbox's next try:
    // each wait held on the timers seam, doubled after each lengthening up
    // to the longest, short again after a reset.
    void backoffWaitsGrowOnTheSeam_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("specified") << 2000 << 30000 << QList<int>{2000, 4000, 8000, 16000, 30000, 30000};
        QTest::newRow("longest a multiple") << 100 << 400 << QList<int>{100, 200, 400, 400};
        QTest::newRow("longest not a multiple") << 300 << 1000 << QList<int>{300, 600, 1000, 1000};
        QTest::newRow("longest shorter than the first") << 500 << 200 << QList<int>{200, 200};
    }
    void backoffWaitsGrowOnTheSeam() {
        QFETCH(int, first);
        QFETCH(int, longest);
        QFETCH(QList<int>, waits);
        auto timers = std::make_shared<test::HeldTimers>(test::ShortTimers::Lengths{
            {Interval::lanReconnect, std::chrono::milliseconds(first)},
            {Interval::lanReconnectLongest, std::chrono::milliseconds(longest)}});
        test::InstalledSeam<Timers> held(timersSeam(), timers);
        int ticks = 0;
        LanBackoffTimer backoff(Interval::lanReconnect, Interval::lanReconnectLongest, [&ticks] { ++ticks; });
        for (qsizetype i = 0; i < waits.size(); ++i) {
            backoff.start();
            // A start while a wait is under way starts none.
            backoff.start();
            QCOMPARE(timers->pending(Interval::lanReconnect), 1);
            QCOMPARE(timers->heldLengths(Interval::lanReconnect).front().count(), waits[i]);
            QCOMPARE(backoff.lastWait().count(), waits[i]);
            backoff.lengthen();
            QCOMPARE(timers->fire(Interval::lanReconnect), 1);
            QCOMPARE(ticks, int(i) + 1);
            QVERIFY(!backoff.isActive());
        }
        // A stopped wait never ticks; a reset starts short again.
        backoff.start();
        backoff.stop();
        QCOMPARE(timers->fire(Interval::lanReconnect), 0);
        backoff.reset();
        backoff.start();
        QCOMPARE(timers->heldLengths(Interval::lanReconnect).front().count(), waits.front());
    }

    // A Doctor PC that does not answer is asked again after waits on the
    // timers seam, each twice as long as the last.
    void reconnectWaitsAreTheSeams() {
        auto timers = std::make_shared<test::HeldTimers>();
        test::InstalledSeam<Timers> held(timersSeam(), timers);
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        becomeReceptionist(false, QStringLiteral("127.0.0.1:%1").arg(closedPort));
        using std::chrono::milliseconds;
        const auto specified = [](Interval interval) { return QtTimers::specified(interval); };
        for (milliseconds wait : {specified(Interval::lanReconnect), specified(Interval::lanReconnect) * 2}) {
            QTRY_COMPARE(timers->pending(Interval::lanReconnect), 1);
            QCOMPARE(timers->heldLengths(Interval::lanReconnect).front(), wait);
            QCOMPARE(timers->fire(Interval::lanReconnect), 1);
        }
        QTRY_COMPARE(timers->pending(Interval::lanReconnect), 1);
        QVERIFY(logged(QStringLiteral("asked again after 4 s")));
        _pc.settings->lanMode = QStringLiteral("server");
        _pc.settings->notifyAndPersist();
        QVERIFY(test::runQueued());
        // Out of client mode the wait is dropped.
        QCOMPARE(timers->fire(Interval::lanReconnect), 0);
    }

    void diagnosticsKeepTheLatest200Lines() {
        _pc.client->clearDiagnostics();
        QStringList seen;
        auto feed = _pc.client->diagnosticLogStream().listen([&seen](const QStringList& lines) { seen = lines; });
        // On a Doctor PC a retry only writes its line.
        for (int i = 0; i < 201; ++i) _pc.client->retryDiscovery();
        QCOMPARE(_pc.client->diagnosticLog().size(), 200);
        QVERIFY(_pc.client->diagnosticLog().first().endsWith(
            QStringLiteral("] Discovery retry ignored – device not in client mode")));
        QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] ")).match(_pc.client->diagnosticLog().first()).hasMatch());
        QTRY_COMPARE(seen.size(), 200);
        _pc.client->clearDiagnostics();
        QTRY_VERIFY(seen.isEmpty());
    }

    void doctorPcClientStaysIdle() {
        QVERIFY(_pc.client->isIdle());
        QVERIFY(!_pc.client->isConnected());
        QVERIFY(!_pc.client->takesForwards());
        QCOMPARE(_pc.client->beaconListenerPort(), quint16(0));
        const auto sync = _pc.client->syncNow();
        QVERIFY(test::waitSettled(sync));
        QVERIFY(logged(QStringLiteral("Sync skipped (manual-request) – device not in client mode")));
        const auto forward = _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"x","birth":1990})"));
        QVERIFY(test::waitSettled(forward));
        QCOMPARE(test::settledError(forward), QString());
        QCOMPARE(_pc.client->outboxSize(), 0);
    }

    void beaconsAdoptAndTheHeartbeatExpires() {
        // The Doctor PC of this computer: its beacons adopt it.
        becomeReceptionist(true, QStringLiteral("127.0.0.1:4545"));
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));
        QVERIFY(logged(QStringLiteral("Listening for doctor PC beacons on port")));

        // Another service, and JSON that is no object, are ignored silently.
        beacon(R"({"service":"someone_else","port":4545})");
        beacon("[1,2]");
        beacon("not json");
        QTRY_VERIFY(logged(QStringLiteral("Ignored invalid beacon: ")));
        QCOMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));

        beacon(lan::encodeBeacon(QStringLiteral("server"), 1));
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("connected"));
        QVERIFY(_pc.client->isConnected());
        QCOMPARE(_pc.settings->lanDiscoveredHost, QStringLiteral("127.0.0.1:4545"));
        QCOMPARE(_pc.client->currentHost(), QStringLiteral("http://127.0.0.1:4545"));
        QVERIFY(logged(QStringLiteral("Connected to doctor PC at 127.0.0.1:4545")));
        QVERIFY(logged(QStringLiteral("Connecting to real-time events at ws://127.0.0.1:4545/ws")));

        // No more beacons: after the heartbeat the Doctor PC counts as gone.
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));
        QVERIFY(logged(QStringLiteral("Heartbeat timed out – awaiting next beacon")));
        QVERIFY(logged(QStringLiteral("Discovery status changed to searching")));
        const auto sync = _pc.client->syncNow();
        QVERIFY(test::waitSettled(sync));
        QVERIFY(logged(QStringLiteral("Sync postponed (manual-request) – waiting for connection")));
        // The fallback keeps its rhythm after the heartbeat expired.
        QTRY_VERIFY(logged(QStringLiteral("Sync postponed (periodic-fallback) – waiting for connection")));
    }

    // A beacon is read within the same nesting bound as every other JSON a
    // peer sends: one level past it is refused before it is built.
    void beaconsWithinTheNestingBound_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("at the bound") << kPeerJsonDepth << true;
        QTest::newRow("one past") << kPeerJsonDepth + 1 << false;
        QTest::newRow("thousands past") << 30000 << false;
    }
    void beaconsWithinTheNestingBound() {
        QFETCH(int, depth);
        QFETCH(bool, adopted);
        becomeReceptionist(true, QStringLiteral("127.0.0.1:4545"));
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));
        // The beacon object itself is the first level.
        const QByteArray nested = QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']');
        beacon(R"({"service":"kalvo_lan_host","port":4545,"extra":)" + nested + "}");
        if (adopted) {
            QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("connected"));
        } else {
            QTRY_VERIFY(logged(QStringLiteral("Ignored invalid beacon: The datagram nests too deeply")));
            QCOMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));
        }
    }

    void manualAddressWhereNothingAnswers() {
        becomeReceptionist(false, QStringLiteral("  127.0.0.1:1  "));
        QTRY_VERIFY(logged(QStringLiteral("Manual host unreachable at 127.0.0.1:1")));
        QCOMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("failed"));
        QCOMPARE(_pc.client->beaconListenerPort(), quint16(0));
    }

    void manualAddressNotConfigured() {
        becomeReceptionist(false);
        QTRY_VERIFY(logged(QStringLiteral("Manual host not configured – unable to connect")));
        QCOMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("failed"));
        QVERIFY(!_pc.client->isIdle());
    }

    void aHangingDoctorPcDoesNotHoldTheSynchronisation() {
        SilentHost silent;
        becomeReceptionist(true, QStringLiteral("127.0.0.1:%1").arg(silent.port()));
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("searching"));
        beacon(QByteArray(R"({"service":"kalvo_lan_host","port":)") + QByteArray::number(silent.port()) + "}");
        QTRY_VERIFY(logged(QStringLiteral("Starting LAN data sync (auto-connect)")));
        // Every request times out; the patients list ends the run.
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("LAN data sync failed: ")), 10000);
        QTRY_VERIFY(!_pc.client->isSyncing());
        QVERIFY(!_pc.client->lastSyncAt());
    }

    // The manual address stops answering and answers again on the same
    // port: the client asks again by itself, and what was saved meanwhile
    // arrives once each, in the order it was saved.
    void comesBackToTheManualAddressAndSendsTheOutboxOnce() {
        test::FakeDoctorPc doctorPc;
        QVERIFY(doctorPc.listen());
        becomeReceptionist(false, doctorPc.address());
        QTRY_VERIFY(_pc.client->isConnected());
        doctorPc.goAway();
        QTRY_VERIFY(!_pc.client->isConnected());
        _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"q1","title":"One","birth":2001})"))
            .catchError([](std::exception_ptr) {});
        _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"q1","title":"Two","birth":2001})"))
            .catchError([](std::exception_ptr) {});
        _pc.client->upsertAppointmentBasic(lan::Json::parse(R"({"id":"qa","patient_id":"q1","date":1900000000000})"))
            .catchError([](std::exception_ptr) {});
        QTRY_VERIFY(logged(QStringLiteral("kept to send at the next connection")));
        QCOMPARE(_pc.client->outboxSize(), 3);
        QTRY_VERIFY(logged(QStringLiteral("Doctor PC still unreachable at ") + doctorPc.address()));

        QVERIFY(doctorPc.listen());
        QTRY_VERIFY_WITH_TIMEOUT(_pc.client->outboxSize() == 0, 10000);
        QVERIFY(logged(QStringLiteral("Doctor PC answers again at ") + doctorPc.address()));
        QCOMPARE(doctorPc.postedPaths,
                 QStringList({"/patients/basic", "/patients/basic", "/appointments/basic"}));
        QCOMPARE(doctorPc.posted[0]["name"], lan::Json("One"));
        QCOMPARE(doctorPc.posted[1]["name"], lan::Json("Two"));
        QCOMPARE(doctorPc.posted[2]["patientId"], lan::Json("q1"));
        // Kept connected, nothing is sent twice.
        QTRY_VERIFY(logged(QStringLiteral("LAN data sync completed")));
        QCOMPARE(doctorPc.posted.size(), 3);
    }

    // What the Doctor PC has not accepted is in this computer's box: the
    // program can end, and the next run sends it.
    void theOutboxOutlivesARestart() {
        becomeReceptionist(false, QStringLiteral("127.0.0.1:1"));
        _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"k1","title":"Kept","birth":1999})"))
            .catchError([](std::exception_ptr) {});
        QTRY_VERIFY(logged(QStringLiteral("kept to send at the next connection")));
        QVERIFY(_pc.quit());
        QVERIFY(_pc.make());
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        QCOMPARE(_pc.client->outboxSize(), 1);
        QVERIFY(logged(QStringLiteral("1 record(s) saved earlier wait to be sent to the doctor PC")));

        test::FakeDoctorPc doctorPc;
        QVERIFY(doctorPc.listen());
        _pc.settings->setLanManualHost(doctorPc.address());
        QTRY_VERIFY_WITH_TIMEOUT(_pc.client->outboxSize() == 0, 10000);
        QCOMPARE(doctorPc.posted.size(), 1);
        QCOMPARE(doctorPc.posted[0]["name"], lan::Json("Kept"));
        QVERIFY(logged(QStringLiteral("Sent queued patient k1")));
        // Once accepted it is gone from the box too.
        QVERIFY(_pc.quit());
        QVERIFY(_pc.make());
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        QCOMPARE(_pc.client->outboxSize(), 0);
    }

    // A Doctor PC that no longer takes this log-in (a new password) keeps
    // the forward waiting; the next log-in sends it.
    void aRefusedLogInKeepsTheForwardUntilTheNextLogIn() {
        test::FakeDoctorPc doctorPc;
        doctorPc.refuseLogIns = true;
        QVERIFY(doctorPc.listen());
        becomeReceptionist(false, doctorPc.address());
        QTRY_VERIFY(_pc.client->isConnected());
        QTRY_VERIFY(_pc.client->needsLogIn());
        QVERIFY(logged(QStringLiteral("The doctor PC no longer accepts this log-in – log in again")));
        const auto sent =
            _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"w1","title":"Waits","birth":1990})"));
        QCOMPARE(_pc.client->outboxSize(), 1);
        QVERIFY(!sent.isSettled());

        doctorPc.refuseLogIns = false;
        const auto again = _pc.client->connectAsReceptionist(doctorPc.address(), QStringLiteral("rita"),
                                                             QStringLiteral("pw"));
        QVERIFY(test::waitSettled(again, 10000));
        QCOMPARE(test::settledError(again), QString());
        QVERIFY(!_pc.client->needsLogIn());
        QVERIFY(test::waitSettled(sent, 10000));
        QCOMPARE(test::settledError(sent), QString());
        QCOMPARE(_pc.client->outboxSize(), 0);
        QCOMPARE(doctorPc.posted.size(), 1);
        QCOMPARE(doctorPc.posted[0]["name"], lan::Json("Waits"));
    }

    // A second Doctor PC on the network (as every fresh install is) never
    // takes over: nothing goes to it and nothing of it is stored, also
    // after this one went away; the log-in there is only offered. After a
    // restart without a token, this computer's Doctor PC is still the one
    // it logged in to, which asks for the log-in again.
    void aSecondDoctorPcNeverTakesOver() {
        test::FakeDoctorPc doctorPc;
        test::FakeDoctorPc stranger;
        stranger.refuseLogIns = true;
        stranger.patients = lan::Json::parse(R"([{"id":"imp1","name":"IMPOSTOR PATIENT","birth":1990,"gender":0}])");
        QVERIFY(doctorPc.listen());
        QVERIFY(stranger.listen());
        const auto loggedIn =
            _pc.client->connectAsReceptionist(doctorPc.address(), QStringLiteral("rita"), QStringLiteral("pw"));
        QVERIFY(test::waitSettled(loggedIn, 10000));
        QCOMPARE(test::settledError(loggedIn), QString());
        _pc.settings->setLanAutoDiscovery(true);
        QTRY_VERIFY(_pc.client->beaconListenerPort() != 0);
        const auto beaconOf = [](const test::FakeDoctorPc& host) {
            return QByteArray(R"({"service":"kalvo_lan_host","port":)") + host.address().section(':', 1).toLatin1() + "}";
        };
        beacon(beaconOf(doctorPc));
        QTRY_VERIFY(_pc.client->isConnected());

        // While the Doctor PC answers, the stranger's beacons change nothing.
        for (int i = 0; i < 3; ++i) beacon(beaconOf(stranger));
        QTRY_VERIFY(logged(QStringLiteral("LAN data sync completed")));
        QVERIFY(test::runQueued());
        QCOMPARE(_pc.client->currentHost(), QStringLiteral("http://") + doctorPc.address());
        QCOMPARE(_pc.client->offeredHost(), QString());

        // The Doctor PC goes away: the stranger is offered, and no more.
        doctorPc.goAway();
        QTRY_VERIFY(!_pc.client->isConnected());
        beacon(beaconOf(stranger));
        QTRY_COMPARE(_pc.client->offeredHost(), stranger.address());
        _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"s1","title":"Saved","birth":1990})"))
            .catchError([](std::exception_ptr) {});
        QTRY_VERIFY(logged(QStringLiteral("kept to send at the next connection")));
        beacon(beaconOf(stranger));
        QVERIFY(test::runQueued());
        QCOMPARE(_pc.client->outboxSize(), 1);
        QCOMPARE(stranger.requests, 0);
        QVERIFY(!_pc.client->needsLogIn());

        // A restart: no token, the same Doctor PC, which refuses until the
        // receptionist logs in again; the stranger still gets nothing.
        QVERIFY(_pc.quit());
        QVERIFY(_pc.make());
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        QCOMPARE(_pc.client->doctorPcHost(), QStringLiteral("http://") + doctorPc.address());
        doctorPc.refuseLogIns = true;
        QVERIFY(doctorPc.listen());
        beacon(beaconOf(stranger));
        beacon(beaconOf(doctorPc));
        QTRY_VERIFY(_pc.client->needsLogIn());
        QCOMPARE(_pc.client->outboxSize(), 1);
        beacon(beaconOf(stranger));
        QVERIFY(test::runQueued());
        QCOMPARE(stranger.requests, 0);
        QCOMPARE(_pc.client->offeredHost(), QString());

        doctorPc.refuseLogIns = false;
        const auto again =
            _pc.client->connectAsReceptionist(doctorPc.address(), QStringLiteral("rita"), QStringLiteral("pw"));
        QVERIFY(test::waitSettled(again, 10000));
        QCOMPARE(test::settledError(again), QString());
        QTRY_COMPARE(_pc.client->outboxSize(), 0);
        QCOMPARE(doctorPc.posted.size(), 1);
        QCOMPARE(doctorPc.posted[0]["name"], lan::Json("Saved"));
        QCOMPARE(stranger.requests, 0);
    }

    void baseIsTheVersionTheEditStartedFrom_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("editedFrom");  // -1: no stamp
        QTest::addColumn<QString>("base");       // the expected "phone", "" for none
        QTest::newRow("opened before the newer one came") << "p1" << qint64(10) << "old";
        QTest::newRow("opened after") << "p1" << qint64(20) << "new";
        QTest::newRow("saved here since") << "p1" << qint64(35) << "new";
        QTest::newRow("without a stamp") << "p1" << qint64(-1) << "new";
        QTest::newRow("never received") << "p9" << qint64(10) << "";
    }
    void baseIsTheVersionTheEditStartedFrom() {
        QFETCH(QString, id);
        QFETCH(qint64, editedFrom);
        QFETCH(QString, base);
        LanReceivedRecords received;
        // The receptionist has p1 open in a panel.
        received.setOpenRecords([](const QString& open) { return open == QLatin1String("p1"); });
        const auto old = lan::Json::parse(R"({"id":"p1","phone":"old","updatedAt":10})");
        // Every synchronisation lists it again.
        received.remember("patients", old);
        received.remember("patients", old);
        received.remember("patients", lan::Json::parse(R"({"id":"p1","phone":"new","updatedAt":20})"));
        received.remember("appointments", lan::Json::parse(R"({"id":"p9","updatedAt":10})"));
        const auto found = received.baseFor("patients", id, editedFrom < 0 ? std::nullopt : std::optional(editedFrom));
        QCOMPARE(found.has_value(), !base.isEmpty());
        if (found) QCOMPARE(qtext((*found)["phone"]), base);
    }

    // Only the latest version of a record no panel holds is kept, whatever
    // came before; of one held open, each version that came while it was.
    void receivedVersionsKeepWhatAnEditCanStartFrom_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("closedSince");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("base");  // of an edit that started from version 2
        QTest::newRow("never open") << false << false << 1 << "v9";
        QTest::newRow("open while they came") << true << false << 8 << "v2";
        QTest::newRow("closed since") << true << true << 1 << "v9";
    }
    void receivedVersionsKeepWhatAnEditCanStartFrom() {
        QFETCH(bool, open);
        QFETCH(bool, closedSince);
        QFETCH(int, kept);
        QFETCH(QString, base);
        bool held = open;
        LanReceivedRecords received;
        received.setOpenRecords([&held](const QString&) { return held; });
        lan::Json wire = lan::Json::parse(R"({"id":"p1"})");
        for (int v = 1; v <= 9; ++v) {
            wire["updatedAt"] = v;
            wire["phone"] = QStringLiteral("v%1").arg(v).toStdString();
            received.remember("patients", wire);
        }
        if (closedSince) {
            held = false;
            // The next synchronisation lists it unchanged.
            received.remember("patients", wire);
        }
        QCOMPARE(int(received.versionsOf("patients", "p1")), kept);
        QCOMPARE(qtext((*received.baseFor("patients", "p1", qint64(2)))["phone"]), base);
    }

    // Beacons are broadcast, which reaches every socket on the port; a
    // datagram sent to one loopback address reaches one of them.
    void scansShareThePortAndReportEveryBeacon() {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        const LanListenPoint point{QHostAddress(QHostAddress::LocalHost), probe.localPort()};
        LanHostScan first(point);
        LanHostScan second(point);
        QVERIFY(first.isListening());
        QVERIFY(second.isListening());
        QSignalSpy heardFirst(&first, &LanHostScan::hostFound);
        QSignalSpy heardSecond(&second, &LanHostScan::hostFound);
        _sender.writeDatagram(R"({"service":"kalvo_lan_host","port":"4545"})", QHostAddress::LocalHost, point.port);
        _sender.writeDatagram(R"({"service":"kalvo_lan_host"})", QHostAddress::LocalHost, point.port);
        _sender.writeDatagram("garbage", QHostAddress::LocalHost, point.port);
        QTRY_COMPARE(heardFirst.size() + heardSecond.size(), 2);
        for (const auto* heard : {&heardFirst, &heardSecond}) {
            for (const auto& found : *heard) QCOMPARE(found.at(0).toString(), QStringLiteral("127.0.0.1:4545"));
        }
    }
};

KALVO_CORE_TEST_MAIN(TestLanClient)
#include "test_lan_client.moc"
