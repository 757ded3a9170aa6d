// The panel frame over the table store on a temporary database: the change check,
// Save with its error dialog, archive, restore, delete with confirmation,
// the close confirmation, tabs, keys, the switcher, resizing, the photo
// follow, and an edit moved over another stored version of its record.
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <optional>

#include "app/panels/panel.h"
#include "app/panels/panel_bottom_controls.h"
#include "app/panels/panel_header.h"
#include "app/panels/panel_resize_drag.h"
#include "app/panels/panel_resize_strip.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_switcher.h"
#include "app/panels/panel_tab_strip.h"
#include "app/panels/panels_after_restore.h"
#include "app/row_store.h"
#include "app/shell/routes.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/dialogs/save_error_dialog.h"
#include "common_widgets/flyout.h"
#include "common_widgets/theme.h"
#include "core/database/database_helper.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/paths.h"

using namespace kalvo;
using test::RowStore;
using test::StoredFake;

namespace {

// The object name carries the text, so a test can ask with findChild("body:notes") whether the
// body of a tab exists at this moment.
QWidget* labelBody(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("body:") + text);
    return label;
}

// The third tab differs from the first two: it needs a saved record, has no padding and brings a
// footer. The bodies are given as functions that build a widget, so the frame can make one when
// its tab comes to the front.
QList<PanelTab> threeTabs() {
    return {PanelTab{QStringLiteral("patientDetails"), QStringLiteral("patients"), [] { return labelBody("details"); }, 10, false, {}},
            PanelTab{QStringLiteral("dentalNotes"), QStringLiteral("edit"), [] { return labelBody("notes"); }, 10, false, {}},
            PanelTab{QStringLiteral("appointments"), QStringLiteral("calendar"), [] { return labelBody("list"); }, 0,
                     true, [] { return labelBody("footer"); }}};
}

// Gives a marker text when there is no dialog or no label, so that a comparison fails with a
// message where a null access would end the run.
QString dialogText(ContentDialog* dialog) {
    auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("contentDialogText")) : nullptr;
    return label ? label->text() : QStringLiteral("<no dialog>");
}

// Finds a button by what the user reads on it, with surrounding spaces ignored. The dialog must
// not be null, so the tests wait for openDialog() first; a text that no button has gives null.
QPushButton* dialogButton(ContentDialog* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text().trimmed() == text) return b;
    return nullptr;
}

// Sends a key event with the native key an X11 keyboard gives.
void sendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint32 nativeKey,
             bool autoRepeat = false) {
    // The left and right Control keys are both Qt::Key_Control and differ only in the native
    // virtual key, the fifth argument. The event is built by hand to set that value and the
    // auto-repeat flag.
    QKeyEvent event(type, key, mods, 0, nativeKey, 0, QString(), autoRepeat);
    // sendEvent() returns after the widget has handled the event, so the tab index can be compared
    // straight afterwards.
    QApplication::sendEvent(to, &event);
}

// Key symbols as X11 numbers them. They are what tells the two Control keys apart.
constexpr quint32 kLeftControl = 0xFFE3;
constexpr quint32 kRightControl = 0xFFE4;
constexpr quint32 kTab = 0xFF09;

}  // namespace

// Most tests open a panel with show(), change its working record through model(), wait until the
// periodic check has marked it as modified, and then press a button of the frame. The result is
// looked up in three places: the routes, which list the open panels, the store's records, and the
// row read back from the database. The seam for the timers, the store and the view live from
// init() to cleanup(), so each test has its own.
class TestPanelScreen : public QObject {
    Q_OBJECT
private:
    // The settings box for the whole run (it stays open in the folder it was
    // first opened in); each test has its own database folder below.
    test::TemporaryHome _home;
    // Holds the database file of one test, so it has to outlive the open database.
    std::unique_ptr<QTemporaryDir> _dir;
    // Optional, so that init() can install the short intervals for each test and cleanup() can
    // take them out at a chosen point.
    std::optional<test::InstalledSeam<Timers>> _timers;
    db::Database _db;
    std::unique_ptr<RowStore> _store;
    std::unique_ptr<PanelScreen> _view;

    // Stores the record before a panel is made for it, so the panel opens as one for an existing
    // record. The returned copy has the id under which the store and the row can be asked.
    StoredFake stored(const QString& title) {
        StoredFake r;
        r.title = title;
        auto saved = _store->set(r);
        // A failed fixture ends the whole run, because this function returns a value and so cannot
        // use QVERIFY, and a test without its record would fail in misleading ways.
        if (!test::waitSettled(saved) || saved.hasError()) qFatal("could not store the fixture");
        return r;
    }

    // Opens the panel in routes and shows its view, as the root layout does.
    PanelScreen* show(const std::shared_ptr<Panel>& panel, double width = 480) {
        // The panel may already be open, as when a drag goes on in a new view. The view is then
        // made over the same front panel.
        routes().openPanel(panel);
        // This replaces the view of an earlier show(), so a pointer kept from that call is no
        // longer valid.
        _view = std::make_unique<PanelScreen>(routes().frontPanel(), width);
        _view->resize(int(width), 640);
        _view->show();
        if (!QTest::qWaitForWindowExposed(_view.get())) qWarning("view not exposed");
        return _view.get();
    }

