// The window-wide keys: Control with the main row's digits, Control+N and
// Control+S only for a logged-in user on a screen open to them, Esc closing
// the front panel unless something open above the window takes it, and
// handled keys still reaching the focused control.
#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include "app/panels/panel.h"
#include "app/shell/app_bar.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/keyboard_shortcuts.h"
#include "app/shell/screen_table.h"
#include "app/startup/system_tray_service.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/flyout.h"
#include "common_widgets/slideshow/image_viewer.h"
#include "core/settings/local_settings.h"
#include "recording_tray_host.h"
#include "recording_window_manager.h"
#include "shell_fixture.h"
#include "support/fake_panel_store.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_folders.h"
#include "support/ui_test_main.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// The event's text is empty, so the handler under test has the key and the modifiers to go by.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
}

// Opens one kind of thing above the root view; returns the widget that
// stands for it while it is open.
QWidget* openAbove(const QString& kind, KalvoApp* root) {
    // popup() and open() return at once, whereas exec() would hold the test in an event loop of
    // its own before the caller could send Esc.
    if (kind == "menu") {
        auto* menu = new QMenu(root);
        menu->addAction("Archive");
        menu->popup(root->mapToGlobal(QPoint(200, 200)));
        return menu;
    }
    if (kind == "flyout") {
        auto* flyout = new Flyout(root);
        flyout->setContent(new QLabel("Sure?"));
        flyout->showAt(root->appBar());
        return flyout;
    }
    if (kind == "suggestion list") {
        auto* field = new QLineEdit(root);
        field->setGeometry(300, 300, 200, 30);
        field->show();
        field->setFocus();
        auto* completer = new QCompleter(new QStringListModel({"Ada", "Grace", "Hedy"}, field), field);
        // Unfiltered, so the empty field still gets a list with all three names.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        field->setCompleter(completer);
        completer->complete();
        // The list is a window of its own, apart from the field, and it is the list that must be
        // gone after Esc.
        return completer->popup();
    }
    if (kind == "dialog") {
        auto* dialog = new ContentDialog(root);
        dialog->setTitle("Delete?");
        dialog->addAction("Cancel", 0);
        dialog->open();
        return dialog;
    }
    if (kind == "image viewer") {
        // The call hands nothing back here, so the viewer is found among the root's children; if
        // there is none, the code falls through to null and the caller's QVERIFY fails.
        showImageViewer(root, ImageSource(":/assets/images/missing.png"), QColor(0, 0, 0, 230));
        for (auto* viewer : root->findChildren<ImageViewerDialog*>()) return viewer;
    }
    return nullptr;
}

}  // namespace

class TestKeyboardShortcuts : public QObject {
    Q_OBJECT

    QTemporaryDir _home;
    // Filled by the fake openers with the kind of record each was asked for, and cleared before
    // each test row.
    QStringList _opened;
    // Declared before _installedOpeners, which is initialised from it, since members are built in
    // the order they stand.
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    test::InstalledSeam<RecordOpeners> _installedOpeners{recordOpenersSeam(), _openers};

    // Two panels stand side by side only for records the store holds; new
    // records of one kind share one panel.
    std::shared_ptr<Panel> openPanel(test::FakeStore& store, const QString& title, bool stored = false) {
        test::FakeRecord record;
        record.title = title;
        if (stored) store.put(record);
        auto panel = Panel::create(QStringLiteral("patients"), record, store);
        routes().openPanel(panel);
        // Failed, and handed back all the same: the callers read the panel.
        if (!test::runQueued()) QTest::qFail("deliveries still queued", __FILE__, __LINE__);
        return panel;
    }

private slots:
    // The documents folder is set first, so this test's call to localSettings() runs with the
    // temporary folder already in place.
    void initTestCase() {
        test::setDocumentsDir(_home.filePath("Documents"));
        localSettings();
        _openers->newDoctor = [this] { _opened << "doctor"; };
        _openers->newPatient = [this] { _opened << "patient"; };
        _openers->newAppointment = [this] { _opened << "appointment"; };
    }
    // Each row starts as the admin with fresh routes, because some tests log out, change the user
    // or leave panels open. The test of repeats and releases counts on starting at index 0.
    void init() {
        test::logInAdmin();
        test::resetRoutes();
        _opened.clear();
    }
    // Puts the standard screens back, since the test of the jumps may have left an extra one in
    // the table.
    void cleanup() { routes().setScreens(mainScreens()); }

