// The root view's layout rules over window widths: the pane's form and the
// bottom bar, the panel column's width, height and edge, the barrier and
// what a back request does; the mirrored layout of a right-to-left
// language; the logged-out content; a queued change that finds the frame
// being destroyed; the pane's items following the route table.
#include <QApplication>
#include <QScopeGuard>
#include <QFrame>
#include <QLayout>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/shell/app_bar.h"
#include "app/shell/kalvo_app.h"
#include "common_widgets/icons.h"
#include "common_widgets/txt.h"
#include "app/shell/layout_rules.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/screen_registry.h"
#include "app/panels/panel.h"
#include "app/panels/panel_header.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/panels/panel_bottom_controls.h"
#include "app/shell/bottom_nav_bar.h"
#include "common_widgets/theme.h"
#include "core/delivery_queue.h"
#include "core/settings/local_settings.h"
#include "services/localization/localization.h"
#include "shell_fixture.h"
#include "support/fake_panel_store.h"
#include "support/test_folders.h"
#include "support/ui_test_main.h"
#include "utils/paths.h"

using namespace kalvo;

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the one it is named after. The tests share application-wide state reached through routes(),
// localSettings() and launch(). They change that state or the window size, let queued deliveries
// run with test::runQueued(), and only then read geometry and visibility.
class TestRootLayout : public QObject {
    Q_OBJECT

    QTemporaryDir _home;
    // One store serves the whole test object. Neither init() nor cleanup() empties it, so a record
    // put by one test is not removed for the next.
    test::FakeStore _store{QStringLiteral("patients")};

    // Opens a panel for a new record with the given title and runs the queue before returning, so
    // callers can check the layout straight away. QTest::qFail marks the test as failed without
    // leaving the caller, which goes on with the panel it gets.
    std::shared_ptr<Panel> openPanel(const QString& title) {
        test::FakeRecord record;
        record.title = title;
        auto panel = Panel::create(QStringLiteral("patients"), record, _store);
        routes().openPanel(panel);
        // Failed, and handed back all the same: the callers read the panel.
        if (!test::runQueued()) QTest::qFail("deliveries still queued", __FILE__, __LINE__);
        return panel;
    }

    // Window height used with the widths under test. The expected rectangles are built from it, so
    // a minimised header of 56 pixels is expected at y = 700 - 56 = 644.
    static constexpr int kHeight = 700;

private slots:
    // Runs once, before the first test. The two folders are redirected into the temporary
    // directory before localSettings() is first called here; keep that order, so that the settings
    // are not first touched while other folders are in force.
    void initTestCase() {
        test::setDocumentsDir(_home.filePath("Documents"));
        test::setAppSupportDir(_home.filePath("Support"));
        localSettings();
        QVERIFY(test::runQueued());
    }
    // Runs before each test function, and for a data-driven one before each row. A row therefore
    // starts with the admin logged in and the routes reset, even when the row before it logged out
    // or moved to another route.
    void init() {
        test::logInAdmin();
        test::resetRoutes();
    }
    // Runs after each row too, also when the row failed. The layout direction belongs to
    // QApplication and outlives the window, so it is put back by hand along with the locale. The
    // theme is not reset here; the tests that change it restore it themselves.
    void cleanup() {
        test::resetRoutes();
        localSettings().selectedLocale = 0;
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The rows pin down an order of limits. The stored width is held between 360 and 720, and a
    // panel that is not minimised also leaves 60 pixels of the window free: 740 - 60 = 680 for a
    // stored 700. The lower bound beats that gap, as 400 - 60 = 340 is raised to 360, and the
    // window's own width beats the lower bound, as 350 gives 350.
    void panelWidthRule_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<double>("expected");
        QTest::newRow("wide window") << 1200.0 << 480.0 << false << 480.0;
        QTest::newRow("700: room for 640") << 700.0 << 480.0 << false << 480.0;
        QTest::newRow("700 minimised") << 700.0 << 480.0 << true << 480.0;
        // Minimised in a narrow window, the panel does not keep the 60 pixel gap, so it takes the
        // full 450. The next row has the same sizes without the flag and gives 450 - 60 = 390.
        QTest::newRow("450 minimised: full width") << 450.0 << 480.0 << true << 450.0;
        QTest::newRow("450 not minimised: lower bound") << 450.0 << 480.0 << false << 390.0;
        QTest::newRow("400: never below 360") << 400.0 << 480.0 << false << 360.0;
        QTest::newRow("360: full width") << 360.0 << 480.0 << false << 360.0;
        QTest::newRow("350 not minimised") << 350.0 << 480.0 << false << 350.0;
        QTest::newRow("350 minimised") << 350.0 << 480.0 << true << 350.0;
        QTest::newRow("stored 900: upper bound") << 1000.0 << 900.0 << false << 720.0;
        QTest::newRow("stored 200: lower bound") << 1000.0 << 200.0 << false << 360.0;
        QTest::newRow("stored 700 leaves 60") << 740.0 << 700.0 << false << 680.0;
        QTest::newRow("800 minimised is not narrow") << 800.0 << 480.0 << true << 480.0;
    }
    // Checks the calculation alone, without building a window. panelPlacement() checks that the
    // window applies such widths.
    void panelWidthRule() {
        QFETCH(double, width);
        QFETCH(double, stored);
        QFETCH(bool, minimized);
        QFETCH(double, expected);
        QCOMPARE(LayoutRules::calculatePanelWidth(width, stored, minimized), expected);
    }

