// A receptionist PC against a Doctor PC in another process (lan_peer: the
// real host over a real database file), all on loopback, with short
// timers. The receptionist is this process: the real LAN client, this
// computer's settings and its database, which the log-in turns from the
// file into an in-memory one. Between the two stands a relay that can go
// away and come back, as a Doctor PC that stops does.
//
// Covered: refused log-ins change nothing; the log-in and the first full
// synchronisation, with the file database byte for byte untouched; an edit
// made here reaches the Doctor PC's file and comes back through the change
// notice and the synchronisation; an edit on the Doctor PC arrives here;
// an edit on the Doctor PC and one here, of different fields of one
// patient, both kept; the Doctor PC going away in the middle of a
// synchronisation; forwards made while it is away are sent, in order, once
// it is back; an edit saved while another program holds the Doctor PC's
// database past its busy time-out arrives once the database is free.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/session_hooks.h"
#include "services/lan/fake_doctor_pc.h"
#include "services/lan/lan_client_service.h"
#include "support/installed_seam.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"
#include "utils/timers.h"

using namespace kalvo;
using lan::Json;
using namespace std::chrono_literals;

class TestLanSync : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _root;
    QProcess _peer;
    std::unique_ptr<test::FakeDoctorPc> _relay;
    std::unique_ptr<test::InstalledSeam<Timers>> _timers;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<LoginController> _form;
    std::unique_ptr<OfflineLoginService> _login;
    ObservableState<bool> _loggedIn{false};
    std::unique_ptr<LanClientService> _client;
    QStringList _diagnostics;
    Subscription _diagnosticsFeed;
    int _synced = 0;
    QByteArray _fileBefore;

    QString filePath() const { return db::DatabaseHelper::getDbFilePath(); }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The index of the first diagnostics line from `from` on that holds `text`; -1 when none.
    int logged(const QString& text, int from = 0) const {
        for (int i = from; i < _diagnostics.size(); ++i) {
            if (_diagnostics[i].contains(text)) return i;
        }
        return -1;
    }
    // The peer's next answer, past the lines its console prints.
    QByteArray peerLine() {
        QByteArray line;
        const bool answered = QTest::qWaitFor([&] {
            while (_peer.canReadLine()) {
                line = _peer.readLine().trimmed();
                if (line.startsWith("=> ")) return true;
            }
            return false;
        }, 20000);
        return answered ? line.mid(3) : QByteArray("<no answer>");
    }
    QByteArray askPeer(const QByteArray& command) {
        _peer.write(command + '\n');
        return peerLine();
    }
    Json peerRow(const char* table, const char* id) {
        const QByteArray answer = askPeer(QByteArray("get ") + table + ' ' + id);
        return Json::parse(answer.toStdString(), nullptr, false);
    }
    static db::Rows localRows(const QString& sql, const db::Params& params = {}) {
        auto opened = db::DatabaseHelper::database();
        if (!test::waitSettled(opened) || opened.hasError()) return {};
        auto rows = opened.value().query(sql, params);
        if (!test::waitSettled(rows) || rows.hasError()) return {};
        return rows.value();
    }
    static QString localTitle(const char* table, const char* id) {
        const auto rows = localRows(QStringLiteral("SELECT title FROM %1 WHERE id = ?").arg(table), {id});
        return rows.empty() ? QStringLiteral("<no row>") : QString::fromStdString(rows.front()["title"].get<std::string>());
    }

