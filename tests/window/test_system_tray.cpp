// The tray icon: created once with its menu, menu actions in their order of
// window requests, clicks, the icon file choice, and a failure that is
// logged and swallowed.
#include <QMenu>
#include <QTemporaryDir>

#include "app/startup/main_window_setup.h"
#include "app/startup/system_tray_service.h"
#include "recording_tray_host.h"
#include "recording_window_manager.h"
#include "support/log_capture.h"
#include "support/ui_test_main.h"

using namespace kalvo;
using test::RecordingTrayHost;
using test::RecordingWindowManager;

class TestSystemTray : public QObject {
    Q_OBJECT

    struct Fixture {
        // The window and the log are declared before the service, so they are built first and
        // destroyed last. The service and its callback refer to the window for as long as they
        // exist.
        RecordingWindowManager window;
        // The tray host is given away to the service, so its calls are read through this log,
        // which both sides share.
        std::shared_ptr<RecordingTrayHost::Log> tray = std::make_shared<RecordingTrayHost::Log>();
        SystemTrayService service;

        // Selecting a screen is written into the same list as the window requests, which makes
        // their relative order visible. The callback holds this fixture's address, so a fixture
        // must not be copied or moved. A text in failWith makes the tray host fail with that
        // message.
        explicit Fixture(QString failWith = QString())
            : service(window, std::make_unique<RecordingTrayHost>(tray, failWith),
                      [this](const QString& screen) { window.calls << "select " + screen; }) {}

        // Finds an entry by its visible label and gives null if there is none. The menu must
        // exist, so initialize() has to have succeeded.
        QAction* action(const QString& text) const {
            for (QAction* a : service.menu()->actions())
                if (a->text() == text) return a;
            return nullptr;
        }
    };

private slots:
    void initializeCreatesTheIconAndMenuOnce() {
        test::LogCapture log;
        Fixture f;
        f.service.initialize();
        QVERIFY(f.service.isInitialized());
        // The window is prepared with its title and minimum size as part of setting up the tray,
        // and the order is fixed.
        QCOMPARE(f.window.calls, QStringList({"init", "title Kalvo Clinic Management", "minimum 800x600"}));
        QCOMPARE(f.tray->calls.size(), 3);
        // Only the beginning is compared, because the rest of this record is not fixed by the
        // test. The menu and the click handler have to come after the icon is created.
        QVERIFY(f.tray->calls.at(0).startsWith("create Kalvo "));
        QCOMPARE(f.tray->calls.mid(1), QStringList({"menu", "handler"}));
        QCOMPARE(f.tray->menu.data(), f.service.menu());
        QVERIFY(log.containsPlain("System tray initialized successfully"));
        // The success line carries its trace record.
        QVERIFY(log.plainMessages().join("\n").contains("STACKTRACE:"));

        QStringList labels;
        // Separators carry no label, so a dash marks their place and the grouping is checked along
        // with the order.
        for (QAction* a : f.service.menu()->actions()) labels << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(labels, QStringList({"Open Kalvo", "Dashboard", "Calendar", "Patients", "-", "Exit"}));
        for (QAction* a : f.service.menu()->actions()) QVERIFY(a->isEnabled());

        // With both lists emptied, the second initialize() has to leave them empty: no second
        // icon, and no repeated window set-up.
        f.window.calls.clear();
        f.tray->calls.clear();
        f.service.initialize();
        QVERIFY(f.window.calls.isEmpty());
        QVERIFY(f.tray->calls.isEmpty());
    }

    // The window is shown, then focused, and only then is the screen selected, so the user ends up
    // looking at it. "Exit" destroys the window without showing it first.
    void menuActions_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Open Kalvo") << "Open Kalvo" << QStringList{"show", "focus"};
        QTest::newRow("Dashboard") << "Dashboard" << QStringList{"show", "focus", "select dashboard"};
        QTest::newRow("Calendar") << "Calendar" << QStringList{"show", "focus", "select calendar"};
        QTest::newRow("Patients") << "Patients" << QStringList{"show", "focus", "select patients"};
        QTest::newRow("Exit") << "Exit" << QStringList{"destroy"};
    }
    void menuActions() {
        QFETCH(QString, label);
        QFETCH(QStringList, calls);
        Fixture f;
        f.service.initialize();
        // Drops the requests made by initialize(), so that what remains comes from the menu entry
        // alone.
        f.window.calls.clear();
        QAction* action = f.action(label);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(f.window.calls, calls);
    }

    void clicksShowTheWindowOrTheMenu() {
        Fixture f;
        f.service.initialize();
        f.window.calls.clear();
        f.tray->calls.clear();
        // The handler that the service registered is called directly, as a desktop would on a real
        // click. A plain click concerns the window only and must not open the menu.
        f.tray->handler(TrayIconHost::Event::click);
        QCOMPARE(f.window.calls, QStringList({"show", "focus"}));
        QVERIFY(f.tray->calls.isEmpty());
        f.window.calls.clear();
        f.tray->handler(TrayIconHost::Event::rightClick);
        QCOMPARE(f.tray->calls, QStringList{"popUp"});
        // An event of another kind is ignored: the tray list still holds the one "popUp" from the
        // right click, and the window list, empty since before that click, stays empty for both
        // events.
        f.tray->handler(TrayIconHost::Event::other);
        QCOMPARE(f.tray->calls, QStringList{"popUp"});
        QVERIFY(f.window.calls.isEmpty());
    }

    void aFailureIsLoggedAndSwallowed() {
        test::LogCapture log;
        // The program must stay usable on a desktop without a tray, so initialize() returns
        // normally. The failure shows in the log, in isInitialized() and in the missing menu.
        Fixture f("No system tray is available on this desktop");
        f.service.initialize();
        QVERIFY(!f.service.isInitialized());
        QVERIFY(!f.service.menu());
        QVERIFY(log.containsPlain("Failed to initialize system tray: No system tray is available on this desktop"));
        QVERIFY(!log.containsPlain("System tray initialized successfully"));
    }

    // The files are added from the lowest rank up. With none, the built-in copy is chosen; with
    // one in the working folder, that one; with both present, the one beside the program wins.
    void theIconFileIsTheFirstThatExists() {
        QTemporaryDir program;
        QTemporaryDir working;
        const QString installed = program.filePath("data/assets/app_icon.png");
        const QString local = working.filePath("assets/app_icon.png");
        // Neither exists: the copy built into the program, which loads.
        QCOMPARE(SystemTrayService::iconFile(program.path(), working.path()), QString(":/assets/app_icon.png"));
        // A wrong resource path would not raise an error but give an empty picture, so the
        // built-in copy is actually drawn.
        QVERIFY(!QIcon(":/assets/app_icon.png").pixmap(32).isNull());
        QVERIFY(QDir().mkpath(working.filePath("assets")));
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // That is enough, since the choice depends on the file's existence and not on its
        // contents. The folder has to be made first, as opening does not create it.
        QVERIFY(QFile(local).open(QIODevice::WriteOnly));
        QCOMPARE(SystemTrayService::iconFile(program.path(), working.path()), local);
        QVERIFY(QDir().mkpath(program.filePath("data/assets")));
        QVERIFY(QFile(installed).open(QIODevice::WriteOnly));
        QCOMPARE(SystemTrayService::iconFile(program.path(), working.path()), installed);
    }
};

KALVO_UI_TEST_MAIN(TestSystemTray)
#include "test_system_tray.moc"
