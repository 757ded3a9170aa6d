// Controls that follow the shell's state: the archive switch, the back
// button, the current-user line, the global actions, the data table's view
// of the open panels, the route screen made by its builder, the panel's
// buttons in the dark theme and their lines in every language, and which
// screens the pane keeps between visits.
#include <QLabel>
#include <QPushButton>

#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include "app/panels/data_table_panels.h"
#include "app/panels/panel_bottom_controls.h"
#include "app/shell/back_button.h"
#include "app/shell/network_actions.h"
#include "app/shell/route_screen.h"
#include "app/shell/routes.h"
#include "app/shell/screen_shelf.h"
#include "common_widgets/archive_toggle.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/kept_screen.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/settings/show_archived.h"
#include "services/accounts/local_auth_service.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"
#include "support/fake_current_user.h"
#include "support/fake_panel_store.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// A screen that counts how often it was made to look new.
class CountingScreen : public QWidget, public KeptScreen {
public:
    // The shelf test reads this count to tell when a kept screen is made to look new: zero after
    // it is put away, one after it is handed out again.
    void showAsNew() override { ++shownAsNew; }
    int shownAsNew = 0;
};

}  // namespace

// The tests share process-wide state: the routes with their open panels and history, the archive
// flag, the language, the theme and the current-user seam. QtTest runs init before each test
// function and each data row, so a test may count on no open panels, an empty history, route 0,
// archived hidden and language 0. The theme is not among these resets, so a test that depends on
// it applies its own.
class TestShellControls : public QObject {
    Q_OBJECT
    // The boxes of the settings and the log-in service, for the whole run:
    // they stay open in the folder they were first opened in.
    test::TemporaryHome _home;

private slots:
    // As start-up does.
    void initTestCase() { openPanelsSeam().install(std::make_shared<PanelStackPanels>()); }
    // Takes out the adapter put in by initTestCase, so the seam does not hold it past the last
    // test.
    void cleanupTestCase() { openPanelsSeam().install(nullptr); }

    // A failed check here makes QtTest skip the test function, so no test runs on state that was
    // only half reset.
    void init() {
        routes().panels.set({});
        routes().history.clear();
        routes().currentIndex.set(0);
        showArchived().set(false);
        locale().setCurrentIndex(0);
        // Lets work queued by the resets above run now, so that it does not land in the middle of
        // the test that follows.
        QVERIFY(test::runQueued());
    }

    // Two switches share one flag, and just the first has a callback. The flag and the callback
    // are checked straight after a click, while the other switch is waited for, as it may follow a
    // little later.
    void everyArchiveSwitchFollowsTheFlag() {
        int changed = 0;
        ArchiveToggle one([&changed] { ++changed; });
        ArchiveToggle two;
        QVERIFY(!one.isChecked());
        QCOMPARE(one.toolTip(), txt("showHideArchived"));
        one.click();
        QVERIFY(showArchived()());
        QCOMPARE(changed, 1);
        QTRY_VERIFY(two.isChecked());
        two.click();
        QVERIFY(!showArchived()());
        QTRY_VERIFY(!one.isChecked());
        // The first switch has been unchecked by now, but through the flag and not by a click on
        // it, so its count stays at 1 from its own click.
        QCOMPARE(changed, 1);  // only the switch that changed calls back
    }

