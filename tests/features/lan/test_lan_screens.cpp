// The LAN views over a real LAN client and this test's own settings: the
// badge's table, the LAN mode card's two views and its writes, the
// diagnostics card, and the receptionist log-in dialog with beacons sent
// to its scan on a loopback port, its checks and a failed connection; the
// badge pressed: a new attempt while offline, the log-in after the Doctor
// PC refused this one.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>

#include "common_widgets/info_bar.h"
#include "common_widgets/toggle_switch.h"
#include "core/box/box_store.h"
#include "core/settings/local_settings.h"
#include "features/lan/lan_mode_settings.h"
#include "features/lan/lan_status_indicator.h"
#include "features/lan/recept_diagnostics_card.h"
#include "features/lan/receptionist_login_dialog.h"
#include "features/lan/receptionist_login_screen.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/lan/lan_client_service.h"
#include "services/lan/fake_doctor_pc.h"
#include "services/lan/receptionist_services.h"
#include "support/installed_seam.h"
#include "support/test_folders.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using namespace std::chrono_literals;

// Each test gets its own LAN client and settings: init() builds them through _pc on a new scan
// port and cleanup() drops them, also for each row of a table test. Tests can therefore count on
// the starting mode "server" and leave the mode changed. A slot named like another with _data
// behind it feeds that other slot its rows. Most checks that follow a settings change wait with
// QTRY_, because widgets and client catch up through the event loop, while plain QVERIFY and
// QCOMPARE mark what must already hold when the call returns.
class TestLanScreens : public QObject {
    Q_OBJECT
private:
    // Declared before _pc, which takes a reference to it: members are destroyed in reverse order,
    // so the folder outlives the services that were given it.
    QTemporaryDir _root;
    // Shortened waits for the whole run, held from initTestCase() to cleanupTestCase().
    // forwardOutcomes() installs a further set of its own on top.
    std::unique_ptr<test::InstalledSeam<Timers>> _timers;
    test::ReceptionistServices _pc{_root};
    // Chosen anew by init() before every test; 0 only until the first one.
    quint16 _scanPort = 0;