private slots:
    void initTestCase() {
        QVERIFY(_root.isValid());
        _peer.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/lan_peer"));
        _peer.setArguments({_root.filePath(QStringLiteral("doctor"))});
        _peer.start();
        QVERIFY(_peer.waitForStarted(10000));
        const QByteArray ready = peerLine();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        _relay = std::make_unique<test::FakeDoctorPc>(quint16(ready.mid(6).toUInt()));
        QVERIFY(_relay->listen());

        _timers = std::make_unique<test::InstalledSeam<Timers>>(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanHeartbeat, 1000ms},
                              {Interval::lanRequestTimeout, 3000ms},
                              {Interval::lanPingTimeout, 1000ms},
                              {Interval::lanReconnect, 300ms},
                              {Interval::lanReconnectLongest, 600ms},
                              {Interval::storeReload, 10ms},
                          }));
        sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
        test::setDocumentsDir(_root.filePath(QStringLiteral("reception/documents")));
        test::setAppSupportDir(_root.filePath(QStringLiteral("reception/support")));

        // This computer was a Doctor PC with data of its own.
        QVERIFY(test::waitSettled(localSettings().ready()));
        QCOMPARE(localSettings().lanMode, QStringLiteral("server"));
        localSettings().setLanServerEnabled(false);
        db::Row own = Json::parse(R"({"id":"own1","title":"Own patient","birth":1970,"gender":0,"archived":0,
                                      "created_at":1,"updated_at":1})");
        auto opened = db::DatabaseHelper::database();
        QVERIFY(test::waitSettled(opened));
        QVERIFY(test::waitSettled(opened.value().insertOrReplace("patients", own)));
        QVERIFY(test::waitSettled(db::DatabaseHelper::close()));
        _fileBefore = bytesOf(filePath());
        QVERIFY(_fileBefore.size() > 0);
        // ... and the program has it open again, as it runs.
        QCOMPARE(localRows("SELECT id FROM patients").size(), size_t(1));

        _auth = std::make_shared<LocalAuthService>();
        QVERIFY(test::waitSettled(_auth->ready()));
        _form = std::make_unique<LoginController>([](const QString&, const QString&) {});
        _login = std::make_unique<OfflineLoginService>(*_auth, *_form, _loggedIn);
        QVERIFY(test::waitSettled(_login->ready()));
        _client = std::make_unique<LanClientService>(localSettings(), *_auth, *_login, _loggedIn,
                                                     LanListenPoint{QHostAddress(QHostAddress::LocalHost), 0});
        _diagnosticsFeed = _client->diagnosticLogStream().listen([this](const QStringList& lines) {
            if (!lines.isEmpty()) _diagnostics << lines.last();
        });
        lanDataSynced().observe(ObserverKey::named(this, "synced"), [this](const DataSynced&) { ++_synced; });
        QVERIFY(test::waitSettled(_client->initialize()));
    }

    void cleanupTestCase() {
        lanDataSynced().unObserve(ObserverKey::named(this, "synced"));
        _diagnosticsFeed.cancel();
        _client.reset();
        _relay.reset();
        _peer.write("quit\n");
        if (!_peer.waitForFinished(10000)) _peer.kill();
        QVERIFY(test::runQueued());
        QVERIFY(test::waitSettled(localSettings().writesDone()));
        db::DatabaseHelper::shutdown();
        _login.reset();
        _form.reset();
        _auth.reset();
        _timers.reset();
    }

    void refusedLogInsChangeNothing_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing answers") << "127.0.0.1:1" << "pw"
                                         << "Could not reach Host PC at 127.0.0.1:1. Please check the IP address "
                                            "and try again.";
        QTest::newRow("wrong password") << QString() << "nope" << "Login failed: Invalid credentials or server error";
    }
    void refusedLogInsChangeNothing() {
        QFETCH(QString, host);
        QFETCH(QString, password);
        QFETCH(QString, message);
        if (host.isEmpty()) host = _relay->address();
        const auto attempt = _client->connectAsReceptionist(host, QStringLiteral("rita"), password);
        QVERIFY(test::waitSettled(attempt, 15000));
        QCOMPARE(test::settledError(attempt), message);
        QCOMPARE(localSettings().lanMode, QStringLiteral("server"));
        QVERIFY(!_loggedIn());
        QCOMPARE(localRows("SELECT id FROM patients").size(), size_t(1));
    }

    void logInAndFirstSynchronisation() {
        const auto attempt = _client->connectAsReceptionist(_relay->address(), QStringLiteral("rita"),
                                                            QStringLiteral("pw"));
        QVERIFY(test::waitSettled(attempt, 15000));
        QCOMPARE(test::settledError(attempt), QString());
        QVERIFY(_loggedIn());
        QCOMPARE(localSettings().lanMode, QStringLiteral("client"));
        QVERIFY(!localSettings().lanAutoDiscoveryEnabled);
        QCOMPARE(localSettings().lanManualHost, _relay->address());
        QCOMPARE(_auth->currentUserRole(), QStringLiteral("secretary"));
        QCOMPARE(_login->username, QStringLiteral("rita"));

        QTRY_VERIFY_WITH_TIMEOUT(logged("LAN data sync completed") >= 0, 15000);
        QVERIFY(_synced >= 1);
        QVERIFY(_client->lastSyncAt().has_value());
        // In the order doctors, users, patients, appointments.
        const int doctors = logged("Synced 1 doctor records");
        const int users = logged("Synced 1 user records");
        const int patients = logged("Synced 2 patient records");
        const int appointments = logged("Synced 1 appointment records");
        QVERIFY(doctors >= 0 && doctors < users && users < patients && patients < appointments);

        // The copies live in the in-memory database...
        QCOMPARE(localTitle("patients", "p1"), QStringLiteral("Maya"));
        QCOMPARE(localTitle("doctors", "doc1"), QStringLiteral("Dr. Amal"));
        QCOMPARE(localRows("SELECT id FROM appointments WHERE id = 'a1'").size(), size_t(1));
        const auto users_ = localRows("SELECT password, role FROM users WHERE id = 'rita'");
        QCOMPARE(users_.size(), size_t(1));
        QCOMPARE(users_.front()["password"], Json(""));
        QCOMPARE(localTitle("patients", "own1"), QStringLiteral("<no row>"));
        // ... and the file this computer had is as it was.
        QCOMPARE(bytesOf(filePath()), _fileBefore);
    }

    // Another machine that answers like a Doctor PC (a stray beacon could
    // make it the adopted host) never receives the token.
    void theTokenGoesOnlyToTheDoctorPcThatIssuedIt() {
        QTcpServer stranger;
        QVERIFY(stranger.listen(QHostAddress::LocalHost, 0));
        QByteArray heard;
        connect(&stranger, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = stranger.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&heard, socket] {
                heard += socket->readAll();
                if (heard.contains("\r\n\r\n")) socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
            });
        });
        const auto asked = _client->request(QStringLiteral("/patients/basic"), "GET", std::nullopt,
                                            QStringLiteral("http://127.0.0.1:%1").arg(stranger.serverPort()));
        QVERIFY(test::waitSettled(asked, 10000));
        QCOMPARE(test::settledError(asked), QString());
        QVERIFY(heard.startsWith("GET /patients/basic"));
        QVERIFY(!heard.toLower().contains("authorization"));
    }

    void editHereReachesDoctorPcAndComesBack() {
        const int from = _diagnostics.size();
        Json form = Json::parse(R"({"id":"r1","title":"From reception","birth":1995,"phone":"555","tags":["new"]})");
        const auto sent = _client->upsertPatientBasic(form);
        QVERIFY(test::waitSettled(sent, 10000));
        QCOMPARE(test::settledError(sent), QString());
        const Json stored = peerRow("patients", "r1");
        QCOMPARE(stored.value("title", Json()), Json("From reception"));
        QCOMPARE(stored.value("tags", Json()), Json(R"(["new"])"));
        QTRY_VERIFY_WITH_TIMEOUT(logged("Real-time update received: patients", from) >= 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(localTitle("patients", "r1"), QStringLiteral("From reception"), 10000);
        const auto back = localRows("SELECT updated_at FROM patients WHERE id = 'r1'");
        QCOMPARE(back.front()["updated_at"], stored["updated_at"]);
    }

    void editOnDoctorPcArrives() {
        QCOMPARE(askPeer("patient p2 Omar Changed"), QByteArray("ok"));
        // Picked up by the next adoption's synchronisation.
        QTRY_COMPARE_WITH_TIMEOUT(localTitle("patients", "p2"), QStringLiteral("Omar Changed"), 15000);
    }

    // The receptionist opens a patient; the doctor then saves an allergy on
    // the Doctor PC, which arrives here while the record is open; the
    // receptionist saves the phone she changed. Both stay.
    void editsOfDifferentFieldsOnBothPcsBothSurvive() {
        // The patient's panel is open here while the doctor's edit comes.
        _client->setOpenRecords([](const QString& id) { return id == QLatin1String("p1"); });
        const auto opened = localRows("SELECT * FROM patients WHERE id = 'p1'");
        QCOMPARE(opened.size(), size_t(1));
        Json form = Json::object();
        for (const char* key : {"id", "title", "birth", "gender", "updated_at"}) form[key] = opened.front()[key];

        QCOMPARE(askPeer("allergies p1 penicillin"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(localRows("SELECT allergies FROM patients WHERE id = 'p1'").front()["allergies"],
                                  Json("penicillin"), 15000);

        form["phone"] = "555-0101";
        const auto sent = _client->upsertPatientBasic(form);
        QVERIFY(test::waitSettled(sent, 10000));
        QCOMPARE(test::settledError(sent), QString());
        const Json stored = peerRow("patients", "p1");
        QCOMPARE(stored.value("phone", Json()), Json("555-0101"));
        QCOMPARE(stored.value("allergies", Json()), Json("penicillin"));
        QCOMPARE(stored.value("teeth", Json()), Json(R"({"11":"crown"})"));
        QTRY_COMPARE_WITH_TIMEOUT(localRows("SELECT phone FROM patients WHERE id = 'p1'").front()["phone"],
                                  Json("555-0101"), 15000);
        _client->setOpenRecords(nullptr);
    }

    void doctorPcGoesAwayInTheMiddleOfASynchronisation() {
        QTRY_VERIFY_WITH_TIMEOUT(!_client->isSyncing(), 10000);
        const auto lastSync = _client->lastSyncAt();
        const int synced = _synced;
        const int from = _diagnostics.size();
        _relay->cutAtPatients = true;
        QTRY_VERIFY_WITH_TIMEOUT(logged("LAN data sync failed", from) >= 0, 15000);
        QTRY_VERIFY(!_client->isSyncing());
        QCOMPARE(_synced, synced);
        QCOMPARE(_client->lastSyncAt(), lastSync);
        // Nothing stored before is lost.
        QCOMPARE(localTitle("patients", "p1"), QStringLiteral("Maya"));
        QCOMPARE(localTitle("patients", "r1"), QStringLiteral("From reception"));

        // Back again: a retry finds it and the next synchronisation runs whole.
        QVERIFY(_relay->listen());
        const int back = _diagnostics.size();
        _client->retryDiscovery();
        QTRY_VERIFY_WITH_TIMEOUT(logged("LAN data sync completed", back) >= 0, 15000);
        QVERIFY(_synced > synced);
    }

    void forwardsWhileAwayAreSentInOrderOnceBack() {
        _relay->goAway();
        QTRY_VERIFY_WITH_TIMEOUT(!_client->isConnected(), 10000);
        QVERIFY(_client->takesForwards());
        const int from = _diagnostics.size();
        Json first = Json::parse(R"({"id":"q1","title":"Queued one","birth":2001})");
        Json second = Json::parse(R"({"id":"q1","title":"Queued two","birth":2001})");
        Json visit = Json::parse(R"({"id":"qa1","patient_id":"q1","date":1900000000000,"price":20.0})");
        const auto one = _client->upsertPatientBasic(first);
        _client->upsertPatientBasic(second).catchError([](std::exception_ptr) {});
        _client->upsertAppointmentBasic(visit).catchError([](std::exception_ptr) {});
        QVERIFY(test::waitSettled(one, 10000));
        QVERIFY(one.hasError());
        QTRY_VERIFY(logged("kept to send at the next connection", from) >= 0);
        QCOMPARE(_client->outboxSize(), 3);
        QCOMPARE(askPeer("get patients q1"), QByteArray("none"));

        QVERIFY(_relay->listen());
        _client->retryDiscovery();
        QTRY_COMPARE_WITH_TIMEOUT(_client->outboxSize(), 0, 15000);
        QVERIFY(logged("Sent queued patient q1", from) >= 0);
        // The later version won: the two were sent in the order they were saved.
        QCOMPARE(peerRow("patients", "q1").value("title", Json()), Json("Queued two"));
        QCOMPARE(peerRow("appointments", "qa1").value("patient_id", Json()), Json("q1"));
    }

    // The Doctor PC is busy far longer than it waits for its database, and
    // longer than a few tries of an unexpected answer would last: the edit
    // is kept and sent again until it is stored, and nothing is refused.
    void anEditArrivesOnceTheBusyDatabaseIsFree() {
        QTRY_COMPARE_WITH_TIMEOUT(_client->outboxSize(), 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(_client->isConnected(), 15000);
        const int from = _diagnostics.size();
        QCOMPARE(askPeer("hold 8000"), QByteArray("ok"));
        QElapsedTimer held;
        held.start();
        Json form = Json::parse(R"({"id":"b1","title":"Saved while busy","birth":1988})");
        _client->upsertPatientBasic(form).catchError([](std::exception_ptr) {});
        QTRY_VERIFY_WITH_TIMEOUT(logged("Forward of patient b1 failed", from) >= 0, 10000);
        QVERIFY(logged("(503)", from) >= 0);
        QVERIFY(held.elapsed() < 7000);
        QCOMPARE(_client->outboxSize(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(_client->outboxSize(), 0, 20000);
        // The lock began a moment before the peer said so.
        QVERIFY2(held.elapsed() >= 7000, qPrintable(_diagnostics.mid(from).join('\n')));
        QVERIFY(_client->refusedEdits().empty());
        QCOMPARE(logged("refused by the doctor PC", from), -1);
        QCOMPARE(peerRow("patients", "b1").value("title", Json()), Json("Saved while busy"));
    }
};

KALVO_CORE_TEST_MAIN(TestLanSync)
#include "test_lan_sync.moc"