    // The button needs a shown parent here: isVisible is false for a child of a hidden window,
    // which would make the first check pass for the wrong reason.
    void backButtonShowsWithHistoryAndGoesBack() {
        QWidget bar;
        auto* back = new BackButton(&bar);
        bar.show();
        QVERIFY(!back->isVisible());
        // Any route other than the one at index 0 would do: leaving index 0, set by init, gives
        // the history an entry to go back to.
        routes().navigate(*routes().allRoutes()[2]);
        QTRY_VERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), QString("Back"));
        back->click();
        QCOMPARE(routes().currentIndex(), 0);
        QTRY_VERIFY(!back->isVisible());
    }

    void backArrowPointsForwardInArabic() {
        BackButton back;
        QCOMPARE(back.arrowIcon(), QString("back"));
        // Index 2 is Arabic, in the same order as the language names listed for the panel button
        // rows. The button already exists, so it has to follow the change and not just read the
        // language when made.
        locale().setCurrentIndex(2);
        QTRY_COMPARE(back.arrowIcon(), QString("forward"));
        // Checked after the icon has turned, when the language change has reached the button: the
        // tool tip is still the English word.
        QCOMPARE(back.toolTip(), QString("Back"));
    }

    void currentUserShowsTheAddressAndLogsOut() {
        auto user = std::make_shared<test::FakeCurrentUser>("secretary", QSet<QString>{}, "sara@clinic.example");
        test::InstalledSeam<CurrentUserInfo> withAddress(currentUserSeam(), user);
        CurrentUser view;
        QCOMPARE(view.emailLabel()->text(), QString("sara@clinic.example"));
        auto noAddress = std::make_shared<test::FakeCurrentUser>("secretary");
        // The user is replaced while the view is alive, so the view must notice the new one. A
        // user without an address leaves the line empty instead of keeping the old address.
        test::InstalledSeam<CurrentUserInfo> withoutAddress(currentUserSeam(), noAddress);
        QTRY_COMPARE(view.emailLabel()->text(), QString());
        QCOMPARE(view.logoutButton()->objectName(), QString("btnLogout"));
        // The button logs out through the log-in service and its boxes; the
        // accounts service is the current user, as start-up makes it.
        test::InstalledSeam<CurrentUserInfo> accounts(currentUserSeam(), sharedLocalAuth());
        // Set to true first, so that the false read after the click can only come from logging
        // out.
        launch().loggedIn.set(true);
        view.logoutButton()->click();
        QVERIFY(!launch().loggedIn());
        QCOMPARE(currentUserInfo().currentUserRole(), QString());
    }

    // Both the reported count and the real child buttons are checked, so a count of 0 cannot hide
    // a button that was made anyway.
    void globalActionsShowNothing() {
        NetworkActions actions;
        QCOMPARE(actions.shownActions(), 0);
        QVERIFY(actions.findChildren<QPushButton*>().isEmpty());
    }

    void dataTableSeesTheOpenPanels() {
        // This is the adapter installed by initTestCase. The test opens and closes panels through
        // the routes and reads the result here, which ties the two together.
        OpenPanels& panels = openPanels();
        QVERIFY(!panels.any());
        test::FakeStore store;
        test::FakeRecord record;
        store.put(record);
        routes().openPanel(Panel::create(QStringLiteral("patients"), record, store));
        QVERIFY(panels.any());
        QVERIFY(panels.holds(record.id));
        // An open panel must answer for its own record's id only, not for every id asked about.
        QVERIFY(!panels.holds(QStringLiteral("another")));
        routes().closePanel(record.id);
        QVERIFY(!panels.any());
    }

    void dataTableHidesItsChipsWhileAPanelIsOpen() {
        QWidget window;
        DataTableOptions options;
        // Both store calls settle at once, so the table never waits for a store in this test.
        options.store = {[](const QString&) { return Pending<void>::resolved(); },
                         [](const QString&) { return Pending<void>::resolved(); }};
        auto hasArchive = [](DataTable* t) {
            // The caller owns the menu here. Deleting it early is sound although the table is its
            // parent, because a QObject leaves its parent when it is destroyed. A fresh menu on
            // each call shows the state of that moment.
            std::unique_ptr<QMenu> menu(t->buildRowMenu("p1", t));
            for (auto* action : menu->actions())
                if (action->objectName() == "archive") return true;
            return false;
        };
        auto* table = new DataTable(std::move(options), {}, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        std::vector<DataTableItem> items;
        for (int i = 0; i < 3; ++i) {
            DataTableItem item;
            item.id = QString("p%1").arg(i);
            item.title = QString("Patient %1").arg(i);
            item.labels = {{"Age", QString::number(20 + i)}};
            items.push_back(item);
        }
        table->setItems(std::move(items));
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(table->chipsShown());
        QVERIFY(hasArchive(table));
        test::FakeStore store;
        test::FakeRecord record;
        // The same id as the table's second row, so the panel opened below belongs to the row
        // whose menu hasArchive builds.
        record.id = "p1";
        store.put(record);
        routes().openPanel(Panel::create(QStringLiteral("patients"), record, store));
        QTRY_VERIFY(!table->chipsShown());
        // No waiting is needed: the menu is built anew, after the chips have already been seen to
        // go.
        QVERIFY(!hasArchive(table));
        routes().closePanel("p1");
        QTRY_VERIFY(table->chipsShown());
    }

    // On the dark panel surface a neutral Close must stand out, and a Save
    // with nothing to save must not look like one that saves.
    void panelButtonsReadRightInTheDarkTheme() {
        // A guard and not two plain calls, because a failed QVERIFY returns from the test at once.
        // The destructor brings the light theme back on that path too.
        struct DarkTheme {
            DarkTheme() { Theme::apply(ThemeMode::dark); }
            ~DarkTheme() { Theme::apply(ThemeMode::light); }
        } dark;
        // Read after the guard has applied the dark theme; before it, this would be the colour of
        // another theme.
        const QColor surface = Theme::colors().surface;
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, surface);
        page.setPalette(palette);
        auto* controls = new PanelBottomControls(&page);
        auto* column = new QVBoxLayout(&page);
        column->addWidget(controls);
        page.resize(480, 80);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The brightest grey inside a button, and the colour of its padding.
        auto inside = [&page](QWidget* button) {
            // Maps the button into the page's coordinates and trims 2 pixels from each side to
            // leave out the edge. A button of 80 by 32 at (10, 8) gives 76 by 28 at (12, 10).
            return QRect(button->mapTo(&page, QPoint(0, 0)), button->size()).adjusted(2, 2, -2, -2);
        };
        auto brightest = [&](QWidget* button) {
            const QImage image = page.grab().toImage();
            int most = 0;
            const QRect r = inside(button);
            // QRect's bottom and right are the last row and column inside it, hence the inclusive
            // bounds.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) most = qMax(most, qGray(image.pixel(x, y)));
            return most;
        };
        auto padding = [&](QWidget* button) {
            const QRect r = inside(button);
            // Samples 5 pixels in from the button's left edge, at half height, to meet the
            // background rather than the label.
            return page.grab().toImage().pixelColor(r.left() + 3, r.center().y());
        };
        auto distance = [](const QColor& a, const QColor& b) {
            // The largest difference in any one channel. Between (30, 30, 30) and (70, 60, 50) it
            // is 40, which just passes the check on Close.
            return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
        };

        PanelBottomControls::State state;
        state.isNew = true;
        state.modified = false;
        controls->refresh(state);
        QCoreApplication::processEvents();
        QPushButton* save = controls->saveButton();
        QPushButton* close = controls->cancelButton();
        QCOMPARE(close->text(), txt("close"));
        QVERIFY2(distance(padding(close), surface) >= 40, "Close stands off the surface");
        QVERIFY2(brightest(save) <= 150, "an idle Save has a faint label");

        // Nothing else in the state changes, so the brighter label comes from there being
        // something to save.
        state.modified = true;
        controls->refresh(state);
        QCoreApplication::processEvents();
        QVERIFY2(brightest(save) >= 240, "a Save with something to save has a white label");
    }

    // A stored record's four buttons in the footer of a panel at its usual
    // 480 px (468 inside the panel's frame), in every language: on one line,
    // or, where the labels need two, two and two, never one alone; each
    // label whole and inside the footer.
    void panelButtonsShareTheirLinesEvenly_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("modified");
        const char* names[] = {"English", "French", "Arabic", "Spanish", "German"};
        // Five languages, three stores and two states make 30 rows, with names such as "French,
        // doctor, changed". The language number is the index given to the locale, so the names
        // must keep its order.
        for (int language = 0; language < 5; ++language)
            for (const char* store : {"patient", "appointment", "doctor"})
                for (bool modified : {false, true})
                    QTest::addRow("%s, %s%s", names[language], store, modified ? ", changed" : "")
                        << language << QString::fromLatin1(store) << modified;
    }
    void panelButtonsShareTheirLinesEvenly() {
        QFETCH(int, language);
        QFETCH(QString, store);
        QFETCH(bool, modified);
        Theme::apply(ThemeMode::light);
        // Set before the controls are made, so their labels and widths are in this language from
        // the start.
        locale().setCurrentIndex(language);
        PanelBottomControls controls;
        controls.resize(468, 80);
        PanelBottomControls::State state;
        state.isNew = false;
        state.modified = modified;
        state.storeSingularName = store;
        controls.refresh(state);
        controls.show();
        QVERIFY(QTest::qWaitForWindowExposed(&controls));
        const QList<QPushButton*> buttons{controls.deleteButton(), controls.archiveButton(), controls.saveButton(),
                                          controls.cancelButton()};
        QStringList placed;
        // Counts buttons by their y position, so buttons with the same y are on one line. The map
        // is sorted by key: first is the upper line and last the lower.
        QMap<int, int> perLine;
        for (QPushButton* b : buttons) {
            QVERIFY(b->isVisible());
            placed << QStringLiteral("%1 at (%2, %3) %4 wide").arg(b->text()).arg(b->x()).arg(b->y()).arg(b->width());
            ++perLine[b->y()];
        }
        // Every position goes into the failure text. The array must outlive the checks below,
        // since constData points into it.
        const QByteArray where = placed.join(QStringLiteral("; ")).toUtf8();
        for (QPushButton* b : buttons) {
            // A button narrower than its size hint would have to cut its label.
            QVERIFY2(b->width() >= b->sizeHint().width(), where.constData());
            const QRect inFooter(b->mapTo(&controls, QPoint(0, 0)), b->size());
            QVERIFY2(controls.rect().contains(inFooter), where.constData());
        }
        QVERIFY2(perLine.size() <= 2, where.constData());
        // Four buttons on one line give a single entry and skip this. Three and one give two
        // entries with counts 3 and 1, and fail.
        if (perLine.size() == 2) QVERIFY2(perLine.first() == 2 && perLine.last() == 2, where.constData());
    }

    void routeScreenIsWhatItsBuilderMakesInsideTheParent() {
        Route route;
        route.identifier = "labworks";
        route.title = "Labworks";
        QWidget parent;
        // The builder makes the label without a parent, so the parent checked below must come from
        // buildRouteScreen. The parent then also deletes it.
        route.builder = [] { return new QLabel("the screen"); };
        QWidget* screen = buildRouteScreen(route, &parent);
        QCOMPARE(screen->parent(), &parent);
        QCOMPARE(qobject_cast<QLabel*>(screen)->text(), QString("the screen"));
    }

    // Each row: what differs at the next visit from what the screen was
    // made with, and whether the kept screen is shown (else it is deleted,
    // or stays kept for its own route).
    void aScreenIsKeptForWhatItWasMadeWith_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("stillKept");
        QTest::newRow("nothing") << "nothing" << true << false;
        QTest::newRow("the user may no longer use it") << "verdict" << false << false;
        QTest::newRow("another title") << "title" << false << false;
        QTest::newRow("another language") << "language" << false << false;
        QTest::newRow("another theme") << "theme" << false << false;
        QTest::newRow("another screen asked for") << "screen" << false << true;
        // Unlike the row above, nothing stays kept: in the new language the screen would be out of
        // date for its own route as well.
        QTest::newRow("another screen in another language") << "screen and language" << false << false;
    }
    void aScreenIsKeptForWhatItWasMadeWith() {
        QFETCH(QString, change);
        QFETCH(bool, taken);
        QFETCH(bool, stillKept);
        ScreenShelf shelf;
        const ScreenKey made{"patients", true, "Patients", 0, false};
        QPointer<CountingScreen> screen = new CountingScreen;
        screen->show();
        // The shelf hides the screen it takes in. The QPointer turns null when the screen is
        // deleted, so the test can tell a kept screen from a deleted one without touching freed
        // memory.
        shelf.put(screen, made);
        QVERIFY(screen && screen->isHidden());
        QCOMPARE(screen->shownAsNew, 0);

        ScreenKey asked = made;
        if (change == "verdict") asked.enabled = false;
        if (change == "title") asked.title = "Patienten";
        // Matching with contains lets "screen and language" change both this field and the
        // identifier, while the single-word rows change one.
        if (change.contains("language")) asked.language = 1;
        if (change == "theme") asked.dark = true;
        if (change.contains("screen")) asked.identifier = "doctors";
        QWidget* shown = shelf.take(asked);
        QCOMPARE(shown != nullptr, taken);
        if (taken) {
            QVERIFY(shown == screen.data());
            QCOMPARE(screen->shownAsNew, 1);
            // A screen that is handed out leaves the shelf and belongs to the caller, which is why
            // the test deletes it.
            QCOMPARE(shelf.size(), 0);
            delete shown;
            return;
        }
        // No events run between take and this check, so an outdated screen has to be deleted
        // inside take itself, not later.
        QCOMPARE(!screen.isNull(), stillKept);
        QCOMPARE(shelf.size(), stillKept ? 1 : 0);
    }

    // A plain QWidget does not implement KeptScreen, so there is no showAsNew to call on it. Put
    // deletes it at once, and asking with the very same key finds nothing.
    void aScreenThatCannotLookNewIsNotKept() {
        ScreenShelf shelf;
        QPointer<QWidget> plain = new QWidget;
        shelf.put(plain, ScreenKey{"settings", true, "Settings", 0, false});
        QVERIFY(plain.isNull());
        QCOMPARE(shelf.size(), 0);
        QVERIFY(!shelf.take(ScreenKey{"settings", true, "Settings", 0, false}));
    }
};

// The class is declared in a source file and not in a header, so the moc output for its Q_OBJECT
// is included after it.
KALVO_UI_TEST_MAIN(TestShellControls)
#include "test_shell_controls.moc"
