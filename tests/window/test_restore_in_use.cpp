// A restore on a Doctor PC that is in use. The whole program runs with its
// LAN host on loopback, and a receptionist PC runs in a process of its own
// (this test run as a child: the real LAN client with its outbox, logged in
// to the host over loopback). With the restore held where its archive's
// database has been extracted, the receptionist's save is answered 503 and
// stays in its outbox, the receptionist's read and one of this computer
// wait, a panel save is refused with the restore's sentence and keeps the
// panel and its edits, and the backups card shows the restore running with
// both buttons disabled. Once the restore ends, the reads give the
// restored data, the receptionist's save arrives from its outbox into the
// restored database, and the kept panel saves its edits there.
//
// And what the end of a restore leaves of the open panels: one without
// unsaved edits closes; one with unsaved edits stays with them, its edit
// now over the restored record (the fields it did not edit show the
// restored values), and its save stores the edits in the restored data.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/panels/panel_screen.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/file_dialogs.h"
#include "common_widgets/widget_seams.h"
#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "features/patients/patient_details.h"
#include "features/patients/patients.h"
#include "features/settings/backups_settings.h"
#include "features/wiring/record_openers.h"
#include "program_window.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/session_hooks.h"
#include "services/backups/local_backup_service.h"
#include "services/lan/lan_host_service.h"
#include "services/lan/receptionist_services.h"
#include "support/fake_file_dialogs.h"
#include "support/held_stop_point.h"
#include "support/installed_seam.h"
#include "support/stdin_commands.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;
using namespace std::chrono_literals;

namespace {

// --- the receptionist PC, in the child process --------------------------------

// Every line for the test starts with "=> "; the console's own lines do not.
void say(const QString& line) {
    std::fputs(("=> " + line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Logs in as "desk" to the Doctor PC at 127.0.0.1:<port>, says "ready",
// then takes commands on its standard input, one a line:
//   post <id> <name>  saves that patient here: its forward goes to the outbox;
//                     says "accepted", or "failed <why>" at its first failure
//   outbox            says "outbox <forwards not yet accepted>"
//   sync <id>         reads the Doctor PC's patients; says "synced <title of id>"
int runReceptionist(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installLoopbackLanHost();
    installCoreSeams();
    test::InstalledSeam<Timers> timers(
        timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                          {Interval::lanHeartbeat, 600000ms},
                          {Interval::lanFallbackSync, 600000ms},
                          {Interval::lanRequestTimeout, 60000ms},
                          {Interval::lanReconnect, 100ms},
                          {Interval::lanReconnectLongest, 400ms},
                      }));
    sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
    QTemporaryDir root;
    test::ReceptionistServices pc(root);
    pc.useFolders();
    if (!pc.make() || !test::waitSettled(pc.client->initialize())) return 2;
    const auto loggedIn = pc.client->connectAsReceptionist(QStringLiteral("127.0.0.1:") + app.arguments().value(2),
                                                           QStringLiteral("desk"), QStringLiteral("desk123"));
    if (!test::waitSettled(loggedIn, 30000) || loggedIn.hasError()) {
        say("error " + (loggedIn.isSettled() ? errorText(loggedIn.error()) : QStringLiteral("no log-in")));
        return 3;
    }
    // Ready once the synchronisation the log-in started has ended: a read
    // of its own would hold the host's later requests behind it.
    const bool synchronised = QTest::qWaitFor([&] {
        return !pc.client->isSyncing() &&
               pc.client->diagnosticLog().filter(QStringLiteral("LAN data sync completed")).size() > 0;
    }, 30000);
    if (!synchronised) return 3;
    say(QStringLiteral("ready"));

    LanClientService& client = *pc.client;
    auto handle = [&](const QString& line) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("post") && words.size() >= 3) {
            const nlohmann::ordered_json patient = {{"id", words[1].toStdString()},
                                                    {"title", words.mid(2).join(' ').toStdString()},
                                                    {"birth", 1990}};
            client.upsertPatientBasic(patient).subscribe(
                [] { say(QStringLiteral("accepted")); },
                [](std::exception_ptr error) { say("failed " + errorText(error)); });
        } else if (words.value(0) == QLatin1String("outbox")) {
            say(QStringLiteral("outbox %1").arg(client.outboxSize()));
        } else if (words.value(0) == QLatin1String("sync") && words.size() == 2) {
            const std::string id = words[1].toStdString();
            client.syncPatientsFromServer()
                .then([] { return db::DatabaseHelper::database(); })
                .then([id](const db::Database& database) {
                    return database.query(QStringLiteral("SELECT title FROM patients WHERE id = ?"), {id});
                })
                .subscribe(
                    [](const db::Rows& rows) {
                        say("synced " + (rows.empty() ? QStringLiteral("<none>")
                                                      : QString::fromStdString(rows.front()["title"].get<std::string>())));
                    },
                    [](std::exception_ptr error) { say("failed " + errorText(error)); });
        } else {
            say("unknown " + line);
        }
    };
    test::StdinCommands commands(handle);
    if (!commands.listen()) return 4;
    app.exec();
    return pc.quit() ? 0 : 5;
}