    quint16 scanPort() const { return _scanPort; }
    // The port is spliced into the JSON as it stands, so the caller picks its type: 4545 arrives
    // as a number, "4600" with its quotes as a string. The datagram leaves from loopback, which is
    // why the hosts found read 127.0.0.1. UDP reports no loss, so a socket must already be
    // listening on the scan port when this is called.
    void sendBeacon(const QByteArray& port) {
        QUdpSocket sender;
        sender.writeDatagram(R"({"service":"kalvo_lan_host","port":)" + port + "}", QHostAddress::LocalHost,
                             scanPort());
    }
    // Finds a descendant at any depth by its object name and type. The result is null when there
    // is none, so tests that expect a widget to be gone negate it, and most others use it at once.
    template <class W>
    static W* child(QWidget* parent, const QString& name) {
        return parent->findChild<W*>(name);
    }

private slots:
    void initTestCase() {
        QVERIFY(_root.isValid());
        // Comes before the first make(), which init() calls once this slot is done.
        _pc.useFolders();
        // A scan of 400 ms ends well within the five seconds QTRY_ waits by default, and so does a
        // single ping or request that nobody answers, at 1500 ms.
        _timers = std::make_unique<test::InstalledSeam<Timers>>(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::lanScan, 400ms},
                              {Interval::lanPingTimeout, 1500ms},
                              {Interval::lanRequestTimeout, 1500ms},
                          }));
    }
    void init() {
        // A free loopback port for the scans (a datagram sent to a shared
        // port reaches one of its sockets only, so none is kept open).
        {
            // The inner block matters: the probe closes its socket at the closing brace, so the
            // port is free again when the services are made with it.
            QUdpSocket probe;
            // Port 0 asks the system for any free port; localPort() then tells which one it gave.
            QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
            _scanPort = probe.localPort();
        }
        QVERIFY(_pc.make(scanPort()));
    }
    // Qt Test calls this after a failed test too, so a failure does not leave its client running
    // into the next test.
    void cleanup() { QVERIFY(_pc.drop()); }
    void cleanupTestCase() { _timers.reset(); }

    // Values are streamed in the order of the columns and fetched by column name, so a new column
    // needs a value at the same place in every row. The rows around 120 seconds pin the point
    // where a sync counts as delayed.
    void badgeTable_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("secondsAgo");  // -1: nothing stored yet
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("tooltip");
        // Written as alpha, red, green, blue. The comparison is with rgba(), so the full alpha FF
        // has to match as well.
        const QRgb green = 0xFF107C10, orange = 0xFFF7630C, red = 0xFFE81123;
        // On a Doctor PC the badge is hidden even though the status is "connected". The empty
        // label, colour and tooltip are placeholders that badgeTable() does not compare.
        QTest::newRow("doctor PC") << "server" << "connected" << 10 << false << "" << QRgb(0) << "";
        QTest::newRow("waiting") << "client" << "connected" << -1 << true << "LAN" << green
                                 << "Connected\nWaiting for sync...";
        // 119 seconds before 10:00:00 is 09:58:01, shown as 09:58 and still green. One second
        // more, in the next row, turns the badge orange.
        QTest::newRow("fresh") << "client" << "connected" << 119 << true << "LAN" << green
                               << "Connected\nLast synced: 09:58";
        QTest::newRow("two minutes") << "client" << "connected" << 120 << true << "LAN" << orange
                                     << "Connected\nSync delayed (2m ago)";
        // 200 seconds are 3 minutes 20 seconds; the text drops the remainder and says 3m.
        QTest::newRow("three minutes") << "client" << "connected" << 200 << true << "LAN" << orange
                                       << "Connected\nSync delayed (3m ago)";
        // A sync only 10 seconds old does not help here: any status but "connected" in this table
        // reads as Offline, whatever the last sync.
        QTest::newRow("searching") << "client" << "searching" << 10 << true << "Offline" << red
                                   << "Disconnected\nCheck your network connection";
        QTest::newRow("failed") << "client" << "failed" << -1 << true << "Offline" << red
                                << "Disconnected\nCheck your network connection";
    }
    void badgeTable() {
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(int, secondsAgo);
        QFETCH(bool, shown);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        QFETCH(QString, tooltip);
        // A fixed "now" is handed to lookFor(), so neither the ages nor the printed time depend on
        // the clock of the machine.
        const QDateTime now(QDate(2026, 3, 2), QTime(10, 0, 0));
        std::optional<QDateTime> last;
        // A negative age leaves the optional empty, which is how lookFor() is told that no sync
        // has been stored.
        if (secondsAgo >= 0) last = now.addSecs(-secondsAgo);
        const auto look = LanStatusIndicator::lookFor(mode, status, last, now);
        QCOMPARE(look.shown, shown);
        // For a hidden badge the remaining columns carry no expectation.
        if (!shown) return;
        QCOMPARE(look.label, label);
        QCOMPARE(look.color.rgba(), color);
        QCOMPARE(look.tooltip, tooltip);
    }

    void badgeFollowsTheSettings() {
        LanStatusIndicator badge(*_pc.client, *_pc.settings);
        // The settings start in server mode, where the badge has nothing to show.
        QVERIFY(badge.isHidden());
        // The two fields are plain assignments that notify nobody; notifyAndPersist() then
        // announces both together, so the badge does not see client mode with the old status. The
        // setter used further down needs no such call.
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanDiscoveryStatus = QStringLiteral("failed");
        _pc.settings->notifyAndPersist();
        QTRY_VERIFY(!badge.isHidden());
        QCOMPARE(child<QLabel>(&badge, "lanStatusLabel")->text(), QStringLiteral("Offline"));
        _pc.settings->setLanDiscoveryStatus(QStringLiteral("connected"));
        QTRY_COMPARE(child<QLabel>(&badge, "lanStatusLabel")->text(), QStringLiteral("LAN"));
        // Connected, but no sync time is stored in these settings, so the tooltip takes the
        // waiting form rather than a time.
        QCOMPARE(badge.toolTip(), QStringLiteral("Connected\nWaiting for sync..."));
    }

    void badgePressedOffersWhatTheStateNeeds() {
        const QDateTime now(QDate(2026, 3, 2), QTime(10, 0, 0));
        for (const char* status : {"connected", "failed"}) {
            // The last argument says that the log-in was refused. It outweighs both statuses, so
            // even "connected" with a sync of this very moment gives the red "Log in again".
            const auto look = LanStatusIndicator::lookFor("client", status, now, now, true);
            QCOMPARE(look.label, QStringLiteral("Log in again"));
            QCOMPARE(look.color.rgba(), QRgb(0xFFE81123));
            QCOMPARE(look.tooltip, QStringLiteral("The doctor PC no longer accepts this log-in\nClick to log in again"));
        }
        // The mode is weighed before the refusal: a Doctor PC shows no badge even with the flag
        // set.
        QVERIFY(!LanStatusIndicator::lookFor("server", "failed", now, now, true).shown);

        // The client is fully started before the settings change, since it is the client that has
        // to react to them and write the status back.
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        QWidget window;
        auto* badge = new LanStatusIndicator(*_pc.client, *_pc.settings, &window);
        window.show();
        // Offline: pressed, it tries to reach the Doctor PC again.
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanAutoDiscoveryEnabled = false;
        // Nothing is expected to listen on port 1 of loopback, so the attempt fails. With
        // discovery off there is no other way to a Doctor PC.
        _pc.settings->lanManualHost = QStringLiteral("127.0.0.1:1");
        _pc.settings->notifyAndPersist();
        // Waits for the first failure, so that the press below meets a badge that is really
        // offline.
        QTRY_COMPARE(_pc.settings->lanDiscoveryStatus, QStringLiteral("failed"));
        QTest::mouseClick(badge, Qt::LeftButton);
        // Checked without waiting: the press must reach the client's retry before mouseClick()
        // returns.
        QVERIFY(_pc.client->diagnosticLog().join('\n').contains(QStringLiteral("Manual discovery retry requested")));
        // Being offline alone does not open the log-in.
        QVERIFY(!badge->logInDialog());

        // The Doctor PC refuses this computer's log-in: the badge says so
        // and, pressed, opens the log-in filled in with the last one.
        test::FakeDoctorPc doctorPc;
        // Set before listen(), so that even the client's first request is refused.
        doctorPc.refuseLogIns = true;
        QVERIFY(doctorPc.listen());
        // The name the log-in dialog must come up with, as the last one used on this computer.
        _pc.login->username = QStringLiteral("rita");
        // The setter notifies by itself, which sends the client to the new address without a retry
        // being asked for.
        _pc.settings->setLanManualHost(doctorPc.address());
        // Waits for the client to learn of the refusal first, then for the badge to show it; the
        // press does something else in the offline state.
        QTRY_VERIFY(_pc.client->needsLogIn());
        QTRY_COMPARE(child<QLabel>(badge, "lanStatusLabel")->text(), QStringLiteral("Log in again"));
        QTest::mouseClick(badge, Qt::LeftButton);
        // The dialog exists as soon as the click returns, so the badge opens it without blocking
        // in a loop of its own. A blocking dialog would hold the test at the click.
        QVERIFY(badge->logInDialog());
        QCOMPARE(child<QLineEdit>(badge->logInDialog(), "receptionistHostField")->text(), doctorPc.address());
        QCOMPARE(child<QLineEdit>(badge->logInDialog(), "receptionistUsernameField")->text(), QStringLiteral("rita"));
        badge->logInDialog()->reject();
    }

    // Another Doctor PC answers while this one does not (the Doctor PC came
    // back at a new address): the badge offers the log-in there.
    void badgeOffersTheLogInAtANewAddress() {
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        test::FakeDoctorPc movedTo;
        QVERIFY(movedTo.listen());
        QWidget window;
        auto* badge = new LanStatusIndicator(*_pc.client, *_pc.settings, &window);
        window.show();
        _pc.login->username = QStringLiteral("rita");
        _pc.settings->lanMode = QStringLiteral("client");
        // Discovery is on and the manual address is dead, so the only Doctor PC to be heard of is
        // the one announced by the beacon.
        _pc.settings->lanAutoDiscoveryEnabled = true;
        _pc.settings->lanManualHost = QStringLiteral("127.0.0.1:1");
        _pc.settings->notifyAndPersist();
        // A datagram sent before the client has bound its listener would be lost for good, as this
        // test sends just one.
        QTRY_VERIFY(_pc.client->beaconListenerPort() != 0);
        sendBeacon(movedTo.address().section(':', 1).toLatin1());
        QTRY_COMPARE(_pc.client->offeredHost(), movedTo.address());
        // The address is offered on the strength of the beacon alone. The client must not have
        // sent the other Doctor PC a single request before the user chooses to log in there.
        QCOMPARE(movedTo.requests, 0);
        QTRY_COMPARE(badge->toolTip(), "Disconnected\nA doctor PC answers at " + movedTo.address() +
                                           ": click to log in there");
        // An offer changes the tooltip and what a press does, not the label: the client is still
        // disconnected.
        QCOMPARE(child<QLabel>(badge, "lanStatusLabel")->text(), QStringLiteral("Offline"));
        QTest::mouseClick(badge, Qt::LeftButton);
        QVERIFY(badge->logInDialog());
        QCOMPARE(child<QLineEdit>(badge->logInDialog(), "receptionistHostField")->text(), movedTo.address());
        QCOMPARE(child<QLineEdit>(badge->logInDialog(), "receptionistUsernameField")->text(), QStringLiteral("rita"));
        badge->logInDialog()->reject();
    }

    // What each answer of the Doctor PC to a forward does to the outbox,
    // the kept list of refused edits and the badge, at once and after the
    // next adoption of the Doctor PC.
    void forwardOutcomes_data() {
        // The fake Doctor PC uses these up one post at a time and answers 200 from then on. The
        // "After" columns hold after the first answer, the "End" columns after the retry, and
        // "accepted" counts the posts it took in.
        QTest::addColumn<QList<int>>("answers");  // the statuses before a 200; 0: no answer
        QTest::addColumn<int>("outboxAfter");
        QTest::addColumn<int>("refusedAfter");
        QTest::addColumn<QString>("badgeAfter");
        QTest::addColumn<int>("outboxEnd");
        QTest::addColumn<int>("refusedEnd");
        QTest::addColumn<QString>("badgeEnd");
        QTest::addColumn<int>("accepted");
        const QString lan = QStringLiteral("LAN"), logIn = QStringLiteral("Log in again"),
                      one = QStringLiteral("1 edits not accepted");
        QTest::newRow("200") << QList<int>{} << 0 << 0 << lan << 0 << 0 << lan << 1;
        // These statuses are final: the edit moves from the outbox to the refused list. The list
        // of answers is used up by then, so a second post would have been accepted; 0 accepted
        // shows that none was made.
        for (int refusal : {400, 403, 404, 413})
            QTest::addRow("%d", refusal) << QList<int>{refusal} << 0 << 1 << one << 0 << 1 << one << 0;
        // A refused log-in says nothing about the edit, so it stays in the outbox and off the
        // refused list, also after the retry, until somebody logs in again.
        QTest::newRow("401") << QList<int>{401} << 1 << 0 << logIn << 1 << 0 << logIn << 0;
        // A passing refusal: the edit waits in the outbox and the next post gets the 200.
        QTest::newRow("429") << QList<int>{429} << 1 << 0 << lan << 0 << 0 << lan << 1;
        QTest::newRow("500 once") << QList<int>{500} << 1 << 0 << lan << 0 << 0 << lan << 1;
        // Repeated server errors are not retried for ever. After the sixth 500 the edit counts as
        // refused; a seventh post would have met a 200 and made "accepted" 1.
        QTest::newRow("500 six times") << QList<int>(6, 500) << 1 << 0 << lan << 0 << 1 << one << 0;
        QTest::newRow("503") << QList<int>{503} << 1 << 0 << lan << 0 << 0 << lan << 1;
        // Three posts without an answer leave the edit in the outbox, and the fourth delivers it.
        QTest::newRow("no answer") << QList<int>{0, 0, 0} << 1 << 0 << lan << 0 << 0 << lan << 1;
    }
    void forwardOutcomes() {
        QFETCH(QList<int>, answers);
        QFETCH(int, outboxAfter);
        QFETCH(int, refusedAfter);
        QFETCH(QString, badgeAfter);
        QFETCH(int, outboxEnd);
        QFETCH(int, refusedEnd);
        QFETCH(QString, badgeEnd);
        QFETCH(int, accepted);
        // The Doctor PC stays adopted; a new attempt comes after a short wait.
        test::InstalledSeam<Timers> timers(timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                                                             {Interval::lanHeartbeat, 600000ms},
                                                             {Interval::lanPingTimeout, 1500ms},
                                                             {Interval::lanRequestTimeout, 1500ms},
                                                             {Interval::lanReconnect, 400ms},
                                                             {Interval::lanReconnectLongest, 400ms},
                                                         }));
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        test::FakeDoctorPc doctorPc;
        // In place before listen() and before the client connects, so the first forward meets the
        // first answer of the row.
        doctorPc.postStatuses = answers;
        QVERIFY(doctorPc.listen());
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanAutoDiscoveryEnabled = false;
        _pc.settings->lanManualHost = doctorPc.address();
        _pc.settings->notifyAndPersist();
        // The edit is made only once the Doctor PC is adopted, so that it is forwarded straight
        // away and the "After" columns describe one attempt.
        QTRY_VERIFY(_pc.client->isConnected());
        LanStatusIndicator badge(*_pc.client, *_pc.settings);
        // Searches the whole log, old lines included, so a line that may appear twice needs the
        // log cleared first.
        const auto logged = [this](const QString& text) {
            return _pc.client->diagnosticLog().join('\n').contains(text);
        };

        // A failed forward may surface as an error of this call. It is swallowed because the test
        // judges the outcome by the outbox and the refused list.
        _pc.client->upsertPatientBasic(lan::Json::parse(R"({"id":"f1","title":"Forwarded","birth":1990})"))
            .catchError([](std::exception_ptr) {});
        // With no bad answer the empty outbox marks the end of the forward. In the other rows the
        // edit may stay queued, so the log line about it is the sign that the first answer has
        // been dealt with.
        QTRY_VERIFY(answers.isEmpty() ? _pc.client->outboxSize() == 0 : logged("Forward of patient f1"));
        // Redraws the badge now, so its label belongs to the same moment as the two counts.
        badge.refresh();
        QCOMPARE(_pc.client->outboxSize(), outboxAfter);
        QCOMPARE(int(_pc.client->refusedEdits().size()), refusedAfter);
        QCOMPARE(badge.look().label, badgeAfter);

        // The first connection may have logged the same "reachable" line. Clearing the log makes
        // the wait below answer to this retry alone.
        _pc.client->clearDiagnostics();
        _pc.client->retryDiscovery();
        QTRY_VERIFY(logged("Manual host reachable at "));
        // The row with six errors needs several posts with a pause between them, which may take
        // longer than the default five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(_pc.client->outboxSize(), outboxEnd, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(int(_pc.client->refusedEdits().size()), refusedEnd, 30000);
        // Work still queued, such as a post or a notification, gets its turn before the badge and
        // the number of accepted posts are read.
        QVERIFY(test::runQueued());
        badge.refresh();
        QCOMPARE(badge.look().label, badgeEnd);
        QCOMPARE(int(doctorPc.posted.size()), accepted);
        // The wait above has seen the list reach this size, so front() has an element. The reason
        // kept is the Doctor PC's own text.
        if (refusedEnd) QCOMPARE(_pc.client->refusedEdits().front().reason, doctorPc.refusalReason);
    }

    // A refused edit stays listed, with its record, time and the Doctor
    // PC's reason, also after a restart, until it is dismissed.
    void refusedEditsAreListedUntilDismissed() {
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        test::FakeDoctorPc doctorPc;
        doctorPc.postStatuses = {400};
        doctorPc.refusalReason = QStringLiteral("The patient of the appointment does not exist");
        QVERIFY(doctorPc.listen());
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanAutoDiscoveryEnabled = false;
        _pc.settings->lanManualHost = doctorPc.address();
        _pc.settings->notifyAndPersist();
        QTRY_VERIFY(_pc.client->isConnected());
        // Built from local time and sent as milliseconds since 1970; the card has to turn it back
        // into the same local 2026-05-04 09:30.
        const qint64 date = QDateTime(QDate(2026, 5, 4), QTime(9, 30)).toMSecsSinceEpoch();
        lan::Json visit = lan::Json::parse(R"({"id":"ap1","patient_id":"gone1"})");
        visit["date"] = date;
        _pc.client->upsertAppointmentBasic(visit).catchError([](std::exception_ptr) {});
        QTRY_COMPARE(_pc.client->refusedEdits().size(), size_t(1));

        // Plays a restart: the services are closed and made again on the same folders, so the
        // refused edit can only come from what was stored. _pc.client is a new object from here on
        // and has to be initialized before its list is read.
        QVERIFY(_pc.quit());
        QVERIFY(_pc.make(scanPort()));
        QVERIFY(test::waitSettled(_pc.client->initialize()));
        QCOMPARE(_pc.client->refusedEdits().size(), size_t(1));
        ReceptDiagnosticsCard card(*_pc.client, *_pc.settings);
        auto* text = child<QLabel>(&card, "refusedEditText");
        QVERIFY(text);
        // The line has three parts joined by " – ": the record with its own date and id, the time
        // of the refusal, and the reason. Only the date of the middle part is checked, since the
        // exact time is not known here.
        QVERIFY2(text->text().startsWith(QStringLiteral("appointment 2026-05-04 09:30 (ap1) – ")), qPrintable(text->text()));
        QVERIFY(text->text().endsWith(QStringLiteral(" – The patient of the appointment does not exist")));
        QVERIFY(text->text().contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        child<QPushButton>(&card, "dismissRefusedEdit")->click();
        // Dismissing empties the client's list at once, while the card removes the label later,
        // hence the wait on the next line.
        QCOMPARE(_pc.client->refusedEdits().size(), size_t(0));
        QTRY_VERIFY(!child<QLabel>(&card, "refusedEditText"));
        // The client's log has its newest entry last, unlike the list on the diagnostics card.
        QVERIFY(_pc.client->diagnosticLog().last().endsWith(QStringLiteral("Dismissed the refused edit of appointment 2026-05-04 09:30 (ap1)")));
    }

    void lanModeCardServerView() {
        LanModeSettings card(*_pc.settings);
        auto* views = card.findChild<QWidget*>("lanServerView");
        // The card is never shown, so isVisible() would be false for all its parts. isVisibleTo()
        // asks whether the view would appear if the card did.
        QVERIFY(views->isVisibleTo(&card));
        auto* bar = child<InfoBar>(&card, "lanServerStatus");
        QCOMPARE(bar->title(), QStringLiteral("Server Active"));
        QCOMPARE(bar->severity(), InfoBar::Severity::success);
        // The click writes the setting before it returns; the status bar follows when the change
        // has been announced.
        child<ToggleSwitch>(&card, "lanServerSwitch")->click();
        QVERIFY(!_pc.settings->lanServerEnabled);
        QTRY_COMPARE(bar->title(), QStringLiteral("Server Disabled"));
        QCOMPARE(bar->severity(), InfoBar::Severity::warning);
    }

    void lanModeCardClientView_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("severity");
        QTest::newRow("searching") << "searching" << "Searching for doctor PC..." << int(InfoBar::Severity::info);
        QTest::newRow("connected") << "connected" << "Connected successfully." << int(InfoBar::Severity::success);
        QTest::newRow("failed") << "failed" << "Connection failed. Check network or try manual IP."
                                << int(InfoBar::Severity::error);
        QTest::newRow("idle") << "idle" << "Idle." << int(InfoBar::Severity::warning);
    }
    void lanModeCardClientView() {
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(int, severity);
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanDiscoveryStatus = status;
        _pc.settings->notifyAndPersist();
        // Built after the settings are in place, so each row checks the card's first drawing, not
        // its reaction to a change.
        LanModeSettings card(*_pc.settings);
        QVERIFY(card.findChild<QWidget*>("lanClientView")->isVisibleTo(&card));
        auto* bar = child<InfoBar>(&card, "lanDiscoveryStatus");
        QCOMPARE(bar->title(), QStringLiteral("Status"));
        QCOMPARE(bar->message(), message);
        QCOMPARE(int(bar->severity()), severity);
    }

    void manualAddressKeepsDiscoveryUntilSubmitted() {
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->notifyAndPersist();
        LanModeSettings card(*_pc.settings);
        auto* field = child<QLineEdit>(&card, "lanManualHostField");
        QCOMPARE(field->placeholderText(), QStringLiteral("192.168.1.X:4545"));
        field->setFocus();
        // Real key presses rather than setText(), because each one has to write the setting while
        // the user is still typing.
        QTest::keyClicks(field, "192.168.1.20:4545");
        QCOMPARE(_pc.settings->lanManualHost, QStringLiteral("192.168.1.20:4545"));
        // A half-typed address must not stop the search for a Doctor PC; only Return does.
        QVERIFY(_pc.settings->lanAutoDiscoveryEnabled);
        // Lets the redraws caused by the keystrokes happen; without it the two checks below would
        // pass before anything could disturb the field.
        QVERIFY(test::runQueued());
        // Each keystroke's settings change redraws the card in place: the
        // typed text and the caret stay.
        QCOMPARE(field->text(), QStringLiteral("192.168.1.20:4545"));
        // The end of the text: 12 characters of address and 5 of ":4545".
        QCOMPARE(field->cursorPosition(), 17);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!_pc.settings->lanAutoDiscoveryEnabled);
        QTRY_VERIFY(!child<ToggleSwitch>(&card, "lanDiscoverySwitch")->isChecked());
    }

    void diagnosticsCardOnADoctorPc() {
        ReceptDiagnosticsCard card(*_pc.client, *_pc.settings);
        QCOMPARE(child<InfoBar>(&card, "connectionStatusBar")->message(),
                 QStringLiteral("Idle – receptionist mode disabled."));
        QVERIFY(!child<QPushButton>(&card, "retryDiscoveryButton")->isEnabled());
        QVERIFY(!child<QPushButton>(&card, "syncNowButton")->isEnabled());
        QVERIFY(child<QPushButton>(&card, "clearLogButton")->isEnabled());
        QCOMPARE(child<QLabel>(&card, "lastSyncLine")->text(), QStringLiteral("No sync has completed yet."));

        // Called on the client directly, since the card's own two buttons are disabled in server
        // mode. The client turns down both calls and logs why.
        _pc.client->retryDiscovery();
        _pc.client->syncNow();
        auto* log = child<QListWidget>(&card, "diagnosticsLog");
        QTRY_COMPARE(log->count(), 2);
        // The card lists the newest entry first: the sync came second and stands at the top.
        QVERIFY(log->item(0)->text().endsWith(QStringLiteral("Sync skipped (manual-request) – device not in client mode")));
        QVERIFY(log->item(1)->text().endsWith(QStringLiteral("Discovery retry ignored – device not in client mode")));
        child<QPushButton>(&card, "clearLogButton")->click();
        QCOMPARE(log->count(), 0);
        // Shows that the card still follows the log after it has been cleared.
        _pc.client->retryDiscovery();
        QTRY_COMPARE(log->count(), 1);
    }

    // Retry is offered in every state but "idle"; a manual sync needs a live connection. All rows
    // run in client mode, so it is the status alone that disables the buttons in the last one.
    void diagnosticsCardStatusTable_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<bool>("sync");
        QTest::newRow("connected") << "connected" << "Connected to doctor PC" << true << true;
        QTest::newRow("searching") << "searching" << "Searching for doctor PC..." << true << false;
        QTest::newRow("failed") << "failed" << "Failed to connect – check LAN cables and restart both PCs." << true
                                << false;
        QTest::newRow("idle") << "idle" << "Idle – receptionist mode disabled." << false << false;
    }
    void diagnosticsCardStatusTable() {
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(bool, retry);
        QFETCH(bool, sync);
        _pc.settings->lanMode = QStringLiteral("client");
        _pc.settings->lanDiscoveryStatus = status;
        _pc.settings->notifyAndPersist();
        ReceptDiagnosticsCard card(*_pc.client, *_pc.settings);
        QCOMPARE(child<InfoBar>(&card, "connectionStatusBar")->message(), message);
        QCOMPARE(child<QPushButton>(&card, "retryDiscoveryButton")->isEnabled(), retry);
        QCOMPARE(child<QPushButton>(&card, "syncNowButton")->isEnabled(), sync);
    }

    void receptionistPcWithNobodyLoggedInOffersTheLogIn() {
        ReceptionistLoginScreen screen;
        screen.show();
        // The dialog is made on demand, so there is none until the button is pressed.
        QVERIFY(!screen.dialog());
        child<QPushButton>(&screen, "openReceptionistLogin")->click();
        QVERIFY(screen.dialog());
        QTRY_VERIFY(screen.dialog()->isVisible());
        QCOMPARE(screen.dialog()->objectName(), QStringLiteral("receptionistLoginDialog"));
        screen.dialog()->findChild<QPushButton*>(QStringLiteral("receptionistCancel"))->click();
        // The pointer becomes null a little after the click, when the closed dialog is really
        // gone.
        QTRY_VERIFY(!screen.dialog());
    }

    void dialogScanFillsTheAddressOnce() {
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto* dialog = new ReceptionistLoginDialog(*_pc.client, &window);
        dialog->open();
        // The scan must be listening before the first beacon is sent, and the beacons below have
        // to arrive within its 400 ms.
        QVERIFY(dialog->isScanning());
        QVERIFY(!child<QLabel>(dialog, "searchingLabel")->isHidden());
        sendBeacon("4545");
        QTRY_COMPARE(child<QLineEdit>(dialog, "receptionistHostField")->text(), QStringLiteral("127.0.0.1:4545"));
        // A Doctor PC repeats its beacon, so the same address again must not make a second entry.
        // The third beacon carries its port as a string and must count like a number.
        sendBeacon("4545");
        sendBeacon("\"4600\"");
        QTRY_COMPARE(dialog->foundHosts(),
                     QStringList({QStringLiteral("127.0.0.1:4545"), QStringLiteral("127.0.0.1:4600")}));
        // The first found stays in the field; its chip is the selected one.
        QCOMPARE(child<QLineEdit>(dialog, "receptionistHostField")->text(), QStringLiteral("127.0.0.1:4545"));
        // The chips are drawn after the list of hosts has changed, so the first is waited for
        // before any is used.
        QTRY_VERIFY(child<QToolButton>(dialog, "hostChip_127.0.0.1:4545"));
        QVERIFY(child<QToolButton>(dialog, "hostChip_127.0.0.1:4545")->isChecked());
        QVERIFY(!child<QToolButton>(dialog, "hostChip_127.0.0.1:4600")->isChecked());
        child<QToolButton>(dialog, "hostChip_127.0.0.1:4600")->click();
        QCOMPARE(child<QLineEdit>(dialog, "receptionistHostField")->text(), QStringLiteral("127.0.0.1:4600"));
        QTRY_VERIFY(!dialog->isScanning());
        // The window would delete its child at the end anyway. Deleting the dialog here takes it
        // off the window's list of children, so it is not deleted twice.
        delete dialog;
    }

    void dialogScanThatFindsNothing() {
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto* dialog = new ReceptionistLoginDialog(*_pc.client, &window);
        dialog->open();
        // No beacon is sent, so the scan runs out its 400 ms empty-handed.
        QTRY_VERIFY(!dialog->isScanning());
        QVERIFY(!child<QLabel>(dialog, "nothingFoundLabel")->isHidden());
        QVERIFY(child<QLabel>(dialog, "nothingFoundLabel")->isVisibleTo(dialog));
        // The new search starts, and the two labels change places, before click() returns. The
        // dialog is then deleted with this second scan still running.
        child<QPushButton>(dialog, "retrySearchButton")->click();
        QVERIFY(dialog->isScanning());
        QVERIFY(child<QLabel>(dialog, "searchingLabel")->isVisibleTo(dialog));
        QVERIFY(!child<QLabel>(dialog, "nothingFoundLabel")->isVisibleTo(dialog));
        delete dialog;
    }

    void dialogChecksAndReportsAFailedConnection() {
        // The system completes connections to a listening socket, but nothing here ever reads or
        // replies. The check therefore ends by its time limit, not by a refused connection.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto* dialog = new ReceptionistLoginDialog(*_pc.client, &window);
        dialog->open();
        auto* connectButton = child<QPushButton>(dialog, "receptionistConnect");
        // All three fields are empty: each gets its own mark, and no connection is tried.
        connectButton->click();
        for (const char* field : {"receptionistHostFieldRequired", "receptionistUsernameFieldRequired",
                                  "receptionistPasswordFieldRequired"})
            QVERIFY(child<QLabel>(dialog, field)->isVisibleTo(dialog));
        QVERIFY(!dialog->isBusy());

        // Blanks count as content; a Doctor PC that does not answer keeps
        // the dialog busy until the check gives up.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        child<QLineEdit>(dialog, "receptionistHostField")->setText(host);
        child<QLineEdit>(dialog, "receptionistUsernameField")->setText(QStringLiteral(" "));
        child<QLineEdit>(dialog, "receptionistPasswordField")->setText(QStringLiteral("pw"));
        connectButton->click();
        // Cancel is locked together with Connect, so the dialog cannot be closed from its button
        // or started twice while the check runs.
        QVERIFY(dialog->isBusy());
        QVERIFY(!connectButton->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "receptionistCancel")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 10000);
        QCOMPARE(dialog->errorText(), "Could not reach Host PC at " + host + ". Please check the IP address and try again.");
        auto* bar = child<InfoBar>(dialog, "receptionistLoginError");
        QVERIFY(bar->isVisibleTo(dialog));
        QCOMPARE(bar->title(), QStringLiteral("Connection Failed"));
        QVERIFY(connectButton->isEnabled());
        // A failed log-in leaves this computer in the mode it had; it must not become a
        // receptionist PC without a Doctor PC.
        QCOMPARE(_pc.settings->lanMode, QStringLiteral("server"));
        QVERIFY(dialog->isVisible());
        delete dialog;
    }
};

// Supplies the program's main() for this class. As the class is declared in a .cpp file, its
// generated moc code has to be included below it.
KALVO_UI_TEST_MAIN(TestLanScreens)
#include "test_lan_screens.moc"