    // A record that is not in the store, such as a bare StoredFake, gives a panel for a new
    // record. One that came from stored() gives a panel for an existing record.
    std::shared_ptr<Panel> panelOf(const StoredFake& r, QList<PanelTab> tabs = threeTabs()) {
        return Panel::create(QStringLiteral("patients"), r, *_store, std::move(tabs));
    }

    // A write through this reference goes past the widgets and sends no signal. The frame learns
    // of it only when its change check next compares the records.
    static StoredFake& model(PanelScreen* view) { return *view->panel()->model<StoredFake>(); }

    // Makes SQLite itself refuse the writes, so the error takes the real way from the database to
    // the dialog. RAISE(ABORT) undoes the statement and reports the message. The message stands
    // between single quotes in the SQL, so it must not contain one, and the kind of write is part
    // of the trigger's name, so each kind can be refused once per test.
    void failWritesWith(const QString& message, const char* when) {
        auto made = _db.execute(QString("CREATE TRIGGER refuse_%1 BEFORE %1 ON patients BEGIN SELECT RAISE(ABORT, '%2'); END")
                                    .arg(when, message));
        // A failure here returns only from this helper. The test is marked as failed, yet the
        // lines after the call still run.
        QVERIFY(test::waitSettled(made));
        QCOMPARE(test::settledError(made), QString());
    }

    void waitModified(PanelScreen* view, bool value) {
        // Waits for the periodic check and does not run it, so the timer is tested along with the
        // comparison. The limit of 1500 ms leaves ample room for an interval of 20 ms.
        QTRY_COMPARE_WITH_TIMEOUT(view->panel()->modified(), value, 1500);
    }

private slots:
    void init() {
        // The change check runs every few milliseconds, not every 750.
        _timers.emplace(timersSeam(), std::make_shared<test::ShortTimers>(test::ShortTimers::Lengths{
                                          {Interval::panelChangeCheck, std::chrono::milliseconds(20)}}));
        test::openDatabaseInNewFolder(_dir, _db);
        // A failed check inside the helper returns from the helper alone. Without this line the
        // store would be made over a database that did not open.
        if (QTest::currentTestFailed()) return;
        _store = std::make_unique<RowStore>();
        // The first load has to be over before a test stores records or makes panels, so that it
        // cannot arrive in the middle of one.
        QVERIFY(test::waitSettled(_store->firstLoad()));
        // Routes and theme are shared by the whole run. Tests here minimize the panels, drag the
        // width to 580 and switch to dark, so each one starts from fixed values.
        routes().panels.set({});
        routes().panelsMinimized.set(false);
        routes().panelWidth.set(480);
        Theme::apply(ThemeMode::light);
    }
    void cleanup() {
        // Taken down from the user to what it uses: the view, the panels, the queued deliveries
        // while the store still exists, then the store and the database. The folder goes only
        // after the database is shut down, since its file lies there.
        _view.reset();
        routes().panels.set({});
        QVERIFY(test::runQueued());
        _store.reset();
        db::DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setAppSupportDir(QString());
        _dir.reset();
        // The short intervals stay in place until the view, which runs the change check, is gone.
        _timers.reset();
    }