// --- the Doctor PC, in the test -----------------------------------------------

// One text column of a patient's row; "<none>" when there is no row.
QString patientColumn(const QString& id, const char* column) {
    const db::Rows rows = AccountsFixture::query(QStringLiteral("SELECT * FROM patients WHERE id = ?"), {id.toStdString()});
    if (rows.empty()) return QStringLiteral("<none>");
    const auto& value = rows.front().at(column);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}
QString title(const QString& id) { return patientColumn(id, "title"); }
QString phone(const QString& id) { return patientColumn(id, "phone"); }

// A patient written into the clinic's table and read into the store.
void storePatient(const QString& id, const QString& name, const QString& phoneNumber = QString()) {
    db::Row row = {{"id", id.toStdString()}, {"title", name.toStdString()}, {"birth", 1990}, {"gender", 0},
                   {"phone", phoneNumber.toStdString()}, {"created_at", 1}, {"updated_at", 1}};
    QVERIFY(test::waitSettled(AccountsFixture::database().insertOrReplace(QStringLiteral("patients"), row)));
    QVERIFY(test::waitSettled(patients().takeStoredRows({id})));
    QVERIFY(patients().has(id));
}

// The window's view of the front panel, once shown.
PanelScreen* frontPanelScreen(QWidget* window) {
    PanelScreen* shown = nullptr;
    (void)QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shown = nullptr;
        for (PanelScreen* screen : window->findChildren<PanelScreen*>())
            if (screen->isVisible() && screen->panel() == routes().frontPanel()) shown = screen;
        return shown != nullptr;
    });
    return shown;
}

// Opens the patient's panel and types `name` over the name; gives its view.
PanelScreen* editName(QWidget* window, const QString& id, const QString& name) {
    openPatient(patients().get(id));
    PanelScreen* screen = frontPanelScreen(window);
    if (!screen) return nullptr;
    QLineEdit* field = screen->findChild<PatientDetails*>()->nameField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    screen->checkForChanges();
    return screen;
}

QStringList dialogTexts(ContentDialog* dialog) {
    QStringList texts;
    if (dialog)
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Save pressed in the panel's view while a restore runs: refused with the
// restore's sentence, the dialog closed again.
void saveIsRefused(PanelScreen* screen) {
    screen->save();
    QTRY_VERIFY(screen->openDialog() && screen->openDialog()->isVisible());
    QVERIFY2(dialogTexts(screen->openDialog()).contains("A restore is in progress. Save again when it has finished."),
             qPrintable(dialogTexts(screen->openDialog()).join(" | ")));
    screen->openDialog()->closeWith(QDialog::Rejected);
    QVERIFY(test::runQueued());
}

}  // namespace

class TestRestoreInUse : public QObject {
    Q_OBJECT

    AccountsFixture _clinic;
    std::unique_ptr<KalvoStartup> _startup;
    KalvoApp* _root = nullptr;
    std::shared_ptr<test::FakeFileDialogs> _files = std::make_shared<test::FakeFileDialogs>();
    std::optional<test::InstalledSeam<FileDialogs>> _filesSeam;
    QProcess _receptionist;

    QWidget* window() const { return _startup->window(); }

    // The receptionist's next answer, past the lines its console prints.
    QString receptionistLine(int timeoutMs = 30000) {
        QString line;
        const bool answered = QTest::qWaitFor([&] {
            while (_receptionist.canReadLine()) {
                line = QString::fromUtf8(_receptionist.readLine()).trimmed();
                if (line.startsWith("=> ")) return true;
            }
            return false;
        }, timeoutMs);
        return answered ? line.mid(3) : QStringLiteral("<no answer>");
    }
    QString askReceptionist(const QByteArray& command) {
        _receptionist.write(command + '\n');
        return receptionistLine();
    }

