// Quitting through the tray's Exit, or by SIGTERM or SIGINT, with writes
// still queued on the database worker: the event loop ends, and every
// write is in the database file afterwards. Quitting while a backup is under
// way waits for its end with the event loop running.
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <unistd.h>

#include "app/startup/clean_quit.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "app/startup/system_tray_service.h"
#include "core/box/box_store.h"
#include "core/database/database_helper.h"
#include "database/raw_sqlite.h"
#include "program_window.h"
#include "services/backups/local_backup_service.h"
#include "services/photos/local_file_storage.h"
#include "support/installed_seam.h"
#include "support/nothing_to_start.h"
#include "support/numbered_id.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

class TestCleanQuit : public QObject {
    Q_OBJECT

private slots:
    // The quit is held back until the backup has ended whole, so the backup
    // is done before the application says it is about to quit. First, so
    // that its own aboutToQuit slot runs before the database drain.
    void quitDuringABackupWaitsForItsEnd() {
        QTemporaryDir home;
        test::setAppSupportDir(home.path());
        test::setDocumentsDir(home.path());
        localFileStorage().reset();
        // The backup copies the clinic's database, so there is one.
        QVERIFY(test::waitSettled(db::DatabaseHelper::database()));
        Pending<std::optional<BackupInfo>> made;
        bool endedBeforeQuitting = false;
        const QMetaObject::Connection seen = connect(qApp, &QCoreApplication::aboutToQuit, this,
                                                     [&] { endedBeforeQuitting = made.isSettled(); });
        CleanQuit::install(*QCoreApplication::instance());

        QTimer::singleShot(0, qApp, [&] {
            made = localBackup().createBackup(QStringLiteral("at_quit"));
            QCoreApplication::quit();
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        disconnect(seen);

        QVERIFY(endedBeforeQuitting);
        QVERIFY(made.isSettled() && made.value().has_value());
        QVERIFY(QFileInfo(QDir(home.path()).filePath("kalvo_backups/at_quit.kalvobackup")).isFile());
        BoxStore::instance().close(LocalBackupService::kBoxName);
        localFileStorage().reset();
    }

    void quitWritesEveryQueuedStatement_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("tray Exit") << "exit";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGINT") << "SIGINT";
    }
    void quitWritesEveryQueuedStatement() {
        QFETCH(QString, how);
        QTemporaryDir home;
        test::setAppSupportDir(home.path());
        test::setLanMode([] { return QStringLiteral("server"); });
        CleanQuit::install(*QCoreApplication::instance());

        // The window's nudge after the first frame, in a moment.
        test::InstalledSeam<Timers> timers(
            timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                              {Interval::windowNudge, std::chrono::milliseconds(1)},
                              {Interval::windowNudgeBack, std::chrono::milliseconds(1)}}));
        KalvoStartup::Options options = test::programOptions();
        options.services = std::make_shared<test::NothingToStart>();
        options.makeRootView = {};  // an empty page: only the quit is under test
        KalvoStartup startup(options);
        QVERIFY(test::waitSettled(startup.start()));
        QVERIFY(test::waitSettled(startup.afterFirstFrame()));

        auto opened = db::DatabaseHelper::database();
        QVERIFY(test::waitSettled(opened));
        QCOMPARE(test::settledError(opened), QString());
        db::Database database = opened.value();

        constexpr int kWrites = 200;
        QAction* exitAction = startup.tray()->menu()->actions().last();
        QCOMPARE(exitAction->text(), QString("Exit"));
        QTimer::singleShot(0, qApp, [&] {
            // Queued and not waited for, then Exit at once.
            for (int i = 0; i < kWrites; ++i)
                database.insertOrReplace("patients", {{"id", test::numbered("q", i)},
                                                       {"title", "queued"},
                                                       {"birth", 1990},
                                                       {"gender", 0},
                                                       {"created_at", 1},
                                                       {"updated_at", 1}});
            if (how == "exit")
                exitAction->trigger();
            else
                ::kill(::getpid(), how == "SIGTERM" ? SIGTERM : SIGINT);
        });
        // The program's own loop: it ends when the window has gone, or on
        // the signal, just the same.
        QCOMPARE(QCoreApplication::exec(), 0);

        test::RawSqlite raw(QDir(home.path()).filePath("database/kalvo_clinic.db"));
        QCOMPARE(raw.rows("SELECT count(*) FROM patients"), QStringList{QString::number(kWrites)});
    }
};

KALVO_UI_TEST_MAIN(TestCleanQuit)
#include "test_clean_quit.moc"