    // The index column is where the route must stand afterwards. The test starts at 7, so the
    // unhandled keys expect 7 again, while Ctrl+1 to Ctrl+4 expect 0 to 3.
    void screenKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("index");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << true << 0;
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << ctrl << true << 1;
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << ctrl << true << 2;
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << ctrl << true << 3;
        QTest::newRow("Ctrl+Shift+2 still counts") << int(Qt::Key_2) << int(ctrl | Qt::ShiftModifier) << true << 1;
        QTest::newRow("Ctrl+5 is nothing") << int(Qt::Key_5) << ctrl << false << 7;
        QTest::newRow("keypad 2 is nothing") << int(Qt::Key_2) << int(ctrl | Qt::KeypadModifier) << false << 7;
        QTest::newRow("2 without Control") << int(Qt::Key_2) << 0 << false << 7;
    }
    void screenKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, handled);
        QFETCH(int, index);
        test::FakeStore store(QStringLiteral("patients"));
        openPanel(store, "Ada");
        routes().currentIndex.set(7);
        QVERIFY(test::runQueued());
        QCOMPARE(KeyboardShortcuts::handle(press(key, Qt::KeyboardModifiers(modifiers)), nullptr), handled);
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), index);
        // Directly: no history, the panel stays.
        QVERIFY(routes().history.isEmpty());
        QCOMPARE(routes().panels().size(), 1);
    }

    // The tray's entries and the Control keys name the screen they open: a
    // screen put before the calendar moves the positions, not where they go.
    void jumpsReachTheirScreenWhereverItStands_data() {
        QTest::addColumn<bool>("screenBeforeCalendar");
        QTest::addColumn<QString>("trayEntry");  // "" for the key
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("screen");
        // Seven jumps for each of the two tables, fourteen rows in all. The row() helper fills the
        // name and the first column, and the caller streams the other three. A key of 0 marks the
        // tray rows, which press none.
        for (const bool inserted : {false, true}) {
            const QString table = inserted ? "a screen before the calendar, " : "main screens, ";
            auto row = [&table, inserted](const QString& name) -> QTestData& {
                return QTest::newRow(qPrintable(table + name)) << inserted;
            };
            row("tray Dashboard") << "Dashboard" << 0 << "dashboard";
            row("tray Calendar") << "Calendar" << 0 << "calendar";
            row("tray Patients") << "Patients" << 0 << "patients";
            row("Ctrl+1") << "" << int(Qt::Key_1) << "dashboard";
            row("Ctrl+2") << "" << int(Qt::Key_2) << "doctors";
            row("Ctrl+3") << "" << int(Qt::Key_3) << "patients";
            row("Ctrl+4") << "" << int(Qt::Key_4) << "calendar";
        }
    }
    void jumpsReachTheirScreenWhereverItStands() {
        QFETCH(bool, screenBeforeCalendar);
        QFETCH(QString, trayEntry);
        QFETCH(int, key);
        QFETCH(QString, screen);
        std::vector<MainScreen> screens = mainScreens();
        if (screenBeforeCalendar) {
            // Inserting before the iterator moves the calendar from position 3 to 4 and puts
            // "recalls" at 3, so a Ctrl+4 that went by position would open the wrong screen. The
            // check on allRoutes() below proves that the table really changed.
            const auto calendar = std::find_if(screens.begin(), screens.end(),
                                               [](const MainScreen& s) { return s.identifier == "calendar"; });
            screens.insert(calendar, MainScreen{.identifier = "recalls", .icon = "clock", .titleKey = "recalls"});
        }
        routes().setScreens(screens);
        QCOMPARE(routes().allRoutes().at(3)->identifier, screenBeforeCalendar ? QString("recalls") : QString("calendar"));
        // Settings is none of the expected screens, so a jump that does nothing cannot pass.
        routes().currentIndex.set(routes().indexOf("settings"));
        QVERIFY(test::runQueued());

        if (trayEntry.isEmpty()) {
            QVERIFY(KeyboardShortcuts::handle(press(key, Qt::ControlModifier), nullptr));
        } else {
            // Wired as the program wires it.
            test::RecordingWindowManager window;
            // The callback passes an identifier to showScreen(), not a position, so the entry
            // finds its screen wherever it stands.
            SystemTrayService tray(window, std::make_unique<test::RecordingTrayHost>(
                                               std::make_shared<test::RecordingTrayHost::Log>()),
                                   [](const QString& identifier) { routes().showScreen(identifier); });
            tray.initialize();
            // Looked up by its shown text; the QVERIFY below stops on null before trigger() is
            // called.
            QAction* entry = nullptr;
            for (QAction* action : tray.menu()->actions())
                if (action->text() == trayEntry) entry = action;
            QVERIFY(entry);
            entry->trigger();
        }
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentRoute().identifier, screen);
    }

    // A held key sends repeats, and a release follows the press, so counting either would act more
    // than once for one stroke. The index still being 0 shows that neither did anything.
    void onlyKeyPressesThatAreNotRepeatsCount() {
        QVERIFY(!KeyboardShortcuts::handle(press(Qt::Key_2, Qt::ControlModifier, true), nullptr));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(!KeyboardShortcuts::handle(release, nullptr));
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 0);
    }

    // The opened column lists the openers that must have been called. The admin opens patients and
    // appointments with no permissions listed, but a new doctor needs the "doctors" permission,
    // which the second doctors row lacks. The secretary rows hold a permission for another screen
    // than the one shown.
    void newRecord_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("opened");
        const QStringList all{"patients", "appointments", "doctors", "labwork", "expenses", "reports", "settings"};
        QTest::newRow("dashboard") << 0 << "admin" << QStringList() << true << QStringList();
        QTest::newRow("patients") << 2 << "admin" << QStringList() << true << QStringList{"patient"};
        QTest::newRow("calendar") << 3 << "admin" << QStringList() << true << QStringList{"appointment"};
        QTest::newRow("doctors with the permission") << 1 << "doctor" << QStringList{"doctors"} << true
                                                     << QStringList{"doctor"};
        QTest::newRow("doctors without it") << 1 << "admin" << QStringList() << true << QStringList();
        QTest::newRow("lab work") << 4 << "admin" << QStringList() << true << QStringList();
        QTest::newRow("nobody logged in") << 2 << "admin" << QStringList() << false << QStringList();
        QTest::newRow("patients locked for the user") << 2 << "secretary" << QStringList{"appointments"} << true
                                                      << QStringList();
        QTest::newRow("calendar locked for the user") << 3 << "secretary" << QStringList{"patients"} << true
                                                      << QStringList();
    }
    void newRecord() {
        QFETCH(int, index);
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, opened);
        // Replaces the admin that init() logged in with the role and permissions of the row.
        test::logIn(std::make_shared<test::FakeCurrentUser>(role, QSet<QString>(permissions.begin(), permissions.end())));
        if (!loggedIn) test::logOut();
        routes().currentIndex.set(index);
        QVERIFY(test::runQueued());
        // Control+N is taken in each row, also where it opens nothing; what varies is _opened.
        QVERIFY(KeyboardShortcuts::handle(press(Qt::Key_N, Qt::ControlModifier), nullptr));
        QCOMPARE(_opened, opened);
    }

    void saveStoresACopyAndLeavesThePanelAlone() {
        routes().currentIndex.set(2);
        test::FakeStore patients(QStringLiteral("patients"));
        auto panel = openPanel(patients, "Ada");
        // Taken before the edit and the save, to show below that Control+S changes neither.
        const QString savedJson = panel->savedJson;
        const QString identifier = panel->identifier;
        // The edit goes through the panel's own model, so it reaches the store only by the save.
        panel->model<test::FakeRecord>()->note = "edited";
        QVERIFY(KeyboardShortcuts::handle(press(Qt::Key_S, Qt::ControlModifier), nullptr));
        QVERIFY(test::runQueued());
        QCOMPARE(patients.setCalls, 1);
        QCOMPARE(patients.saved.last().note, QString("edited"));
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(panel->savedJson, savedJson);
        QCOMPARE(panel->identifier, identifier);
        // Later edits reach no stored record.
        panel->model<test::FakeRecord>()->note = "later";
        QCOMPARE(patients.find(panel->recordId())->note, QString("edited"));
    }

    // The rows stop at different places. A blank title gets as far as the store, so setCalls is 1,
    // and the refusal is logged. Receipts, lab orders and a logged-out user are turned away before
    // the store is called, with 0 calls and without that message.
    void saveRefusals_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("setCalls");
        QTest::addColumn<bool>("logged");
        QTest::newRow("blank name: nothing saved, only logged") << "patients" << " " << true << 1 << true;
        QTest::newRow("receipt") << "expenses" << "Bill" << true << 0 << false;
        QTest::newRow("lab order") << "labworks" << "Crown" << true << 0 << false;
        QTest::newRow("nobody logged in") << "patients" << "Ada" << false << 0 << false;
    }
    void saveRefusals() {
        QFETCH(QString, table);
        QFETCH(QString, title);
        QFETCH(bool, loggedIn);
        QFETCH(int, setCalls);
        QFETCH(bool, logged);
        test::FakeStore store(table);
        openPanel(store, title);
        if (!loggedIn) test::logOut();
        test::LogCapture log;
        // The key counts as handled even when no record is stored.
        QVERIFY(KeyboardShortcuts::handle(press(Qt::Key_S, Qt::ControlModifier), nullptr));
        QVERIFY(test::runQueued());
        QCOMPARE(store.setCalls, setCalls);
        QVERIFY(store.saved.isEmpty());
        // Compared with the column, so the message must be there in the first row and must be
        // absent in the others.
        QCOMPARE(log.containsPlain("Control+S did not save the record: Exception: Please enter a title."), logged);
        QCOMPARE(routes().panels().size(), 1);
    }

    void escapeClosesOnlyTheFrontPanel() {
        test::FakeStore store(QStringLiteral("patients"));
        // Both records are stored, so each gets a panel of its own; the last one opened is in
        // front.
        auto back = openPanel(store, "Ada", true);
        auto front = openPanel(store, "Grace", true);
        front->busy.set(true);  // closes all the same
        QVERIFY(KeyboardShortcuts::handle(press(Qt::Key_Escape), nullptr));
        QVERIFY(test::runQueued());
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(routes().panels().last(), back);
        // Esc counts with Control held too.
        QVERIFY(KeyboardShortcuts::handle(press(Qt::Key_Escape, Qt::ControlModifier), nullptr));
        QVERIFY(test::runQueued());
        QVERIFY(routes().panels().isEmpty());
        // With no panel left the key is not taken, so it stays free for others.
        QVERIFY(!KeyboardShortcuts::handle(press(Qt::Key_Escape), nullptr));
    }

    void theInstalledHandlerSeesKeysOnceAndLetsThemThrough() {
        // A plain window without the root view, so what happens to the keys comes from the handler
        // installed below.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        auto* search = new QLineEdit(&window);
        // Control+F at the end must move the focus to the field with this name.
        search->setObjectName("dataTableSearch");
        layout->addWidget(other);
        layout->addWidget(search);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KeyboardShortcuts::initialize(&window);
        KeyboardShortcuts::initialize(&window);  // still one handler
        QVERIFY(KeyboardShortcuts::isInstalled());
        other->setFocus();
        // Keys sent to the window handle go to the widget with focus, so the focus must be settled
        // before they are sent.
        QTRY_VERIFY(other->hasFocus());

        test::FakeStore store(QStringLiteral("patients"));
        // Two panels, so a press handled twice would show: it would close both and leave 0 where 1
        // is expected.
        openPanel(store, "Ada", true);
        openPanel(store, "Grace", true);
        // One press closes one panel, however many handlers the event passes.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QVERIFY(test::runQueued());
        QCOMPARE(routes().panels().size(), 1);

        QTest::keyClick(window.windowHandle(), Qt::Key_3, Qt::ControlModifier);
        QVERIFY(test::runQueued());
        QCOMPARE(routes().currentIndex(), 2);
        // The focused field still got the key.
        QTest::keyClicks(other, "ab");
        QCOMPARE(other->text(), QString("ab"));

        QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasFocus());
    }

    void escapeGoesToWhatIsOpenAboveTheWindow_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"menu", "flyout", "suggestion list", "dialog", "image viewer"})
            QTest::newRow(kind) << QString(kind);
    }
    void escapeGoesToWhatIsOpenAboveTheWindow() {
        QFETCH(QString, kind);
        // What openAbove() makes is a child of this view, so it goes with it at the end of the
        // row.
        KalvoApp root;
        root.resize(1200, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // As the root view does after its first frame (once per process).
        KeyboardShortcuts::initialize(&root);
        routes().currentIndex.set(2);
        test::FakeStore store(QStringLiteral("patients"));
        auto panel = openPanel(store, "Ada", true);
        // An edit that the store does not have, so closing the panel by mistake would lose it.
        panel->model<test::FakeRecord>()->note = "unsaved";
        QTRY_VERIFY(root.panelScreen());

        // A thing may delete itself as it closes. QPointer then turns null, which the wait below
        // accepts as closed, just like a widget that is merely hidden.
        QPointer<QWidget> above = openAbove(kind, &root);
        QVERIFY(above);
        QTRY_VERIFY(above->isVisible());
        // This Esc must be used up by the thing on top; if the shortcut handler took it as well,
        // the panel count below would be 0.
        test::pressEscapeOn(&root);
        QTRY_VERIFY(!above || !above->isVisible());
        // The panel and its edits are still there.
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(panel->model<test::FakeRecord>()->note, QString("unsaved"));

        // With nothing above it any more, Esc closes the panel.
        test::pressEscapeOn(&root);
        QVERIFY(routes().panels().isEmpty());
    }
};

KALVO_UI_TEST_MAIN(TestKeyboardShortcuts)
#include "test_keyboard_shortcuts.moc"