    // Both sides of each limit are covered: 640 is still minimal and 641 is compact, 1007 is still
    // compact and 1008 is open. The bottom bar goes with the minimal form alone.
    void paneModeByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bottomBar");
        QTest::newRow("500") << 500 << int(PaneMode::minimal) << true;
        QTest::newRow("640") << 640 << int(PaneMode::minimal) << true;
        QTest::newRow("641") << 641 << int(PaneMode::compact) << false;
        QTest::newRow("1007") << 1007 << int(PaneMode::compact) << false;
        QTest::newRow("1008") << 1008 << int(PaneMode::open) << false;
        QTest::newRow("1600") << 1600 << int(PaneMode::open) << false;
    }
    void paneModeByWidth() {
        QFETCH(int, width);
        QFETCH(int, mode);
        QFETCH(bool, bottomBar);
        KalvoApp app;
        app.resize(width, kHeight);
        app.show();
        QVERIFY(test::runQueued());
        QVERIFY(app.navigationPane());
        // The enum is compared as an int because that is the type of the data column.
        QCOMPARE(int(app.navigationPane()->mode()), mode);
        // Despite its name, compactPane() is expected to be true for the minimal form and false
        // for the compact one.
        QCOMPARE(routes().compactPane(), mode == int(PaneMode::minimal));
        QCOMPARE(launch().layoutWidth, double(width));
        // isVisibleTo() asks whether the widget would show if the window did, so it depends on the
        // explicit hiding of the widget and its parents up to the window, not on the window being
        // on screen.
        QCOMPARE(app.bottomBar()->isVisibleTo(&app), bottomBar);
        QCOMPARE(app.navigationPane()->pane()->isVisibleTo(&app), mode != int(PaneMode::minimal));
        // The screen keeps room for the bar below it.
        const QWidget* content = app.navigationPane()->findChild<QWidget*>("navigationContent");
        QCOMPARE(content->layout()->contentsMargins().bottom(), bottomBar ? LayoutRules::kBottomBarRoom : 0);
        if (bottomBar) {
            // The bar spans the window's width and its lowest 60 pixels, so with a height of 700
            // it starts at y = 640.
            QCOMPARE(app.bottomBar()->geometry(), QRect(0, kHeight - 60, width, 60));
            // An open panel takes the bar away.
            openPanel("Ada");
            QVERIFY(!app.bottomBar()->isVisibleTo(&app));
        }
    }

    // The panel stands at the right edge, so its x is the window width less the panel width: 1200
    // - 480 = 720, and 1000 - 720 = 280 once a stored 900 is cut to the upper bound. Only in the
    // narrow windows does the minimised flag shrink it to a 56 pixel strip at the bottom; the 1200
    // and 800 rows with the flag set still expect the full height.
    void panelPlacement_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<bool>("barrier");
        QTest::addColumn<bool>("backMinimizes");
        // The header's minimise control, and whether the panel shows whole
        // (tabs and bottom controls) or only its header.
        QTest::addColumn<bool>("minimiseControl");
        QTest::addColumn<bool>("whole");
        QTest::newRow("1200") << 1200 << 480.0 << false << QRect(720, 0, 480, kHeight) << false << false << false
                              << true;
        QTest::newRow("1200 minimised") << 1200 << 480.0 << true << QRect(720, 0, 480, kHeight) << false << false
                                        << false << true;
        QTest::newRow("700") << 700 << 480.0 << false << QRect(220, 0, 480, kHeight) << true << true << true << true;
        QTest::newRow("700 minimised") << 700 << 480.0 << true << QRect(220, kHeight - 56, 480, 56) << false
                                       << false << true << false;
        QTest::newRow("450 minimised") << 450 << 480.0 << true << QRect(0, kHeight - 56, 450, 56) << false << false
                                       << true << false;
        QTest::newRow("400") << 400 << 480.0 << false << QRect(40, 0, 360, kHeight) << true << true << true << true;
        QTest::newRow("350") << 350 << 480.0 << false << QRect(0, 0, 350, kHeight) << true << true << true << true;
        QTest::newRow("1000 stored 900") << 1000 << 900.0 << false << QRect(280, 0, 720, kHeight) << false << false
                                         << false << true;
        QTest::newRow("800 minimised") << 800 << 480.0 << true << QRect(320, 0, 480, kHeight) << false << false
                                       << false << true;
    }
    // The window is not shown in this test. Visibility is read with isVisibleTo(), which does not
    // need it on screen, and geometry is read after the queue has run.
    void panelPlacement() {
        QFETCH(int, width);
        QFETCH(double, stored);
        QFETCH(bool, minimized);
        QFETCH(QRect, panel);
        QFETCH(bool, barrier);
        QFETCH(bool, backMinimizes);
        QFETCH(bool, minimiseControl);
        QFETCH(bool, whole);
        routes().panelWidth.set(stored);
        KalvoApp app;
        app.resize(width, kHeight);
        QVERIFY(test::runQueued());
        QVERIFY(!app.panelSlot()->isVisibleTo(&app));
        // The current screen and the history are set directly, to give the back request two
        // distinct outcomes: minimising leaves the index at 2, while going back through the
        // history lands on 0.
        routes().currentIndex.set(2);
        routes().history = {0};
        auto opened = openPanel("Ada");
        routes().panelsMinimized.set(minimized);
        QVERIFY(test::runQueued());
        QCOMPARE(app.panelSlot()->geometry(), panel);
        QVERIFY(app.panelSlot()->isVisibleTo(&app));
        QVERIFY(app.panelScreen());
        // The key joins the panel's identifier and its width in whole pixels, so for a 400 pixel
        // window it ends in _360. A change in either part makes a new key.
        QCOMPARE(app.panelKey(), opened->identifier + "_" + QString::number(panel.width()));
        QCOMPARE(app.barrier()->isVisibleTo(&app), barrier);
        // The main screen never shrinks for the panel.
        QCOMPARE(app.mainScreen()->geometry(), QRect(0, 0, width, kHeight));
        PanelScreen* view = app.panelScreen();
        QCOMPARE(view->header()->minimizeButton()->isVisibleTo(view), minimiseControl);
        QCOMPARE(view->tabStrip()->isVisibleTo(view), whole);
        QCOMPARE(view->bottomControls()->isVisibleTo(view), whole);

        // Back minimises first only where a whole panel lies over a narrow window. In a wide
        // window, or with the panel already minimised, the same request goes to the previous
        // screen.
        app.handleBackRequest();
        QVERIFY(test::runQueued());
        if (backMinimizes) {
            QVERIFY(routes().panelsMinimized());
            QCOMPARE(routes().currentIndex(), 2);
        } else {
            QCOMPARE(routes().currentIndex(), 0);
        }
    }

    // The same panel frame, 480 wide at either width, offers minimising
    // once the window turns narrow and stops when it widens again; a panel
    // minimised in the narrow window shows whole in the wide one.
    void theMinimiseControlFollowsTheWindowWidth() {
        KalvoApp app;
        app.resize(1200, kHeight);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        openPanel("Ada");
        PanelScreen* view = app.panelScreen();
        QVERIFY(view);
        QVERIFY(!view->header()->minimizeButton()->isVisibleTo(view));
        app.resize(700, kHeight);
        QVERIFY(test::runQueued());
        // The width rule gives 480 at both 1200 and 700, so the frame must be kept. The check also
        // guards the raw pointer: on a mismatch QCOMPARE leaves the test before view is used
        // again.
        QCOMPARE(app.panelScreen(), view);
        QVERIFY(view->header()->minimizeButton()->isVisibleTo(view));
        QTest::mouseClick(view->header()->minimizeButton(), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QVERIFY(routes().panelsMinimized());
        QCOMPARE(app.panelSlot()->height(), 56);
        QVERIFY(!view->tabStrip()->isVisibleTo(view));
        // The test does not clear the minimised flag itself before widening, so the full height
        // below must come from the window's response to the new width.
        app.resize(1200, kHeight);
        QVERIFY(test::runQueued());
        QCOMPARE(app.panelSlot()->height(), kHeight);
        QCOMPARE(app.panelScreen(), view);
        QVERIFY(view->tabStrip()->isVisibleTo(view));
        QVERIFY(view->bottomControls()->isVisibleTo(view));
        QVERIFY(!view->header()->minimizeButton()->isVisibleTo(view));
    }

    void tappingTheBarrierMinimisesThePanels() {
        KalvoApp app;
        app.resize(700, kHeight);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        openPanel("Ada");
        QVERIFY(app.barrier()->isVisible());
        // In a 700 pixel window the 480 pixel panel leaves 220 pixels free on the left. A point
        // near the barrier's top left corner is therefore clear of the panel.
        QTest::mouseClick(app.barrier(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(test::runQueued());
        QVERIFY(routes().panelsMinimized());
        QVERIFY(!app.barrier()->isVisibleTo(&app));
        QCOMPARE(app.panelSlot()->height(), 56);
    }

    void aNewFrontPanelOrWholePixelWidthMakesAFreshFrame() {
        KalvoApp app;
        app.resize(1200, kHeight);
        app.show();
        openPanel("Ada");
        // QPointer turns null when its widget is destroyed, so the test can tell a replaced frame
        // from one that was kept, without touching freed memory.
        QPointer<PanelScreen> first = app.panelScreen();
        QVERIFY(first);
        // 480.4 comes to 480 whole pixels, the width the frame already has, so the same frame must
        // survive. 481 below is another whole pixel width, and the old frame must be gone once the
        // queue has run.
        routes().panelWidth.set(480.4);
        QVERIFY(test::runQueued());
        QCOMPARE(app.panelScreen(), first.data());  // same whole pixel
        routes().panelWidth.set(481);
        QVERIFY(test::runQueued());
        QVERIFY(!first);
        QPointer<PanelScreen> second = app.panelScreen();
        // A stored record's panel: another identifier at the front.
        test::FakeRecord grace;
        grace.title = "Grace";
        _store.put(grace);
        routes().openPanel(Panel::create(QStringLiteral("patients"), grace, _store));
        QVERIFY(test::runQueued());
        QVERIFY(!second);
        QVERIFY(app.panelScreen());
        // The panel at the front is the last one in the list, and the fresh frame must show that
        // one.
        QCOMPARE(app.panelScreen()->panel(), routes().panels().last());
    }

    void rightToLeftMirrorsTheSides() {
        // The locale is assigned before the window is built and without a notification. The
        // direction is checked right after construction, before the queue is run, so the
        // constructor itself must apply it.
        localSettings().selectedLocale = 2;  // Arabic
        KalvoApp app;
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        app.resize(1200, kHeight);
        openPanel("Ada");
        // The panel stands at the left edge, the pane at the right.
        QCOMPARE(app.panelSlot()->geometry(), QRect(0, 0, 480, kHeight));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QWidget* pane = app.navigationPane()->pane();
        // The pane's left edge is mapped to window coordinates, and 600 is the middle of the 1200
        // pixel window. The test asks only that the pane starts in the right half, not for an
        // exact position.
        QVERIFY(pane->mapTo(&app, QPoint(0, 0)).x() > 600);
        QCOMPARE(app.mainScreen()->geometry(), QRect(0, 0, 1200, kHeight));
    }

    // The mode chooses between the receptionist's login and the server's content, and on a server
    // the existence of users chooses between registration and login.
    void nobodyLoggedIn_data() {
        QTest::addColumn<QString>("lanMode");
        QTest::addColumn<bool>("hasUsers");
        QTest::addColumn<QString>("content");
        QTest::newRow("Doctor PC, no user yet") << "server" << false << "initialRegistration";
        QTest::newRow("Doctor PC") << "server" << true << "loginScreen";
        QTest::newRow("receptionist PC") << "client" << true << "receptionistLogin";
    }
    void nobodyLoggedIn() {
        QFETCH(QString, lanMode);
        QFETCH(bool, hasUsers);
        QFETCH(QString, content);
        test::logOut();
        const QString savedMode = localSettings().lanMode;
        localSettings().lanMode = lanMode;
        // The window is given the address of this state, so the state must outlive it. The inner
        // block ends the window first, and the saved mode is put back only after that.
        ObservableState<bool> users(hasUsers);
        {
            KalvoApp app(&users);
            app.resize(1200, kHeight);
            openPanel("Ada");  // a panel stays out of sight while nobody is logged in
            QVERIFY(!app.navigationPane());
            QVERIFY(app.loggedOutContent());
            QCOMPARE(app.loggedOutContent()->objectName(), content);
            QVERIFY(!app.bottomBar()->isVisibleTo(&app));
            QVERIFY(!app.panelSlot()->isVisibleTo(&app));
            QCOMPARE(app.appBar()->title()->text(), txt("login"));
            // Only the row that starts with registration goes through this step. The first user
            // appearing must replace registration with the login screen in the same window.
            if (lanMode == "server" && !hasUsers) {
                users.set(true);
                QVERIFY(test::runQueued());
                QCOMPARE(app.loggedOutContent()->objectName(), QString("loginScreen"));
            }
            // Logging in must swap the logged-out content for the navigation pane in the existing
            // window. The test does not run the queue itself between the login and these checks.
            test::logInAdmin();
            QVERIFY(app.navigationPane());
            QVERIFY(!app.loggedOutContent());
        }
        localSettings().lanMode = savedMode;
    }

    // A change still queued when the frame is destroyed (a screen chosen
    // just before the program ends) is not delivered into it while its pane
    // and screens are being taken apart. Any event sent on the way may drain
    // the queue; this screen's destructor does so.
    void aQueuedChangeDoesNotReachAFrameBeingDestroyed() {
        // Stands in for the dashboard screen. It is destroyed while the window is taking its
        // children apart, which is exactly when a drained queue could still reach that window.
        class DrainingScreen : public QWidget {
        public:
            ~DrainingScreen() override { DeliveryQueue::instance().drain(); }
        };
        // The factory below holds this counter by reference. The scope guard is declared later and
        // so runs earlier, clearing the registry before the counter goes out of scope.
        int patientScreens = 0;
        screenRegistry().registerScreen(QStringLiteral("dashboard"), [] { return new DrainingScreen; });
        screenRegistry().registerScreen(QStringLiteral("patients"), [&patientScreens] {
            ++patientScreens;
            return new QWidget;
        });
        const auto unregister = qScopeGuard([] {
            screenRegistry().clear();
            routes().updateRoutes();
            QVERIFY(test::runQueued());
        });
        routes().updateRoutes();
        QVERIFY(test::runQueued());
        // Created on the heap so that the test chooses the moment of destruction and can still
        // check the counter afterwards.
        auto* app = new KalvoApp;
        app->resize(1200, kHeight);
        app->show();
        QVERIFY(test::runQueued());
        // The dashboard must be the current screen here; otherwise the draining destructor might
        // not be part of the teardown and the test would show nothing.
        QCOMPARE(routes().currentRoute().identifier, QStringLiteral("dashboard"));
        // The queue is deliberately not run after this call. The change must still be waiting when
        // the window is deleted; running it here would build the patients screen in the normal way
        // and raise the counter.
        routes().navigate(*routes().getByIdentifier(QStringLiteral("patients")));
        delete app;
        QCOMPARE(patientScreens, 0);
    }

    void aLockedRouteShowsALockAndNothingElse() {
        // This user has rights to patients and appointments only, so the expenses item is expected
        // to be locked and the patients item enabled.
        test::logIn(std::make_shared<test::FakeCurrentUser>("doctor", QSet<QString>{"patients", "appointments"}));
        KalvoApp app;
        app.resize(1200, kHeight);
        app.show();
        QVERIFY(test::runQueued());
        auto* expenses = app.findChild<QToolButton*>("expenses_screen_button");
        QVERIFY(expenses);
        QVERIFY(!expenses->isEnabled());
        // QIcon has no equality operator, so both icons are drawn at 18 pixels and their images
        // compared.
        QCOMPARE(expenses->icon().pixmap(18).toImage(), Icons::icon(Icons::kLock).pixmap(18).toImage());
        auto* patients = app.findChild<QToolButton*>("patients_screen_button");
        QVERIFY(patients->isEnabled());
        // Made current directly, it shows an empty page.
        routes().currentIndex.set(5);
        QVERIFY(test::runQueued());
        QWidget* body = app.navigationPane()->currentBody();
        QVERIFY(body);
        QCOMPARE(body->objectName(), QString("expenses_body"));
        QVERIFY(body->findChildren<QWidget*>().isEmpty());
    }

    // Each row: what changes the route table or its current route. The
    // pane's items stay the same buttons and show what the table says now,
    // and choosing one goes to its route.
    void thePaneItemsFollowTheTable_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("another screen chosen") << "navigate";
        QTest::newRow("a user with fewer rights") << "user";
        QTest::newRow("another language") << "language";
        QTest::newRow("the dark theme") << "theme";
    }
    // Takes the buttons before the change and looks them up again after it. Comparing the two
    // lists compares pointers, so a pane that rebuilt its items with the right texts would still
    // fail.
    void thePaneItemsFollowTheTable() {
        QFETCH(QString, change);
        KalvoApp app;
        app.resize(1200, kHeight);
        app.show();
        QVERIFY(test::runQueued());
        // Finds the buttons by object name in the order of the route table, so a position in the
        // list is also a route index. findChild() gives null for a missing button, which is why
        // the list is checked for nullptr below.
        auto items = [&app] {
            QList<QToolButton*> found;
            for (const auto& route : routes().allRoutes())
                found << app.navigationPane()->findChild<QToolButton*>(route->identifier + "_screen_button");
            return found;
        };
        const QList<QToolButton*> before = items();
        QCOMPARE(before.size(), 8);
        QVERIFY(!before.contains(nullptr));
        const QString firstTitle = before.front()->text();
        // English and the light theme again, for the tests that follow.
        const auto restore = qScopeGuard([] {
            localSettings().selectedLocale = 0;
            localSettings().selectedTheme = ThemeMode::light;
            localSettings().notifyAndPersist();
            QVERIFY(test::runQueued());
        });

        if (change == "navigate") routes().navigate(*routes().getByIdentifier("patients"));
        if (change == "user")
            test::logIn(std::make_shared<test::FakeCurrentUser>("doctor", QSet<QString>{"patients", "appointments"}));
        if (change == "language") {
            // The window already exists here, so assigning the setting is not enough;
            // notifyAndPersist() announces the change, and the queue run below delivers it.
            localSettings().selectedLocale = 2;
            localSettings().notifyAndPersist();
        }
        if (change == "theme") {
            localSettings().selectedTheme = ThemeMode::dark;
            localSettings().notifyAndPersist();
        }
        QVERIFY(test::runQueued());
        QCOMPARE(items(), before);
        if (change == "language") QVERIFY(before.front()->text() != firstTitle);
        if (change == "theme") QVERIFY(Theme::isDark());
        // The table is read only after the queue has run, so the buttons are compared with the
        // routes as they stand after the change. This loop serves all the rows, including the one
        // that changes nothing.
        const auto& table = routes().allRoutes();
        for (int i = 0; i < before.size(); ++i) {
            const Route& route = *table.at(size_t(i));
            QToolButton* item = before.at(i);
            QCOMPARE(item->text(), route.title);
            QCOMPARE(item->toolTip(), route.title);
            QCOMPARE(item->isEnabled(), route.enabled);
            // Exactly the item at the current index may be checked, which also catches an old item
            // left checked after navigating.
            QCOMPARE(item->isChecked(), i == routes().currentIndex());
            QCOMPARE(item->icon().pixmap(18).toImage(),
                     (route.enabled ? Icons::icon(route.icon) : Icons::icon(Icons::kLock)).pixmap(18).toImage());
        }
        if (change == "user") {
            // A locked item does nothing.
            QVERIFY(!routes().getByIdentifier("expenses")->enabled);
            // click() on a disabled Qt button does nothing, so the route must still be the
            // dashboard.
            before.at(5)->click();
            QCOMPARE(routes().currentRoute().identifier, QString("dashboard"));
        }
        // Chosen already ("another screen chosen"), it stays checked.
        before.at(2)->click();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentRoute().identifier, QString("patients"));
        // A checkable Qt button toggles on a click by default. In the row that has already
        // navigated to patients, this catches an item that unchecks itself.
        QVERIFY(before.at(2)->isChecked());
        QVERIFY(!before.at(0)->isChecked());
    }

    // Follows one round trip: no back button on the first screen, a back button and a new title
    // after choosing patients, and index 0 again after going back.
    void theAppBarShowsTheTitleBackButtonAndActions() {
        KalvoApp app;
        app.resize(1200, kHeight);
        app.show();
        QVERIFY(test::runQueued());
        QVERIFY(app.findChild<QWidget*>("globalActions"));
        QCOMPARE(app.appBar()->height(), 50);
        QCOMPARE(app.appBar()->title()->text(), routes().currentRoute().title);
        QVERIFY(!app.appBar()->backButton()->isVisibleTo(&app));
        app.findChild<QToolButton*>("patients_screen_button")->click();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 2);
        QCOMPARE(app.appBar()->title()->text(), routes().currentRoute().title);
        QVERIFY(app.appBar()->backButton()->isVisibleTo(&app));
        app.appBar()->backButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 0);
    }

    // The first window lives in its own block, so it is gone before the second is built. The theme
    // is checked right after each construction, so it must be taken from the setting at that
    // point. The test ends on the light theme, which cleanup() does not restore.
    void darkThemeFollowsTheSetting() {
        localSettings().selectedTheme = ThemeMode::dark;
        {
            KalvoApp app;
            QVERIFY(Theme::isDark());
        }
        localSettings().selectedTheme = ThemeMode::light;
        KalvoApp app;
        QVERIFY(!Theme::isDark());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the code moc generates for it has to be
// included here, after the class definition.
KALVO_UI_TEST_MAIN(TestRootLayout)
#include "test_root_layout.moc"
