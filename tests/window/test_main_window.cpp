// The window half of start-up: the size, options and ready steps in their
// order, the step after the first frame (tray, then the one-pixel nudge),
// and the real window brought up by the whole start-up.
#include <QMenu>
#include <QWidget>

#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "app/startup/main_window_setup.h"
#include "app/startup/system_tray_service.h"
#include "core/database/database_helper.h"
#include "program_window.h"
#include "recording_tray_host.h"
#include "recording_window_manager.h"
#include "support/installed_seam.h"
#include "support/nothing_to_start.h"
#include "support/log_capture.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::RecordingTrayHost;
using test::RecordingWindowManager;

// Checks how the main window is prepared, what happens after its first frame, and how the whole
// start-up joins the two. The earlier tests drive MainWindowSetup against a recording window
// manager and compare its list of calls, so both the calls and their order count. The last two run
// KalvoStartup with a real window, first with a working tray host and then with one that fails.
// Those two wait for start() to settle before afterFirstFrame(), and shorten the nudge timers
// through the timers seam.
class TestMainWindow : public QObject {
    Q_OBJECT

    // The window's nudge after the first frame, in a moment.
    static std::shared_ptr<Timers> shortNudge() {
        // One millisecond for each half of the nudge, so a test that waits for afterFirstFrame()
        // to settle is not held up by the timers.
        return std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
            {Interval::windowNudge, std::chrono::milliseconds(1)}, {Interval::windowNudgeBack, std::chrono::milliseconds(1)}});
    }