    // The mark is no flag that stays once it is set. The check compares the working record with
    // the one that was opened, so typing a note sets the mark and taking the same note out clears
    // it, and the button changes between Cancel and Close with it.
    void modifiedFollowsTheEditWithin750ms() {
        auto* view = show(panelOf(stored("Ali")));
        view->checkForChanges();
        QVERIFY(!view->panel()->modified());
        QElapsedTimer clock;
        clock.start();
        model(view).note = "allergic to latex";
        waitModified(view, true);
        // The bound follows the interval in use and adds 250 ms for a slow machine: with 20 ms it
        // comes to 270 ms.
        QVERIFY2(clock.elapsed() <= intervalOf(Interval::panelChangeCheck).count() + 250, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(view->bottomControls()->cancelButton()->text(), QString("Cancel"));
        model(view).note.clear();  // back to the exact former value
        waitModified(view, false);
        QCOMPARE(view->bottomControls()->cancelButton()->text(), QString("Close"));
    }

    void saveOfAnUnmodifiedPanelDoesNothing() {
        auto* view = show(panelOf(stored("Ali")));
        // The fixture itself was stored through set(), so the calls are counted from here and not
        // from zero.
        const int before = _store->setCalls;
        QTest::mouseClick(view->bottomControls()->saveButton(), Qt::LeftButton);
        // Edited, but the change check has not run yet: still nothing.
        model(view).note = "x";
        // The click follows the edit without waiting for the timer, so the panel is not marked
        // yet. Save goes by that mark and makes no comparison of its own.
        QTest::mouseClick(view->bottomControls()->saveButton(), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QCOMPARE(_store->setCalls, before);
        QCOMPARE(routes().panels().size(), 1);
        QVERIFY(!view->openDialog());
    }

    // Follows a new record through a save: what the store gets, what the subscriber gets, and how
    // the panel changes from one for a new record into one for a stored record.
    void saveHandsACopyClosesAndDelivers() {
        auto panel = panelOf(StoredFake{});
        std::optional<StoredFake> delivered;
        // Subscribed before the save, so the delivery cannot be missed. The error callback stays
        // empty because this test looks at the record alone.
        panel->completion<StoredFake>().subscribe([&](const StoredFake& r) { delivered = r; },
                                                  [](std::exception_ptr) {});
        auto* view = show(panel);
        QVERIFY(view->isNew());
        QCOMPARE(panel->identifier, QString("new+patients"));
        model(view).title = "Nour";
        waitModified(view, true);
        const int notices = routes().notificationCount;
        view->save();
        // The panel is busy as soon as save() returns, before the write has ended. The next line
        // relies on this to edit while the write is still running.
        QVERIFY(panel->busy());
        // An edit made while the write runs does not reach the store.
        model(view).note = "after the save";
        QTRY_VERIFY(routes().panels().isEmpty());
        QVERIFY(!panel->busy());
        QCOMPARE(routes().notificationCount, notices + 1);
        QVERIFY(delivered);
        QCOMPARE(delivered->title, QString("Nour"));
        // The note was typed after save() had taken its copy, so it must be missing from the
        // delivered record and from the store's.
        QCOMPARE(delivered->note, QString());
        QCOMPARE(_store->find(panel->recordId())->note, QString());
        // After the save the panel goes by the record's id and no longer by new+patients, and its
        // fixed title is unset.
        QCOMPARE(panel->identifier, panel->recordId());
        QVERIFY(!panel->title);
        // Besides the store's record the row is asked for as well, so a save that changed only the
        // record in memory would not pass.
        auto title = _store->rowTitle(panel->recordId());
        QVERIFY(test::waitSettled(title));
        QCOMPARE(title.value(), QString("Nour"));
    }

    void validationErrorShowsItsSentenceAndStaysOpen() {
        auto panel = panelOf(StoredFake{});
        bool delivered = false;
        panel->completion<StoredFake>().subscribe([&](const StoredFake&) { delivered = true; },
                                                  [](std::exception_ptr) {});
        auto* view = show(panel);
        // The record gets a note but no title. The note makes the panel count as modified, so Save
        // goes ahead and reaches the check of the name.
        model(view).note = "no name yet";
        waitModified(view, true);
        QTest::mouseClick(view->bottomControls()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(view->openDialog());
        // The dialog may exist before it is shown, so its being visible is waited for separately.
        QTRY_VERIFY(view->openDialog()->isVisible());
        QCOMPARE(dialogText(view->openDialog()), QString("Please enter the patient's name."));
        QCOMPARE(view->openDialog()->titleLabel()->text(), QString("Error"));
        QVERIFY(dialogButton(view->openDialog(), "Close"));
        // A refused record must leave the panel as it was: not busy, still open and still
        // modified, so the user can correct it and save again.
        QVERIFY(!panel->busy());
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(model(view).note, QString("no name yet"));
        QVERIFY(panel->modified());
        // Deliveries are queued. Without running them first, a wrong one would still be waiting
        // and the next line would pass.
        QVERIFY(test::runQueued());
        QVERIFY(!delivered);
        dialogButton(view->openDialog(), "Close")->click();
        QTRY_VERIFY(!view->openDialog());
        QCOMPARE(routes().panels().size(), 1);
    }

    void failedWriteKeepsThePanelOpenWithTheEdits() {
        // The record is stored before the triggers exist. In the other order the fixture's own
        // write would be refused and end the run.
        auto* view = show(panelOf(stored("Ali")));
        // Updates and inserts are both refused, so the test does not depend on which of them the
        // store uses to save.
        failWritesWith("disk is full", "UPDATE");
        failWritesWith("disk is full", "INSERT");
        model(view).title = "Ali Ben";
        waitModified(view, true);
        const int notices = routes().notificationCount;
        view->save();
        QTRY_VERIFY(view->openDialog());
        QVERIFY2(dialogText(view->openDialog()).contains("disk is full"), qPrintable(dialogText(view->openDialog())));
        QVERIFY(!view->panel()->busy());
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(model(view).title, QString("Ali Ben"));
        // The notice belongs to a successful save, so its count must not move.
        QCOMPARE(routes().notificationCount, notices);
        auto title = _store->rowTitle(view->panel()->recordId());
        QVERIFY(test::waitSettled(title));
        // The row still holds the old title while the panel keeps the new one, so nothing is lost
        // on either side and the save can be tried again.
        QCOMPARE(title.value(), QString("Ali"));
    }

    void saveErrorMessage_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prefix removed") << "Exception: Please select a patient." << "Please select a patient.";
        // Taking the prefix off leaves nothing to show, so the general sentence stands in, as it
        // does for an empty error.
        QTest::newRow("only the prefix") << "Exception: " << "An unknown error occurred";
        QTest::newRow("empty") << "" << "An unknown error occurred";
        QTest::newRow("no prefix, trimmed") << "  disk is full \n" << "disk is full";
        // The prefix counts only at the very start, so this text comes out unchanged.
        QTest::newRow("prefix not at the start") << "Error Exception: x" << "Error Exception: x";
        // One prefix is taken off and not two: "Exception: Exception: x" becomes "Exception: x".
        QTest::newRow("first occurrence only") << "Exception: Exception: x" << "Exception: x";
    }
    void saveErrorMessage() {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        // The namespace has to be written out, because inside the class the plain name means this
        // test slot, which hides the function.
        QCOMPARE(kalvo::saveErrorMessage(error), shown);
    }

    void archiveAndRestoreChangeBothRecordsAndWaitForSave() {
        const StoredFake r = stored("Ali");
        auto* view = show(panelOf(r));
        auto* controls = view->bottomControls();
        QVERIFY(controls->archiveButton()->isVisible());
        QVERIFY(!controls->restoreButton()->isVisible());
        QCOMPARE(controls->archiveButton()->text(), QString("Archive Item"));
        QTest::mouseClick(controls->archiveButton(), Qt::LeftButton);
        // The click changes the working record and the store's record at once, without Save and
        // without closing the panel. The panel then counts as modified, as the record was opened
        // without the flag.
        QCOMPARE(model(view).archived, std::optional<bool>(true));
        QCOMPARE(_store->find(r.id)->archived, std::optional<bool>(true));
        QVERIFY(controls->restoreButton()->isVisible());
        QVERIFY(!controls->archiveButton()->isVisible());
        QCOMPARE(controls->restoreButton()->text(), QString("Restore Item"));
        QCOMPARE(view->header()->titleIcon(), QString("archive"));
        waitModified(view, true);
        QCOMPARE(routes().panels().size(), 1);

        QTest::mouseClick(controls->restoreButton(), Qt::LeftButton);
        // The two records end up different. The working one loses the flag, so it equals the
        // record that was opened and the panel is unmodified again, while the store's one says
        // false outright.
        QCOMPARE(model(view).archived, std::nullopt);  // unset, not false
        QVERIFY(!view->panel()->subject().jsonText().contains("archived"));
        QCOMPARE(_store->find(r.id)->archived, std::optional<bool>(false));
        QVERIFY(controls->archiveButton()->isVisible());
        QCOMPARE(view->header()->titleIcon(), QString("edit"));
        waitModified(view, false);  // the record was opened without the flag
    }

    void newRecordHasNoDeleteArchiveOrRestore() {
        auto* view = show(panelOf(StoredFake{}));
        auto* c = view->bottomControls();
        QVERIFY(!c->deleteButton()->isVisible());
        QVERIFY(!c->archiveButton()->isVisible());
        QVERIFY(!c->restoreButton()->isVisible());
        QVERIFY(c->saveButton()->isVisible());
        QVERIFY(c->cancelButton()->isVisible());
        QCOMPARE(view->header()->titleIcon(), QString("add"));
        // The delete button is hidden here, so the method is called directly: it has to refuse a
        // new record itself, as there is nothing stored to delete.
        view->confirmDelete();
        QVERIFY(!view->openDialog());
    }

    void deleteOnlyAfterConfirmation_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("back") << "Back" << false;
        // No button has this text. It is a mark for the test below to press Escape on the dialog.
        QTest::newRow("escape") << "<esc>" << false;
        QTest::newRow("delete") << "Delete" << true;
    }
    void deleteOnlyAfterConfirmation() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        const StoredFake r = stored("Ali");
        auto panel = panelOf(r);
        bool delivered = false;
        panel->completion<StoredFake>().subscribe([&](const StoredFake&) { delivered = true; },
                                                  [](std::exception_ptr) {});
        auto* view = show(panel);
        QTest::mouseClick(view->bottomControls()->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(view->openDialog() && view->openDialog()->isVisible());
        QCOMPARE(dialogText(view->openDialog()), QString("Are you sure you want to delete this item?"));
        if (answer == "<esc>")
            QTest::keyClick(view->openDialog(), Qt::Key_Escape);
        else
            dialogButton(view->openDialog(), answer)->click();
        QTRY_VERIFY(!view->openDialog());
        // Only the confirmed delete is waited for. In the other rows nothing should happen, so
        // there is nothing to wait for, and running the queued work next gives a wrong deletion
        // the chance to show.
        if (deleted) QTRY_VERIFY(routes().panels().isEmpty());
        QVERIFY(test::runQueued());
        QCOMPARE(routes().panels().isEmpty(), deleted);
        // Each comparison takes the expected value from the row of data: after Delete the record,
        // its title in the table and the panel are all gone, and after Back or Escape all three
        // are still there.
        QCOMPARE(_store->find(r.id) == nullptr, deleted);
        auto title = _store->rowTitle(r.id);
        QVERIFY(test::waitSettled(title));
        QCOMPARE(title.value().isEmpty(), deleted);
        // The completion delivers a saved record. A deleted one must not reach those who wait for
        // it.
        QVERIFY(!delivered);
        QVERIFY(!panel->busy());
    }

    void failedDeleteShowsTheErrorAndStaysOpen() {
        const StoredFake r = stored("Ali");
        auto* view = show(panelOf(r));
        // Set after the record was stored. Only deleting is refused, so the record exists and the
        // failure comes from the confirmed delete.
        failWritesWith("database is locked", "DELETE");
        view->confirmDelete();
        QTRY_VERIFY(view->openDialog());
        dialogButton(view->openDialog(), "Delete")->click();
        // The error comes in a second dialog after the question. The dialog is asked for again on
        // each try, because a pointer to the first one would not show the new text.
        QTRY_VERIFY(view->openDialog() && dialogText(view->openDialog()).contains("database is locked"));
        QCOMPARE(routes().panels().size(), 1);
        QVERIFY(!view->panel()->busy());
        auto title = _store->rowTitle(r.id);
        QVERIFY(test::waitSettled(title));
        QCOMPARE(title.value(), QString("Ali"));
    }

    void closeAsksOnlyWhenModified() {
        auto* view = show(panelOf(stored("Ali")));
        // Without changes the panel closes within the call itself, so the next line needs no wait.
        view->closeOrConfirmCancel();
        QVERIFY(routes().panels().isEmpty());

        view = show(panelOf(stored("Nour")));
        model(view).note = "x";
        waitModified(view, true);
        QTest::mouseClick(view->bottomControls()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(view->closeConfirmation() && view->closeConfirmation()->isVisible());
        // The confirmation is reached through closeConfirmation() and its buttons by object name,
        // unlike the dialogs found through openDialog().
        auto* back = view->closeConfirmation()->findChild<QPushButton*>("closeButtonInDialog_back");
        QVERIFY(back);
        back->click();
        // It may be hidden or already deleted after Back. Either way it is closed.
        QTRY_VERIFY(!view->closeConfirmation() || !view->closeConfirmation()->isVisible());
        QCOMPARE(routes().panels().size(), 1);
        QVERIFY(view->panel()->modified());

        // The close button in the header has to ask just as the Cancel button below does, or
        // changes could be lost by that way out.
        QTest::mouseClick(view->header()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(view->closeConfirmation() && view->closeConfirmation()->isVisible());
        view->closeConfirmation()->findChild<QPushButton*>("panelCloseSure")->click();
        QVERIFY(routes().panels().isEmpty());
        // The view is still held by the test, so the closed panel can be asked for its id. The
        // note typed into the working record never reached the store.
        QCOMPARE(_store->find(view->panel()->recordId())->note, QString());
    }

    void busyShowsOnlyProgress() {
        auto* view = show(panelOf(stored("Ali")));
        // Busy is set by hand in place of a running write, so the state lasts as long as the
        // checks need. Clearing it must bring the buttons back.
        view->panel()->busy.set(true);
        QTRY_VERIFY(!view->header()->closeButton()->isVisible());
        QVERIFY(!view->bottomControls()->saveButton()->isVisible());
        QVERIFY(view->bottomControls()->findChild<QWidget*>("panelProgressBar")->isVisible());
        view->panel()->busy.set(false);
        QTRY_VERIFY(view->header()->closeButton()->isVisible());
    }

    void tabsThatNeedASavedRecord() {
        auto* view = show(panelOf(StoredFake{}));
        QTabBar* bar = view->tabStrip()->tabBar();
        QVERIFY(bar->isTabEnabled(0));
        QVERIFY(bar->isTabEnabled(1));
        // The third tab is the one that needs a saved record, and this panel was opened for a new
        // one.
        QVERIFY(!bar->isTabEnabled(2));
        QCOMPARE(bar->tabText(0), QString("Patient Details"));
        QVERIFY(bar->tabText(1).isEmpty());  // only the selected tab shows its title
        QVERIFY(view->findChild<QLabel*>("body:details"));
        view->panel()->tabIndex.set(1);
        QTRY_VERIFY(view->findChild<QLabel*>("body:notes"));
        // The next arrow stops at the last enabled tab.
        QVERIFY(!view->tabStrip()->nextButton()->isVisible());
        QVERIFY(view->tabStrip()->previousButton()->isVisible());
        // Left Control + Tab wraps to the first tab.
        sendKey(view, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kLeftControl);
        sendKey(view, QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, kTab);
        QCOMPARE(view->panel()->tabIndex(), 0);
        sendKey(view, QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, kTab);
        QCOMPARE(view->panel()->tabIndex(), 1);
    }

    void footerShowsUnderItsTab() {
        auto* view = show(panelOf(stored("Ali")));
        QVERIFY(view->tabStrip()->tabBar()->isTabEnabled(2));
        // The footer does not exist before its tab is chosen, and it is removed when another tab
        // comes forward. It is not merely hidden, since findChild() would find a hidden one too.
        QVERIFY(!view->findChild<QLabel*>("body:footer"));
        view->panel()->tabIndex.set(2);
        QTRY_VERIFY(view->findChild<QLabel*>("body:footer"));
        QVERIFY(view->findChild<QLabel*>("body:footer")->isVisible());
        view->panel()->tabIndex.set(0);
        QTRY_VERIFY(!view->findChild<QLabel*>("body:footer"));
    }

    void onlyAFreshLeftControlSwitchesTabs_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("tab");
        // The steps are sent in order, then Tab follows. A tab of 1 means that Tab moved on from
        // the first tab, and 0 that it did nothing.
        QTest::newRow("left control") << "down" << 1;
        QTest::newRow("right control never") << "right" << 0;
        QTest::newRow("auto-repeat clears the flag") << "down,repeat" << 0;
        QTest::newRow("release clears the flag") << "down,up" << 0;
        // The repeat clears the flag and a new press after the release sets it again, so one
        // cleared flag does not switch the keys off for good.
        QTest::newRow("pressed again after repeat") << "down,repeat,up,down" << 1;
    }
    void onlyAFreshLeftControlSwitchesTabs() {
        QFETCH(QString, steps);
        QFETCH(int, tab);
        auto* view = show(panelOf(stored("Ali")));
        for (const QString& step : steps.split(',')) {
            if (step == "down") sendKey(view, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kLeftControl);
            if (step == "repeat")
                sendKey(view, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kLeftControl, true);
            if (step == "up") sendKey(view, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, kLeftControl);
            if (step == "right") sendKey(view, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kRightControl);
        }
        // Tab arrives with the Control modifier in each of the rows, so the modifier alone must
        // not be enough. What decides is the flag kept from the Control events before it.
        sendKey(view, QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, kTab);
        QCOMPARE(view->panel()->tabIndex(), tab);
    }

    void arrowsMoveBetweenEnabledTabs() {
        auto* view = show(panelOf(StoredFake{}));
        QVERIFY(view->tabStrip()->nextButton()->isVisible());
        QVERIFY(!view->tabStrip()->previousButton()->isVisible());
        view->tabStrip()->nextButton()->click();
        QCOMPARE(view->panel()->tabIndex(), 1);
        // The third tab needs a saved record: no next arrow, and a swipe to
        // the left stays.
        QTRY_VERIFY(!view->tabStrip()->nextButton()->isVisible());
        // Called directly in place of a swipe. It has to respect the disabled tab itself, since
        // the hidden arrow does not stop it.
        view->selectNext();
        QCOMPARE(view->panel()->tabIndex(), 1);
        QVERIFY(view->tabStrip()->previousButton()->isVisible());
        view->tabStrip()->previousButton()->click();
        QCOMPARE(view->panel()->tabIndex(), 0);
        // At the first tab this stays put. Unlike Control with Tab, the arrows and swipes do not
        // wrap around.
        view->selectPrevious();
        QCOMPARE(view->panel()->tabIndex(), 0);
    }

    void resizeWidth_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<double>("width");
        // The panel lies on the right, so moving left is negative and widens it: 480 - (-100) =
        // 580.
        QTest::newRow("towards the main screen widens") << 480.0 << -100.0 << false << 580.0;
        QTest::newRow("away narrows") << 480.0 << 50.0 << false << 430.0;
        // 480 + 1000 would be 1480, which is held at the upper limit of 720.
        QTest::newRow("far beyond the widest") << 480.0 << -1000.0 << false << 720.0;
        // 480 - 1000 would be below zero, which is held at the lower limit of 360.
        QTest::newRow("far beyond the narrowest") << 480.0 << 1000.0 << false << 360.0;
        // In a right-to-left layout the sign turns round: 480 + 100 = 580.
        QTest::newRow("right to left widens to the right") << 480.0 << 100.0 << true << 580.0;
        QTest::newRow("right to left, beyond both") << 480.0 << -1000.0 << true << 360.0;
    }
    void resizeWidth() {
        QFETCH(double, start);
        QFETCH(double, dx);
        QFETCH(bool, rtl);
        QFETCH(double, width);
        QCOMPARE(PanelResizeDrag::widthAfterDrag(start, dx, rtl), width);
    }

    // The state of a drag lies in the one PanelResizeDrag and not in the strip, because the strip
    // is destroyed with its view when the width changes. The second view never gets a mouse press
    // and must still carry the drag on.
    void dragGoesOnAcrossANewView() {
        auto* view = show(panelOf(stored("Ali")));
        auto* strip = view->resizeStrip();
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->geometry().left(), 0);
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(8, 100));
        QVERIFY(PanelResizeDrag::instance().isResizing());
        // The move is built by hand so that it carries the held left button and a global position.
        // It goes 40 to the left of the press, so the width becomes 480 + 40 = 520.
        QMouseEvent move(QEvent::MouseMove, QPointF(8 - 40, 100), strip->mapToGlobal(QPointF(8 - 40, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        QCOMPARE(routes().panelWidth(), 520.0);
        // The root layout replaces the view at the new width; the drag goes on.
        const QPointF origin = strip->mapToGlobal(QPointF(8, 100));
        _view.reset();
        auto* next = show(routes().frontPanel(), 520);
        // The local position equals that of the press, and only the global one lies 100 to its
        // left. The expected 580 is the starting 480 plus 100; counting from the new width of 520
        // would give 620.
        QMouseEvent further(QEvent::MouseMove, QPointF(8, 100), origin - QPointF(100, 0), Qt::NoButton,
                            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(next->resizeStrip(), &further);
        QCOMPARE(routes().panelWidth(), 580.0);
        // The release comes to the second strip and must end the drag that the first one began.
        QTest::mouseRelease(next->resizeStrip(), Qt::LeftButton, {}, QPoint(8, 100));
        QVERIFY(!PanelResizeDrag::instance().isResizing());
    }

    void minimizedNarrowPanelShowsOnlyItsHeader() {
        auto* view = show(panelOf(stored("Ali")), 600);
        // In a window narrower than 710, as the root layout tells it.
        view->setLayoutWidth(600);
        QVERIFY(view->header()->minimizeButton()->isVisible());
        QTest::mouseClick(view->header()->minimizeButton(), Qt::LeftButton);
        QVERIFY(routes().panelsMinimized());
        // The header alone stays, so a minimized panel can still be brought back by clicking it.
        QTRY_VERIFY(!view->tabStrip()->isVisible());
        QVERIFY(!view->bottomControls()->isVisible());
        QVERIFY(!view->resizeStrip()->isVisible());
        QVERIFY(view->header()->isVisible());
        // The click goes to the header itself, at a point meant to miss its buttons, and has to
        // open the panel again.
        QTest::mouseClick(view->header(), Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(!routes().panelsMinimized());
        QTRY_VERIFY(view->tabStrip()->isVisible());
    }

    void switcherListsNewestFirstAndBringsToFront() {
        // Panels are told apart by the time they were made.
        qint64 nowMs = clock::nowMs();
        // The clock stands still unless the test moves it, so the two panels are made 2 ms apart
        // whatever the speed of the machine. The function reads nowMs by reference, and nowMs is
        // declared first, so it outlives the installed clock.
        test::InstalledSeam<Clock> stepped(clockSeam(), std::make_shared<test::FakeClock>(std::function<QDateTime()>(
                                                            [&nowMs] { return QDateTime::fromMSecsSinceEpoch(nowMs); })));
        const StoredFake older = stored("Older");
        auto first = panelOf(older);
        routes().openPanel(first);
        nowMs += 2;
        auto* view = show(panelOf(stored("Newer")));
        QTRY_VERIFY(view->header()->switcherButton()->isVisible());
        QCOMPARE(view->header()->switcherButton()->text(), QString("2"));
        // Minimized first, so that the last check can show that choosing a panel from the menu
        // also opens the panels again.
        routes().panelsMinimized.set(true);
        PanelSwitcher menu(view->panel(), view);
        const auto actions = menu.actions();
        QCOMPARE(actions.size(), 2);
        // The newest comes first, so entry 0 is the panel made after the clock moved, and it is
        // checked because the menu was opened from its view.
        QVERIFY(actions[0]->isChecked());  // this view's panel, the newer one
        QCOMPARE(PanelSwitcher::itemText(*first), QString("Item: Older"));
        actions[1]->trigger();
        QCOMPARE(routes().frontPanel(), first);
        QVERIFY(!routes().panelsMinimized());
    }

    void storedPhotoListFollowsIntoTheWorkingCopy() {
        StoredFake r = stored("Ali");
        auto* view = show(panelOf(r));
        // An edit not yet saved. Taking over the photos must not replace the rest of the working
        // record.
        model(view).note = "kept";
        int rebuilt = 0;
        // Counts the values sent on the tab index's stream. The test never changes the tab, so a
        // value that arrives here comes from the frame after the photos changed.
        auto counting = view->panel()->tabIndex.stream().listen([&rebuilt](const int&) { ++rebuilt; });
        r.imgs = QStringList{"a.jpg", "b.jpg"};
        // The change is put into the observable records directly, without a write through set(),
        // as only the view's following of them is tested.
        _store->observableDict.set(r);  // the gallery saved new photos
        QTRY_COMPARE(model(view).imgs, (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(model(view).note, QString("kept"));
        QTRY_VERIFY(rebuilt >= 1);
        // The same number of photos: nothing taken.
        r.imgs = QStringList{"c.jpg", "d.jpg"};
        _store->observableDict.set(r);
        // The change is given time to arrive. Otherwise the old list would still be there simply
        // because nothing had been delivered yet.
        QVERIFY(test::runQueued());
        QCOMPARE(model(view).imgs, (QStringList{"a.jpg", "b.jpg"}));
    }

    void screenshotsOfAThreeTabPanel_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenshotsOfAThreeTabPanel() {
        QFETCH(bool, dark);
        Theme::apply(dark ? ThemeMode::dark : ThemeMode::light);
        // A second open panel, so that the header in the picture also has its switcher.
        routes().openPanel(panelOf(stored("Older panel")));
        auto panel = panelOf(stored("Samira Haddad"));
        auto* view = show(panel, 480);
        // Changed and waited for, so the picture shows the buttons of a modified panel.
        model(view).note = "changed";
        waitModified(view, true);
        view->resize(480, 420);
        QVERIFY(test::runQueued());
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        // Pictures are written only when the variable names a folder. Without it the test still
        // builds and lays out the panel in both themes.
        if (!dir.isEmpty()) QVERIFY(view->grab().save(dir + QString("/panel_%1.png").arg(dark ? "dark" : "light")));
        Theme::apply(ThemeMode::light);
    }

    void newRecordIgnoresOtherRecordsPhotos() {
        auto* view = show(panelOf(StoredFake{}));
        StoredFake other = stored("Other");
        other.imgs = QStringList{"x.jpg"};
        // The other record has one photo and the new one none, so the counts differ. Only the
        // check of whose photos they are can keep the list empty.
        _store->observableDict.set(other);
        QVERIFY(test::runQueued());
        QVERIFY(model(view).imgs.isEmpty());
    }

    // An edit moved over another stored version of its record (after a
    // restore): what the edit changed, added or cleared stays so; every
    // other field is the stored one's.
    void anEditMovedOverTheStoredRecordKeepsOnlyWhatItChanged_data() {
        // The base is the record as the edit found it, edited is the working copy, and stored is
        // what the store holds now. A field counts as edited when base and edited differ.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("merged");
        QTest::newRow("nothing stored changed") << R"({"id":"a","title":"Old","note":"n"})"
                                                << R"({"id":"a","title":"New","note":"n"})"
                                                << R"({"id":"a","title":"Old","note":"n"})"
                                                << R"({"id":"a","title":"New","note":"n"})";
        // The title differs between base and edited, so New stays. The note is the same in both,
        // so the stored "restored" is taken.
        QTest::newRow("another field stored otherwise") << R"({"id":"a","title":"Old","note":"n"})"
                                                        << R"({"id":"a","title":"New","note":"n"})"
                                                        << R"({"id":"a","title":"Old","note":"restored"})"
                                                        << R"({"id":"a","title":"New","note":"restored"})";
        // Both sides changed the title, and the edit wins over the stored value.
        QTest::newRow("the edited field stored otherwise") << R"({"id":"a","title":"Old"})"
                                                           << R"({"id":"a","title":"New"})"
                                                           << R"({"id":"a","title":"Restored"})"
                                                           << R"({"id":"a","title":"New"})";
        // The note is in the base but not in the edited record, so it was cleared. It stays away
        // even though the stored record has a new text for it.
        QTest::newRow("a field the edit cleared") << R"({"id":"a","title":"T","note":"n"})"
                                                  << R"({"id":"a","title":"T"})"
                                                  << R"({"id":"a","title":"T","note":"restored"})"
                                                  << R"({"id":"a","title":"T"})";
        QTest::newRow("a field the edit filled") << R"({"id":"a","title":"T"})"
                                                 << R"({"id":"a","title":"T","note":"typed"})"
                                                 << R"({"id":"a","title":"T"})"
                                                 << R"({"id":"a","title":"T","note":"typed"})";
        // The flag is in neither base nor edited, so the edit did not touch it and the stored
        // value is kept.
        QTest::newRow("a field only the stored one has") << R"({"id":"a","title":"Old"})"
                                                         << R"({"id":"a","title":"New"})"
                                                         << R"({"id":"a","title":"Old","archived":true})"
                                                         << R"({"id":"a","title":"New","archived":true})";
    }
    void anEditMovedOverTheStoredRecordKeepsOnlyWhatItChanged() {
        QFETCH(QString, base);
        QFETCH(QString, edited);
        // Inside this function the name means the column of the data and hides the helper stored()
        // of the class.
        QFETCH(QString, stored);
        QFETCH(QString, merged);
        using Json = nlohmann::ordered_json;
        // Gives the ordered kind of JSON object, which editsOverStored() is called with. The
        // comparison below turns both sides into the unordered kind.
        const auto parsed = [](const QString& text) { return Json::parse(text.toStdString()); };
        // Compared as unordered objects: the order of keys is not asked for.
        QCOMPARE(nlohmann::json(editsOverStored(parsed(base), parsed(edited), parsed(stored))),
                 nlohmann::json(parsed(merged)));
    }
};

// The test class is defined in this source file, so the moc output included below is what makes
// its slots known to the test run.
KALVO_UI_TEST_MAIN(TestPanelScreen)
#include "test_panel_screen.moc"