    // An archive of the clinic as it is now, made by the program's service.
    QString backupNow() {
        const auto made = localBackup().createBackup(QStringLiteral("before"));
        if (!test::waitSettled(made, 30000) || made.hasError() || !made.value()) return QString();
        return made.value()->filePath;
    }

private slots:
    void initTestCase() {
        AccountsFixture::insertUser("u-owner", "owner", "secret1", "admin");
        AccountsFixture::insertUser("u-desk", "desk", "desk123", "secretary");
        _filesSeam.emplace(fileDialogsSeam(), _files);
        test::startProgramWindow(_startup, _root);
        if (QTest::currentTestFailed()) return;
        window()->resize(1400, 900);
        test::logInThroughWindow(_root, "owner", "secret1");
    }
    void cleanup() {
        routes().panels.set({});
        QVERIFY(test::runQueued());
    }
    void cleanupTestCase() {
        if (_receptionist.state() != QProcess::NotRunning) {
            _receptionist.closeWriteChannel();
            if (!_receptionist.waitForFinished(10000)) _receptionist.kill();
        }
        _startup.reset();
        _filesSeam.reset();
    }

    void aRestoreHeldAtItsExtractionLosesNoWriteAndHoldsTheReads() {
        storePatient("p1", "Amina Haddad");
        storePatient("p3", "Omar Before");
        const QString archive = backupNow();
        QVERIFY(!archive.isEmpty());
        storePatient("p3", "Omar After");

        localSettings().lanServerEnabled = true;
        localSettings().notifyAndPersist();
        QTRY_VERIFY_WITH_TIMEOUT(test::program().lanHost() && test::program().lanHost()->isRunning(), 10000);
        LanHostService& host = *test::program().lanHost();
        _receptionist.start(QCoreApplication::applicationFilePath(),
                            {"--receptionist", QString::number(host.serverPort())});
        QVERIFY(_receptionist.waitForStarted(10000));
        QCOMPARE(receptionistLine(), QString("ready"));

        routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
        BackupsSettings* card = nullptr;
        QTRY_VERIFY((card = window()->findChild<BackupsSettings*>()) && card->isVisible());
        auto* create = card->findChild<QPushButton*>("backupsCreateNew");
        auto* restore = card->findChild<QPushButton*>("backupsRestore");
        auto* running = card->findChild<InfoBar*>("backupsRestoreRunning");
        QVERIFY(create && restore && running);
        QVERIFY(!running->isVisible() && create->isEnabled() && restore->isEnabled());

        PanelScreen* screen = editName(window(), "p1", "Amina Edited");
        QVERIFY(screen);
        const std::shared_ptr<Panel> panel = screen->panel();

        // The restore, chosen on the card, stops with the archive's database extracted.
        test::HeldStopPoint extracted("restore-database-extracted");
        _files->openAnswer = archive;
        restore->click();
        QVERIFY(extracted.waitReached());
        QVERIFY(test::runQueued());
        QVERIFY(running->isVisible());
        QVERIFY(!create->isEnabled() && !restore->isEnabled());

        // The receptionist's save: 503, kept in its outbox.
        const QString posted = askReceptionist("post r1 Rania Desk");
        QVERIFY2(posted.startsWith("failed ") && posted.contains("503"), qPrintable(posted));
        QVERIFY(posted.contains("A restore is in progress"));
        QCOMPARE(askReceptionist("outbox"), QString("outbox 1"));

        // The receptionist's read and this computer's wait.
        _receptionist.write("sync p3\n");
        QTRY_VERIFY(host.requestsWaiting() >= 1);
        const auto ownRead = AccountsFixture::database().query(QStringLiteral("SELECT title FROM patients WHERE id = 'p3'"));
        QVERIFY(test::runQueued());
        QVERIFY(!ownRead.isSettled());
        QVERIFY(!_receptionist.canReadLine());

        // The panel's save: refused, the panel and its edits kept.
        saveIsRefused(screen);
        QVERIFY(routes().panels().contains(panel));
        QCOMPARE(panel->model<Patient>()->title(), QString("Amina Edited"));
        QCOMPARE(screen->findChild<PatientDetails*>()->nameField()->text(), QString("Amina Edited"));
        QCOMPARE(patients().find("p1")->title(), QString("Amina Haddad"));

        extracted.release();
        ContentDialog* result = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((result = card->findChild<ContentDialog*>("backupsDialog")) && result->isVisible(), 30000);
        QVERIFY2(dialogTexts(result).contains("Data has been restored. Please restart the application."),
                 qPrintable(dialogTexts(result).join(" | ")));
        result->closeWith(QDialog::Accepted);
        QTRY_VERIFY(!running->isVisible() && create->isEnabled() && restore->isEnabled());

        // The reads give the restored data.
        QCOMPARE(receptionistLine(), QString("synced Omar Before"));
        QVERIFY(test::waitSettled(ownRead) && !ownRead.hasError());
        QCOMPARE(ownRead.value().at(0).at("title"), db::Row("Omar Before"));
        // The receptionist's save arrives from its outbox.
        QTRY_COMPARE_WITH_TIMEOUT(title("r1"), QString("Rania Desk"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(askReceptionist("outbox"), QString("outbox 0"), 10000);
        // The kept panel saves its edits into the restored database.
        QTRY_VERIFY(patients().find("p1") && patients().find("p1")->title() == QString("Amina Haddad"));
        QVERIFY(routes().panels().contains(panel));
        screen = frontPanelScreen(window());
        QVERIFY(screen && screen->panel() == panel);
        screen->checkForChanges();
        screen->save();
        QTRY_VERIFY(!routes().panels().contains(panel));
        QCOMPARE(title("p1"), QString("Amina Edited"));
        QCOMPARE(title("p3"), QString("Omar Before"));
    }

    // Each row: the edited patient as the restore finds it, and what its
    // kept panel holds once the restore has ended.
    void aPanelWithUnsavedEditsOutlivesTheRestore_data() {
        QTest::addColumn<bool>("inBackup");
        QTest::addColumn<QString>("phoneLater");
        QTest::addColumn<QString>("phoneAfter");
        QTest::newRow("unchanged since the backup") << true << QString() << "555 0100";
        QTest::newRow("changed since the backup: the restored phone under the edited name")
            << true << "555 0199" << "555 0100";
        QTest::newRow("made after the backup: stored again with the edits") << false << QString() << "555 0100";
    }
    void aPanelWithUnsavedEditsOutlivesTheRestore() {
        QFETCH(bool, inBackup);
        QFETCH(QString, phoneLater);
        QFETCH(QString, phoneAfter);
        storePatient("k1", "Karim Unedited");
        QVERIFY(test::waitSettled(AccountsFixture::database().execute(QStringLiteral("DELETE FROM patients WHERE id = 'e1'"))));
        QVERIFY(test::waitSettled(patients().takeStoredRows({"e1"})));
        if (inBackup) storePatient("e1", "Elias Before", "555 0100");
        const QString archive = backupNow();
        QVERIFY(!archive.isEmpty());
        if (!inBackup) storePatient("e1", "Elias Before", "555 0100");
        if (!phoneLater.isEmpty()) storePatient("e1", "Elias Before", phoneLater);

        openPatient(patients().get("k1"));
        QVERIFY(frontPanelScreen(window()));
        const std::shared_ptr<Panel> unedited = routes().frontPanel();
        PanelScreen* screen = editName(window(), "e1", "Elias Edited");
        QVERIFY(screen);
        const std::shared_ptr<Panel> edited = screen->panel();

        test::HeldStopPoint extracted("restore-database-extracted");
        const Pending<bool> restored = localBackup().restoreBackup(archive);
        QVERIFY(extracted.waitReached());
        saveIsRefused(screen);
        extracted.release();
        QVERIFY(test::waitSettled(restored, 30000) && restored.value());

        // The panel without edits closed; the edited one is there, with its
        // edits, over the restored record once the store has read it.
        QTRY_VERIFY(!routes().panels().contains(unedited));
        QTRY_COMPARE(patients().has("e1"), inBackup);
        QCOMPARE(routes().panels(), PanelList{edited});
        QTRY_COMPARE(edited->model<Patient>()->phone, phoneAfter);
        QCOMPARE(edited->model<Patient>()->title(), QString("Elias Edited"));
        screen = frontPanelScreen(window());
        QVERIFY(screen);
        QTRY_COMPARE(screen->findChild<PatientDetails*>()->nameField()->text(), QString("Elias Edited"));
        QCOMPARE(screen->findChild<PatientDetails*>()->phoneField()->text(), phoneAfter);

        screen->checkForChanges();
        screen->save();
        QTRY_VERIFY(!routes().panels().contains(edited));
        QCOMPARE(title("e1"), QString("Elias Edited"));
        QCOMPARE(phone("e1"), phoneAfter);
        QCOMPARE(patients().find("e1")->title(), QString("Elias Edited"));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--receptionist") == 0) return runReceptionist(argc, argv);
    DeliveringApplication<QApplication> app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installLoopbackLanHost();
    installCoreSeams();
    installWidgetSeams();
    TestRestoreInUse tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_restore_in_use.moc"