private slots:
    void cleanupTestCase() { db::DatabaseHelper::shutdown(); }

    void requestedSize_data() {
        QTest::addColumn<QSize>("present");
        QTest::addColumn<QSize>("requested");
        QTest::newRow("no size yet") << QSize(0, 0) << QSize(1920, 1080);
        QTest::newRow("negative width") << QSize(-1, 600) << QSize(1920, 1080);
        // The width 1280 is positive, so the size is kept with its height of 0. A test with
        // QSize::isEmpty() would give 1920x1080 here and fail this row.
        QTest::newRow("only the width is tested") << QSize(1280, 0) << QSize(1280, 0);
        QTest::newRow("kept") << QSize(1024, 700) << QSize(1024, 700);
    }
    void requestedSize() {
        QFETCH(QSize, present);
        QFETCH(QSize, requested);
        QCOMPARE(MainWindowSetup::requestedSize(present), requested);
    }

    void prepareAppliesTheOptionsInOrderThenTheReadyStep() {
        RecordingWindowManager window;
        window.currentSize = QSize(0, 0);
        // All three states are set so that each call that undoes one shows up in the list.
        window.fullScreen = window.maximized = window.minimized = true;
        MainWindowSetup setup(window);
        QCOMPARE(setup.prepare(), QSize(1920, 1080));
        const QStringList options{"init", "titleBar", "leaveFullScreen", "unmaximize", "restore", "size 1920x1080",
                                  "center", "minimum 800x600", "title Kalvo Clinic Management"};
        // The ready step is not waited for.
        QCOMPARE(window.calls, options);
        const QStringList ready{"leaveFullScreen", "titleBar", "resizable 1", "skipTaskbar 0", "show", "focus"};
        // The ready step needs the event loop, which this macro runs while it retries. The whole
        // list is compared, so a ready call made before the options end also fails.
        QTRY_COMPARE(window.calls, options + ready);
    }

    void aWindowInNoSpecialStateIsOnlySizedAndPlaced() {
        RecordingWindowManager window;
        MainWindowSetup setup(window);
        setup.prepare();
        // With no state set, none of the three undoing calls appears. The comparison follows
        // prepare() directly, before the event loop can add the ready step.
        QCOMPARE(window.calls, QStringList({"init", "titleBar", "size 1280x720", "center", "minimum 800x600",
                                            "title Kalvo Clinic Management"}));
    }

    void afterTheFirstFrameTheTrayComesThenTheNudge_data() {
        QTest::addColumn<bool>("trayThrows");
        QTest::newRow("tray created") << false;
        // Both rows expect the same calls, so a throwing tray must stop neither the nudge nor the
        // final callback.
        QTest::newRow("tray throws") << true;
    }
    void afterTheFirstFrameTheTrayComesThenTheNudge() {
        QFETCH(bool, trayThrows);
        RecordingWindowManager window;
        window.currentSize = QSize(1000, 700);
        MainWindowSetup setup(window);
        bool done = false;
        // These timers go off only when the test fires them, which lets it look at the list
        // between the two halves of the nudge.
        const auto timers = std::make_shared<test::HeldTimers>();
        test::InstalledSeam<Timers> held(timersSeam(), timers);
        setup.afterFirstFrame(
            [&] {
                window.calls << "tray";
                if (trayThrows) throw KalvoError("no tray");
            },
            [&] { done = true; });
        // The tray callback has already run when afterFirstFrame() returns; no events have been
        // processed yet.
        QCOMPARE(window.calls, QStringList{"tray"});
        // The nudge waits for its interval, and the way back for its own.
        QVERIFY(test::runQueued());
        QCOMPARE(window.calls, QStringList{"tray"});
        QCOMPARE(timers->fire(Interval::windowNudge), 1);
        // The first interval only enlarges the window, from 1000x700 to 1001x701. The end is
        // reported after the second has put the size back.
        QVERIFY(!done);
        QCOMPARE(timers->fire(Interval::windowNudgeBack), 1);
        QVERIFY(done);
        QCOMPARE(window.calls,
                 QStringList({"tray", "leaveFullScreen", "titleBar", "size 1001x701", "size 1000x700"}));
    }

    void startUpOpensTheRealWindowAndTheTrayAfterItsFirstFrame() {
        // Declared before the start-up object, and so destroyed after it: locals go in reverse
        // order.
        test::InstalledSeam<Timers> timers(timersSeam(), shortNudge());
        test::LogCapture log;
        auto tray = std::make_shared<RecordingTrayHost::Log>();
        QStringList selected;
        KalvoStartup::Options options = test::programOptions(tray);
        options.services = std::make_shared<test::NothingToStart>();
        options.selectScreen = [&](const QString& screen) { selected << screen; };
        int rootViews = 0;
        options.makeRootView = [&] {
            ++rootViews;
            auto* view = new QWidget();
            view->setObjectName("rootView");
            // The view is returned without a parent. The findChild() below finds it under the
            // window, whose destruction then deletes it as well.
            return view;
        };
        KalvoStartup startup(options);
        auto started = startup.start();
        QVERIFY(test::waitSettled(started));
        QCOMPARE(test::settledError(started), QString());
        KalvoWindow* window = startup.window();
        QVERIFY(window);
        QCOMPARE(rootViews, 1);
        QCOMPARE(window->windowTitle(), QString("Kalvo Clinic Management"));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QCOMPARE(window->size(), KalvoWindow::kInitialSize);
        QVERIFY(window->findChild<QWidget*>("rootView"));
        QTRY_VERIFY(window->isVisible());
        // The tray is created in the step after the first frame, so its state is checked only once
        // that step has settled.
        QVERIFY(test::waitSettled(startup.afterFirstFrame()));
        QVERIFY(startup.tray() && startup.tray()->isInitialized());
        QVERIFY(log.containsPlain("System tray initialized successfully"));
        // Back to its size after the nudge.
        QCOMPARE(window->size(), KalvoWindow::kInitialSize);

        // The tray's jumps reach the route table's setter.
        for (QAction* a : startup.tray()->menu()->actions())
            if (a->text() == "Calendar") a->trigger();
        // Exactly one entry is expected: a missing "Calendar" action would leave the list empty,
        // and a second jump would lengthen it.
        QCOMPARE(selected, QStringList{"calendar"});
    }

    void withoutATrayTheWindowStillGetsItsNudge() {
        test::InstalledSeam<Timers> timers(timersSeam(), shortNudge());
        test::LogCapture log;
        KalvoStartup::Options options =
            test::programOptions(std::make_shared<RecordingTrayHost::Log>(), QStringLiteral("no tray host"));
        options.services = std::make_shared<test::NothingToStart>();
        options.makeRootView = {};  // an empty page: only the window and its tray are under test
        KalvoStartup startup(options);
        QVERIFY(test::waitSettled(startup.start()));
        QVERIFY(test::waitSettled(startup.afterFirstFrame()));
        // The tray service still exists after the failure and simply reports that it is not
        // initialized.
        QVERIFY(!startup.tray()->isInitialized());
        QVERIFY(log.containsPlain("Failed to initialize system tray: no tray host"));
        QVERIFY(startup.window()->isVisible());
    }
};

KALVO_UI_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
