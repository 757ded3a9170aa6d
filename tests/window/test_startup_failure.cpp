// A start-up that cannot load this computer's settings, here because
// another running copy holds their box: it says why and ends with a
// non-zero status instead of living on without a window.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>

#include "app/startup/kalvo_startup.h"
#include "app/startup/startup_failure.h"
#include "app/startup/startup_services.h"
#include "core/box/box_file_lock.h"
#include "core/box/box_load_error.h"
#include "core/database/database_error.h"
#include "core/box/files_dir.h"
#include "core/database/database_helper.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_folders.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {
// Gives null until the box is really visible, so a caller can poll it. The object name is the only
// handle on a box that start-up creates.
QMessageBox* shownFailureBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "startupFailure" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return nullptr;
}
}  // namespace

class TestStartupFailure : public QObject {
    Q_OBJECT

    QTemporaryDir _home;

private slots:
    // Both folders are moved into the temporary home before any test asks for filesDir(). The lock
    // taken below therefore never touches the settings of the person running the tests.
    void initTestCase() {
        test::setDocumentsDir(_home.filePath("Documents"));
        test::setAppSupportDir(_home.filePath("Support"));
    }
    void cleanupTestCase() { db::DatabaseHelper::shutdown(); }

    void theSentenceForAnError() {
        // The kind of exception decides the sentence. For a locked box the error's own text,
        // "locked", is dropped in favour of a fixed sentence, while a general error such as "disk
        // full" is quoted after "Kalvo could not start: ".
        QCOMPARE(StartupFailure::message(std::make_exception_ptr(BoxLockedError("locked"))),
                 QString("Kalvo is already running on this computer"));
        QCOMPARE(StartupFailure::message(std::make_exception_ptr(KalvoError("disk full"))),
                 QString("Kalvo could not start: disk full"));
        // Another box than this computer's settings: named, nothing offered.
        const auto otherBox = std::make_exception_ptr(BoxLoadError("local_auth", "/h/local_auth.kvbox", "bad"));
        QCOMPARE(StartupFailure::message(otherBox), QString("Kalvo could not start: bad\nFile: /h/local_auth.kvbox"));
        QVERIFY(!StartupFailure::offersDefaultSettings(otherBox));
        // Default settings are offered only when the box that failed to load is settings_local. A
        // lock on a box gets no such offer, because its contents are in use rather than
        // unreadable.
        QVERIFY(StartupFailure::offersDefaultSettings(
            std::make_exception_ptr(BoxLoadError("settings_local", "/h/settings_local.kvbox", "bad"))));
        QVERIFY(!StartupFailure::offersDefaultSettings(std::make_exception_ptr(BoxLockedError("locked"))));
        // The file error wraps the SQLite error, and the message uses both: the path from the
        // outer one, the reason from the inner one. Only a part is compared, as more text may
        // follow the last line break.
        const QString database = StartupFailure::message(std::make_exception_ptr(
            db::DatabaseFileError("/h/kalvo_clinic.db", db::DatabaseError("database is locked", 5, "PRAGMA x"))));
        QVERIFY2(database.contains("The clinic database is locked by another program.\n\nFile: /h/kalvo_clinic.db\n"
                                   "SQLite's reason: database is locked\n"),
                 qPrintable(database));
    }

    void lockedSettingsShowWhyAndExitWithAnError() {
        // A second copy of the program holds the settings box.
        QVERIFY(QDir().mkpath(filesDir()));
        // The lock belongs to this variable and has to stay held until the end of the test. The
        // folder is made first because the lock file lies in it.
        BoxFileLock held = BoxFileLock::acquire(QDir(filesDir()).filePath("settings_local.lock"), "settings_local");

        test::LogCapture log;
        QList<int> exits;
        // Start-up goes no further than this computer's settings.
        KalvoStartup::Options options;
        options.services = std::make_shared<SettingsOnlyStartup>();
        options.exit = [&](int code) { exits << code; };
        bool rootViewBuilt = false;
        // The flag shows that start-up stopped before it asked for any user interface, which a
        // missing window alone would not prove.
        options.makeRootView = [&] {
            rootViewBuilt = true;
            return new QWidget();
        };
        KalvoStartup startup(options);
        auto started = startup.start();
        QVERIFY(test::waitSettled(started));
        QVERIFY(started.hasError());
        QVERIFY(!startup.window());
        QVERIFY(!rootViewBuilt);
        // Exactly one record: the failure must be logged, and not a second time on its way to the
        // message box.
        QCOMPARE(log.plainMessages().filter("Start-up stopped: ").size(), 1);

        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shownFailureBox()) != nullptr);
        QCOMPARE(box->text(), QString("Kalvo is already running on this computer"));
        QVERIFY(exits.isEmpty());  // waits for the user
        // Only closing the box ends the program. The code is 1, so whoever launched it can tell
        // this from a normal end.
        box->button(QMessageBox::Close)->click();
        QCOMPARE(exits, QList<int>{1});
    }
};

KALVO_UI_TEST_MAIN(TestStartupFailure)
#include "test_startup_failure.moc"
