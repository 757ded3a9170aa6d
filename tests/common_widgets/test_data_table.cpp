// The data table on screen: chips by window width and open panels, pills
// setting the search, row menus, archiving the selection, paging and
// refreshing in place.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_list_controller.h"
#include "common_widgets/data_table/data_table_pagination.h"
#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_search_field.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/info_bar.h"
#include "core/pending.h"
#include "support/ink_columns.h"
#include "services/localization/localization.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// A label key that has no visible letters: pillColoursAndTags expects a pill with this key to be
// narrower than one that also shows a key.
const QString kTag1 = QString(QChar(0x200B));

// The label order is relied on below: labels[0] is the age, sort key 0 means Age and key 1 means
// Gender. The title is not a label and sorts under key -1.
DataTableItem patient(const QString& id, const QString& title, const QString& age, const QString& gender,
                      bool archived = false) {
    DataTableItem i;
    i.id = id;
    i.title = title;
    i.archived = archived;
    // The visit text comes from the length of the id, so "p1" gives "2 days ago" and "p10" gives
    // "3 days ago". Keep that in mind when a search term holds a digit.
    i.labels = {{"Age", age}, {"Gender", gender}, {"Last visit", QString::number(id.size()) + " days ago"}};
    return i;
}

// Ids are not padded but titles are, so "Patient 02" sorts before "Patient 10" and title order
// equals number order up to 99. Ages run from 21 upwards in the same order, and odd numbers are
// "Male". Index k in the vector holds record p(k+1).
std::vector<DataTableItem> patients(int n) {
    std::vector<DataTableItem> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(patient("p" + QString::number(i), QString("Patient %1").arg(i, 2, 10, QLatin1Char('0')),
                              QString::number(20 + i), i % 2 ? "Male" : "Female"));
    return out;
}

// A store that records what it was asked.
struct FakeStore {
    // Ids are kept in call order, so a test can compare the order of the writes as well as their
    // number.
    QStringList archived;
    QStringList restored;
    void archive(const QString& id) { archived << id; }
    void unarchive(const QString& id) { restored << id; }
};

// A store whose row writes all fail.
struct FailingStore {
    // One log for both kinds of write, with a prefix telling them apart, so the order across
    // archiving and restoring can be checked in one comparison.
    QStringList asked;
    Pending<void> archive(const QString& id) { return fail("archive:" + id); }
    Pending<void> unarchive(const QString& id) { return fail("restore:" + id); }
    // The call is logged before the failure is returned, so a test sees the attempt even though
    // nothing was written.
    Pending<void> fail(const QString& call) {
        asked << call;
        // failedArchiveWritesShowTheErrorDialog looks for this message in the dialog's labels, so
        // the two texts must change together.
        return Pending<void>::failedWith(KalvoError("database or disk is full"));
    }
};

// A table laid out in `window` with the selection's archive action on
// `store`, and the row menu's archiving too when `rowMenu`.
template <class Store>
DataTable* archivingTable(Store& store, QWidget& window, bool rowMenu) {
    // The window owns both the layout and the table. Callers declare the store before the window,
    // so the table is gone before the store it writes to.
    auto* layout = new QVBoxLayout(&window);
    DataTableOptions options;
    if (rowMenu) options.store = DataTableArchiving::of(store);
    // This is the only action, which gives its button the object name "dataTableAction_0" that the
    // tests look up.
    options.actions = {archiveSelected(DataTableArchiving::of(store))};
    auto* table = new DataTable(std::move(options), {}, &window);
    layout->addWidget(table);
    return table;
}

// Gives one string for each error dialog on screen, its label texts joined by " | ", so the size
// of the list is the number of open dialogs. The search goes through all descendants of the
// window.
QStringList errorDialogTexts(const QWidget& window) {
    QStringList out;
    for (QDialog* dialog : window.findChildren<QDialog*>("saveErrorDialog")) {
        // A closed dialog can remain a child of the window for a while, so only visible ones
        // count.
        if (!dialog->isVisible()) continue;
        QStringList texts;
        for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
        out << texts.join(" | ");
    }
    return out;
}

// A window of a given width holding one table.
struct Fixture {
    // Owns the table through Qt's parent link, so `table` is a plain pointer that is not deleted
    // here. The callbacks capture `this`, so a fixture has to stay where it was built; the QWidget
    // member already rules out copying.
    QWidget window;
    DataTable* table = nullptr;
    FakeStore store;
    QStringList opened;
    QStringList pressedIds;
    // Stands for an open panel that belongs to no particular record. Ids in openPanelIds also
    // count as an open panel, and besides that mark their own records as open.
    bool panelOpen = false;
    QStringList openPanelIds;

    // Builds the table, fills it, sizes the window and only then shows it, so the first layout on
    // screen already has its records and its final width. The height of 700 is the same for each
    // fixture.
    explicit Fixture(int width, std::vector<DataTableItem> items = patients(5), QList<DataTableAction> actions = {}) {
        DataTableOptions options;
        options.store = DataTableArchiving::of(store);
        options.onSelect = [this](const QString& id) { opened << id; };
        options.actions = std::move(actions);
        DataTableHooks hooks;
        // The hooks read the fixture's fields when the table asks. Changing a field tells the
        // table nothing, so a test that flips panelOpen calls refresh() afterwards.
        hooks.anyPanelOpen = [this] { return panelOpen || !openPanelIds.isEmpty(); };
        hooks.panelOpenFor = [this](const QString& id) { return openPanelIds.contains(id); };
        table = new DataTable(std::move(options), std::move(hooks), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        table->setItems(std::move(items));
        window.resize(width, 700);
        window.show();
        // The tests send mouse clicks and compare positions, which need a window that has really
        // been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Finds the row now showing a record. The result is null when the record is on another page,
    // filtered out, or below the view with no row made for it yet, so look the row up again after
    // a change to the list.
    DataTableRow* row(const QString& id) const {
        for (auto* r : table->visibleRows()) {
            if (r->id() == id) return r;
        }
        return nullptr;
    }
    // Looks the box up by its object name, which carries the record's id. It is null for a record
    // without a box; selectionSurvivesPaging uses that to see that p2 has left the page.
    QCheckBox* checkBox(const QString& id) const { return table->findChild<QCheckBox*>("dt_cb_" + id); }
};

// Separators are listed as "|", so one comparison covers the entries, their order and where the
// menu is divided.
QStringList actionTexts(const QMenu* menu) {
    QStringList out;
    for (auto* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// Ids in the order of the table's rows, which makes a sort, a filter or a page change checkable in
// one comparison.
QStringList visibleIds(const DataTable* table) {
    QStringList out;
    for (auto* r : table->visibleRows()) out << r->id();
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot whose name ends in _data
// supplies the rows for the slot it is named after. A new case has to be declared here to be run.
class TestDataTable : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void chipsByWidth_data();
    void chipsByWidth();
    void chipsFollowWindowResize();
    void chipsHiddenWhileAPanelIsOpen();
    void chipTaps();
    void sortBoxAndDirection();
    void pillTapSetsAndClearsSearch();
    void pillColoursAndTags();
    void pillWidthFollowsTextAndFont();
    void typingReplacesPillSearchAndClearButtonClears();
    void rowMenuEntries();
    void rowMenuOmitsArchiveWhileRecordIsOpen();
    void rowTapOpensRecord();
    void rowLineStartsAtTheLeadingEdge_data();
    void rowLineStartsAtTheLeadingEdge();
    void archiveSelectedCountsHiddenSelection();
    void archiveSelectedIgnoresEmptySelection();
    void failedArchiveWritesShowTheErrorDialog();
    void commandBarPassesSelectionInOrder();
    void pagingControls();
    void selectionSurvivesPaging();
    void pagingArrowsPointOutwards_data();
    void pagingArrowsPointOutwards();
    void pageSizeListOpensInsideTheWindow_data();
    void pageSizeListOpensInsideTheWindow();
    void emptyList();
    void refreshKeepsTypedTextFocusAndScroll();
    void aListChangedInPlaceDrawsAsANewTableWould_data();
    void aListChangedInPlaceDrawsAsANewTableWould();
    void rowsBelowTheViewComeWhenScrolledTo();
    void screenshotOfSecondPage();
    void speaksTheInterfaceLanguage();
};

// Qt Test calls this after each test function, and after each data row of one. The flyout hangs on
// a shared instance and a popup on the application, so one left open by a failed check would
// otherwise still be there for the next case.
void TestDataTable::cleanup() {
    if (QFrame* flyout = ArchiveSelectedFlyout::instance().flyout()) flyout->close();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

// The widths sit on both sides of each border: hidden up to 864, shown from 865 to 1000, hidden
// again from 1001 to 1149, and shown from 1150. The rule is not a single threshold, so a change to
// one border needs its own pair of rows.
void TestDataTable::chipsByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    QTest::newRow("800") << 800 << false;
    QTest::newRow("864") << 864 << false;
    QTest::newRow("865") << 865 << true;
    QTest::newRow("950") << 950 << true;
    QTest::newRow("1000") << 1000 << true;
    QTest::newRow("1001") << 1001 << false;
    QTest::newRow("1100") << 1100 << false;
    QTest::newRow("1149") << 1149 << false;
    QTest::newRow("1150") << 1150 << true;
    QTest::newRow("1400") << 1400 << true;
}

void TestDataTable::chipsByWidth() {
    QFETCH(int, width);
    QFETCH(bool, shown);
    Fixture f(width);
    // The borders are one pixel wide, so a window system that changed the requested width would
    // make the next check meaningless. This tells the two failures apart.
    QCOMPARE(f.window.width(), width);
    auto* controller = f.table->listController();
    // isVisibleTo asks whether the widget would show if the window did, so the answer rests on the
    // table's own hiding and not on the state of the window on screen.
    QCOMPARE(controller->chips()->isVisibleTo(&f.window), shown);
    // The sort box and the direction button stay in every case.
    QVERIFY(f.table->findChild<QComboBox*>("dataTableSortBy")->isVisibleTo(&f.window));
    QVERIFY(f.table->findChild<QToolButton*>("toggleSortDirection")->isVisibleTo(&f.window));
    if (shown) {
        QStringList texts;
        // The title chip reads "By Title", while the label chips carry the bare key. The sort box
        // puts "By" before each of its entries.
        for (auto* chip : controller->chipButtons()) texts << chip->text();
        QCOMPARE(texts, (QStringList{"By Title", "Age", "Gender", "Last visit"}));
    }
}

// One table crosses two borders: 1200 shows the chips, 1100 hides them and 900 shows them again.
// Shrinking the window can therefore bring chips back.
void TestDataTable::chipsFollowWindowResize() {
    Fixture f(1200);
    QVERIFY(f.table->listController()->chips()->isVisibleTo(&f.window));
    f.window.resize(1100, 700);
    // The resize reaches the table through events, so the check is repeated until the layout has
    // caught up.
    QTRY_VERIFY(!f.table->listController()->chips()->isVisibleTo(&f.window));
    f.window.resize(900, 700);
    QTRY_VERIFY(f.table->listController()->chips()->isVisibleTo(&f.window));
}

void TestDataTable::chipsHiddenWhileAPanelIsOpen() {
    // At 1200 the width alone would show the chips, so the open panel is the only thing that can
    // hide them here.
    Fixture f(1200);
    QVERIFY(f.table->chipsShown());
    f.panelOpen = true;
    // The hook is asked again during refresh(); setting the flag alone would leave the chips as
    // they were.
    f.table->refresh();
    QVERIFY(!f.table->listController()->chips()->isVisibleTo(&f.window));
    QVERIFY(f.table->findChild<QComboBox*>("dataTableSortBy")->isVisibleTo(&f.window));
    f.panelOpen = false;
    f.table->refresh();
    QVERIFY(f.table->listController()->chips()->isVisibleTo(&f.window));
}

void TestDataTable::chipTaps() {
    Fixture f(1200);
    // The list has the title chip first and then one chip per label key, so chip n stands for sort
    // key n - 1: chip 0 for -1, chip 1 for key 0, Age.
    auto chips = f.table->listController()->chipButtons();
    QCOMPARE(chips.size(), 4);
    QVERIFY(chips.at(0)->isChecked());
    QVERIFY(!chips.at(0)->icon().isNull());
    // The icon belongs to the chip that is checked; an unchecked chip has none.
    QVERIFY(chips.at(1)->icon().isNull());

    // The checked chip reverses the direction.
    QTest::mouseClick(chips.at(0), Qt::LeftButton);
    QCOMPARE(f.table->state().sortDirection(), qint64(-1));
    // The two values of -1 mean different things: above it is the descending direction, here it is
    // the title's sort key, which the tap left alone.
    QCOMPARE(f.table->state().sortBy(), qint64(-1));
    QVERIFY(chips.at(0)->isChecked());

    // Another chip sorts by its key and keeps the direction.
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    QCOMPARE(f.table->state().sortBy(), qint64(0));
    QCOMPARE(f.table->state().sortDirection(), qint64(-1));
    QVERIFY(chips.at(1)->isChecked());
    QVERIFY(!chips.at(0)->isChecked());
    // Ages are 21 to 25 for p1 to p5, so by age with the direction kept at -1 the last record
    // comes first.
    QCOMPARE(visibleIds(f.table), (QStringList{"p5", "p4", "p3", "p2", "p1"}));
}

void TestDataTable::sortBoxAndDirection() {
    // At 800 the chips are hidden, as chipsByWidth checks, so the box and the button are what a
    // user sorts with.
    Fixture f(800);
    auto* box = f.table->findChild<QComboBox*>("dataTableSortBy");
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
    // Entry n stands for sort key n - 1, the same offset as for the chips.
    QCOMPARE(entries, (QStringList{"By Title", "By Age", "By Gender", "By Last visit"}));
    QCOMPARE(box->currentIndex(), 0);

    // setCurrentIndex would not emit activated, which Qt keeps for a user's choice. Entry 2 is "By
    // Gender", so the state gets key 1.
    box->activated(2);  // as a user's choice
    QCOMPARE(f.table->state().sortBy(), qint64(1));
    // "Female" sorts before "Male", which puts p2 and p4 first; records with the same value stay
    // in number order.
    QCOMPARE(visibleIds(f.table), (QStringList{"p2", "p4", "p1", "p3", "p5"}));

    QTest::mouseClick(f.table->findChild<QToolButton*>("toggleSortDirection"), Qt::LeftButton);
    QCOMPARE(f.table->state().sortDirection(), qint64(-1));
    // Emitting the signal did not itself move the box to entry 2. That it stands there shows the
    // box follows the table's state, and that reversing the direction leaves it there.
    QCOMPARE(box->currentIndex(), 2);
}

void TestDataTable::pillTapSetsAndClearsSearch() {
    Fixture f(1200);
    DataTableRow* row = f.row("p1");
    QVERIFY(row);
    DataTablePill* gender = nullptr;
    // The pill is found by its label key and not by position, so the test does not depend on the
    // order of the pills.
    for (auto* pill : row->visiblePills()) {
        if (pill->labelKey() == "Gender") gender = pill;
    }
    QVERIFY(gender);
    QCOMPARE(gender->value(), QString("Male"));
    QVERIFY(!gender->isActive());

    QTest::mouseClick(gender, Qt::LeftButton);
    // The pill's value "Male" becomes a lower-case search term.
    QCOMPARE(f.table->state().searchTerm(), QString("male"));
    auto* search = f.table->searchField();
    // A term set by a pill is not written into the field. The text stays empty and the placeholder
    // shows the term, so what the user types next does not get appended to it.
    QCOMPARE(search->text(), QString());
    QCOMPARE(search->placeholderText(), QString("Filter: male"));
    // "male" is also inside "female": every record matches.
    QCOMPARE(f.table->state().filteredCount(), qsizetype(5));

    // The same pill is now active; tapping it clears the search.
    row = f.row("p1");
    // The pill is looked up again from the row now shown, since the search has refreshed the list
    // since the first one was found.
    DataTablePill* active = nullptr;
    for (auto* pill : row->visiblePills()) {
        if (pill->labelKey() == "Gender") active = pill;
    }
    QVERIFY(active->isActive());
    QTest::mouseClick(active, Qt::LeftButton);
    QCOMPARE(f.table->state().searchTerm(), QString());
    // The placeholder goes back to its resting text once the term is empty.
    QCOMPARE(search->placeholderText(), QString::fromUtf8("🔍 Search..."));

    // An age pill narrows to its value.
    DataTablePill* age = f.row("p3")->visiblePills().at(0);
    QCOMPARE(age->labelKey(), QString("Age"));
    QTest::mouseClick(age, Qt::LeftButton);
    // p3 has the age 20 + 3 = 23. No title from 01 to 05, no other age and no visit text contains
    // "23", so exactly one record is left.
    QCOMPARE(visibleIds(f.table), QStringList{"p3"});
}

void TestDataTable::pillWidthFollowsTextAndFont() {
    // Widths are kept between layouts; a new text or font measures again.
    DataTablePill pill;
    pill.setPill(false, Qt::red, "Age", "Age", "3");
    const int shortValue = pill.sizeHint().width();
    pill.setPill(false, Qt::red, "Age", "Age", "3333333");
    const int longValue = pill.sizeHint().width();
    QVERIFY(longValue > shortValue);
    // Going back to the first text must give the first width again. A width kept from "3333333"
    // would show up here.
    pill.setPill(false, Qt::red, "Age", "Age", "3");
    QCOMPARE(pill.sizeHint().width(), shortValue);
    // Text and colour are the same as before and only the first argument differs, so the extra
    // width comes from that flag alone and a kept width must take it into account too.
    pill.setPill(true, Qt::red, "Age", "Age", "3");
    QVERIFY(pill.sizeHint().width() > shortValue);

    pill.setPill(false, Qt::red, "Age", "Age", "3333333");
    // Sets the starting point for the font check: the same long text in the old font, so that a
    // larger width below can only come from the new font.
    QCOMPARE(pill.sizeHint().width(), longValue);
    // The pills fix their own text sizes; spacing comes from the widget's font.
    QFont wider = pill.font();
    // Adds 10 pixels to the spacing of each letter, which must widen even text whose size the pill
    // fixes itself.
    wider.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    pill.setFont(wider);
    QVERIFY(pill.sizeHint().width() > longValue);
}

void TestDataTable::pillColoursAndTags() {
    DataTableItem tagged = patient("t", "Tagged", "30", "Male");
    // The tag goes after the three ordinary labels, so its pill is expected last.
    tagged.labels.push_back({kTag1, "vip"});
    tagged.labels.push_back({"Age2", std::nullopt});  // no value: no pill
    Fixture f(1200, {tagged});
    const auto pills = f.row("t")->visiblePills();
    QStringList keys;
    for (auto* p : pills) keys << p->labelKey();
    // "Age2" has no value and is missing from this list, though it came after the tag in the
    // record.
    QCOMPARE(keys, (QStringList{"Age", "Gender", "Last visit", kTag1}));
    // Orange, green, teal, blue.
    QCOMPARE(pills.at(0)->color(), QColor(0xFFF7630C));
    // The numbers are read as 0xAARRGGBB, and QColor makes the colour opaque. 0xFF107C10 is red
    // 16, green 124, blue 16.
    QCOMPARE(pills.at(1)->color(), QColor(0xFF107C10));
    QCOMPARE(pills.at(2)->color(), QColor(0xFF00B294));
    QCOMPARE(pills.at(3)->color(), QColor(0xFF0078D4));
    // A tag's key is its zero-width spaces; the pill is narrower than one
    // that also shows a key.
    QCOMPARE(pills.at(3)->labelText(), kTag1);
    QVERIFY(pills.at(3)->sizeHint().width() < pills.at(1)->sizeHint().width());
}

void TestDataTable::typingReplacesPillSearchAndClearButtonClears() {
    Fixture f(1200);
    // Sets the term through the state, as a pill tap does, and leaves the field's own text empty.
    f.table->state().setSearchTerm("male");
    auto* search = f.table->searchField();
    search->setFocus();
    QTest::keyClicks(search, "pat");
    // Had the typing been added to the pill's term, this would hold "malepat". The typed text
    // alone becomes the term.
    QCOMPARE(f.table->state().searchTerm(), QString("pat"));
    QCOMPARE(search->placeholderText(), QString("Filter: pat"));

    // This is the name Qt itself gives the action behind a line edit's clear button. The button
    // has no name of its own to search for.
    auto* clearAction = search->findChild<QAction*>("_q_qlineeditclearaction");
    QVERIFY(clearAction);
    QToolButton* clear = nullptr;
    // A line edit can hold several tool buttons, so the right one is told by its default action.
    for (auto* b : search->findChildren<QToolButton*>()) {
        if (b->defaultAction() == clearAction) clear = b;
    }
    QVERIFY(clear);
    clear->click();
    QCOMPARE(search->text(), QString());
    // Clearing the field must also clear the term in the state; an empty field alone would not
    // prove it, since a pill's term leaves the field empty as well.
    QCOMPARE(f.table->state().searchTerm(), QString());
}

// The menus are built directly from the records and triggered without being shown, so neither a
// window nor a click is needed. The table gets no hooks, so no record counts as open.
void TestDataTable::rowMenuEntries() {
    std::vector<DataTableItem> items{patient("a", "Ann", "30", "Female"), patient("b", "Bob", "40", "Male", true)};
    QStringList pressed;
    DataTableOptions options;
    FakeStore store;
    QStringList opened;
    options.store = DataTableArchiving::of(store);
    options.onSelect = [&opened](const QString& id) { opened << id; };
    options.itemActions = {{QIcon(), "Call", [&pressed](const QString& id) { pressed << "call:" + id; }}};
    DataTable table(std::move(options));
    table.setItems(items);

    // With no parent given the caller owns the menu, which is why it goes straight into a
    // unique_ptr.
    std::unique_ptr<QMenu> ann(table.buildRowMenu("a", nullptr));
    QCOMPARE(actionTexts(ann.get()), (QStringList{"Ann", "|", "Call", "Archive"}));
    std::unique_ptr<QMenu> bob(table.buildRowMenu("b", nullptr));
    // Bob is archived, so the last entry offers the opposite write.
    QCOMPARE(actionTexts(bob.get()), (QStringList{"Bob", "|", "Call", "Restore"}));

    // Entry 0 is the title, which opens the record through onSelect. The separator counts as an
    // action too, so "Call" is at 2 and the archive or restore entry at 3.
    ann->actions().at(0)->trigger();
    ann->actions().at(2)->trigger();
    ann->actions().at(3)->trigger();
    bob->actions().at(3)->trigger();
    QCOMPARE(opened, QStringList{"a"});
    QCOMPARE(pressed, QStringList{"call:a"});
    QCOMPARE(store.archived, QStringList{"a"});
    QCOMPARE(store.restored, QStringList{"b"});
}

void TestDataTable::rowMenuOmitsArchiveWhileRecordIsOpen() {
    Fixture f(1200, {patient("a", "Ann", "30", "Female"), patient("b", "Bob", "40", "Male", true)});
    // One open record is archived and the other is not, so the test covers both the "Archive" and
    // the "Restore" entry being left out.
    f.openPanelIds = {"a", "b"};
    // Pressing the row's menu button opens the menu built at that moment.
    QTest::mouseClick(f.row("a")->menuButton(), Qt::LeftButton);
    QMenu* menu = nullptr;
    // The menu comes up after the click, so the popup is fetched again on each try until it is a
    // QMenu. The inner parentheses mark the assignment as intended.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QCOMPARE(actionTexts(menu), QStringList{"Ann"});
    menu->close();
    std::unique_ptr<QMenu> bob(f.table->buildRowMenu("b", nullptr));
    QCOMPARE(actionTexts(bob.get()), QStringList{"Bob"});

    // The hook is asked when a menu is built, so Ann's next menu has "Archive" again without a
    // refresh. No item actions are set here, and no separator appears.
    f.openPanelIds = {"b"};
    std::unique_ptr<QMenu> ann(f.table->buildRowMenu("a", nullptr));
    QCOMPARE(actionTexts(ann.get()), (QStringList{"Ann", "Archive"}));
}

void TestDataTable::rowTapOpensRecord() {
    Fixture f(1200);
    DataTableRow* row = f.row("p2");
    QTest::mouseClick(row->titleCell(), Qt::LeftButton);
    // The second click lands half-way across and three pixels above the row's lower edge, away
    // from the title. Both places must open the record.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() - 3));
    QCOMPARE(f.opened, (QStringList{"p2", "p2"}));
    // The check box selects without opening.
    QTest::mouseClick(f.checkBox("p2"), Qt::LeftButton);
    // Still two entries: the click on the box was not passed on to the row as a tap.
    QCOMPARE(f.opened.size(), 2);
    QCOMPARE(f.table->state().selectedIds(), QStringList{"p2"});
}

void TestDataTable::rowLineStartsAtTheLeadingEdge_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("width");
    // 1400 leaves room for the whole line and 420 does not; the check on `overflow` below relies
    // on the two widths lying on either side of 1000.
    QTest::newRow("left to right, room to spare") << false << 1400;
    QTest::newRow("right to left, room to spare") << true << 1400;
    QTest::newRow("left to right, too narrow") << false << 420;
    QTest::newRow("right to left, too narrow") << true << 420;
}

// The title leads beside the check box whatever the room; a line wider than
// its row moves sideways with Shift and the wheel, only as far as it reaches.
void TestDataTable::rowLineStartsAtTheLeadingEdge() {
    QFETCH(bool, rightToLeft);
    QFETCH(int, width);
    // Set before the fixture is built, so the window and its children start out in this direction.
    QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    Fixture f(width);
    DataTableRow* row = f.row("p1");
    QVERIFY(row);
    QWidget* title = row->titleCell();
    QCheckBox* box = f.checkBox("p1");
    QTRY_VERIFY(title->isVisible() && title->width() > 0);
    // Both rectangles are brought into the row's coordinates, because the title and the box need
    // not share a parent.
    const QRect titleRect(title->mapTo(row, QPoint(0, 0)), title->size());
    const QRect boxRect(box->mapTo(row, QPoint(0, 0)), box->size());
    // The gap is measured on the side where the line begins, mirrored for right to left.
    // QRect::right() is left + width - 1, so widgets that touch give 1: a box covering 0 to 19 and
    // a title starting at 20.
    const int gap = rightToLeft ? boxRect.left() - titleRect.right() : titleRect.left() - boxRect.right();
    QVERIFY2(gap > 0 && gap < 40, qPrintable(QString::number(gap)));

    // The title's parent is the line that moves and the parent of that is what clips it. Their
    // difference in width is how far the line can travel.
    auto* scroller = title->parentWidget()->parentWidget();
    const int overflow = title->parentWidget()->width() - scroller->width();
    QCOMPARE(overflow > 0, width < 1000);
    // An angle of -120 is one notch of an ordinary wheel. It is given as a vertical turn, so the
    // sideways movement has to come from Shift.
    QWheelEvent turn(QPointF(5, 5), scroller->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::ShiftModifier, Qt::NoScrollPhase, false);
    // Forty notches are meant to go beyond the end, so that the line stops at its limit and not
    // part-way.
    for (int i = 0; i < 40; ++i) QApplication::sendEvent(scroller, &turn);
    const QRect moved(title->mapTo(row, QPoint(0, 0)), title->size());
    // The absolute value serves both directions, as the line moves left in one and right in the
    // other. At 1400 nothing moves, so `overflow` must then be exactly 0.
    QCOMPARE(std::abs(moved.left() - titleRect.left()), overflow);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

void TestDataTable::archiveSelectedCountsHiddenSelection() {
    FakeStore store;
    QWidget window;
    DataTable* table = archivingTable(store, window, false);
    table->setItems(patients(5));
    window.resize(1200, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The click order p4, p1, p2 is neither list order nor sorted order, so the later comparisons
    // show that the selection keeps the order of the clicks.
    for (const QString id : {"p4", "p1", "p2"}) QTest::mouseClick(table->findChild<QCheckBox*>("dt_cb_" + id), Qt::LeftButton);
    // p4 is filtered out by the search.
    table->searchField()->setFocus();
    // "0" matches every title from 01 to 05; only with the "1" does the search narrow to "Patient
    // 01", hiding p2 and p4 while they stay selected.
    QTest::keyClicks(table->searchField(), "0");
    QTest::keyClicks(table->searchField(), "1");
    QCOMPARE(table->state().filteredCount(), qsizetype(1));

    auto* button = table->findChild<QAbstractButton*>("dataTableAction_0");
    QVERIFY(button);
    // The action has no title of its own; its text is a label placed inside the button.
    QVERIFY(button->findChild<QLabel*>("archiveSelected"));
    QCOMPARE(button->findChild<QLabel*>("archiveSelected")->text(), QString("Archive Selected"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The flyout is reached through the shared instance, which gives null when none is open.
    QFrame* flyout = ArchiveSelectedFlyout::instance().flyout();
    QVERIFY(flyout);
    QTRY_VERIFY(flyout->isVisible());
    QVERIFY(flyout->width() >= 118);
    // The question counts the three selected records and not the one the filter leaves in view.
    QVERIFY(flyout->findChild<QLabel*>("archiveSelectedQuestion")->text().endsWith(" (3)"));
    QVERIFY(flyout->findChild<QPushButton*>("cancel"));
    QTest::mouseClick(flyout->findChild<QPushButton*>("archiveSelectedConfirm"), Qt::LeftButton);
    // Hidden records are archived as well, in the order they were selected.
    QCOMPARE(store.archived, (QStringList{"p4", "p1", "p2"}));
    // The flyout goes away through the event loop, so its end is waited for.
    QTRY_VERIFY(!ArchiveSelectedFlyout::instance().flyout());
    // The selection stays.
    QCOMPARE(table->state().selectedIds(), (QStringList{"p4", "p1", "p2"}));
}

void TestDataTable::archiveSelectedIgnoresEmptySelection() {
    FakeStore store;
    // The action is called directly, without a table or a button around it.
    DataTableAction action = archiveSelected(DataTableArchiving::of(store));
    QVERIFY(!action.title);
    QVERIFY(action.child);
    action.onPressed({});
    // Pressing with nothing selected opens no question. A table calls the action with an empty
    // list all the same, as commandBarPassesSelectionInOrder shows, so the action itself must
    // check.
    QVERIFY(!ArchiveSelectedFlyout::instance().flyout());

    // Cancel closes without archiving.
    action.onPressed({"x"});
    QFrame* flyout = ArchiveSelectedFlyout::instance().flyout();
    QVERIFY(flyout);
    QTRY_VERIFY(flyout->isVisible());
    QTest::mouseClick(flyout->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    QTRY_VERIFY(!ArchiveSelectedFlyout::instance().flyout());
    // "x" was passed to the action but never reached the store, because only the confirm button
    // writes.
    QVERIFY(store.archived.isEmpty());
}

// The row menu and the selection action both tell the user when the rows
// could not be written; one dialog for a whole selection.
void TestDataTable::failedArchiveWritesShowTheErrorDialog() {
    FailingStore store;
    QWidget window;
    DataTable* table = archivingTable(store, window, true);
    std::vector<DataTableItem> items = patients(3);
    // items[2] is p3. Being archived, its last menu entry is the restoring one, so the test
    // reaches both kinds of failing write.
    items[2].archived = true;
    table->setItems(items);
    window.resize(1200, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Each step has to begin with no dialog on screen, or the count of the next step would include
    // the old one.
    auto closeDialogs = [&window] {
        for (QDialog* dialog : window.findChildren<QDialog*>("saveErrorDialog")) dialog->close();
        QTRY_VERIFY(errorDialogTexts(window).isEmpty());
    };
    std::unique_ptr<QMenu> first(table->buildRowMenu("p1", nullptr));
    // The archive or restore entry is the last one in a row's menu, whichever entries come before
    // it.
    first->actions().last()->trigger();
    // The failure is reported through the event loop, so the dialog is waited for.
    QTRY_COMPARE(errorDialogTexts(window).size(), 1);
    QVERIFY2(errorDialogTexts(window)[0].contains("database or disk is full"), qPrintable(errorDialogTexts(window)[0]));
    closeDialogs();

    std::unique_ptr<QMenu> third(table->buildRowMenu("p3", nullptr));
    third->actions().last()->trigger();
    QTRY_COMPARE(errorDialogTexts(window).size(), 1);
    closeDialogs();

    // p1 can be archived again here, because its first write failed and the record is unchanged.
    for (const QString id : {"p1", "p2"}) QTest::mouseClick(table->findChild<QCheckBox*>("dt_cb_" + id), Qt::LeftButton);
    QTest::mouseClick(table->findChild<QAbstractButton*>("dataTableAction_0"), Qt::LeftButton);
    QFrame* flyout = ArchiveSelectedFlyout::instance().flyout();
    QVERIFY(flyout);
    QTRY_VERIFY(flyout->isVisible());
    QTest::mouseClick(flyout->findChild<QPushButton*>("archiveSelectedConfirm"), Qt::LeftButton);
    QTRY_COMPARE(errorDialogTexts(window).size(), 1);
    // The first check is met as soon as one dialog is up, and a second could follow a moment
    // later. So the queued work is run first and the count is taken again.
    QVERIFY(test::runQueued());
    QCOMPARE(errorDialogTexts(window).size(), 1);
    // Two writes were asked for the selection, yet they led to a single dialog.
    QCOMPARE(store.asked, (QStringList{"archive:p1", "restore:p3", "archive:p1", "archive:p2"}));
    closeDialogs();
}

void TestDataTable::commandBarPassesSelectionInOrder() {
    QList<QStringList> received;
    DataTableAction add;
    add.title = QString("Add");
    add.onPressed = [&received](const QStringList& ids) { received << ids; };
    Fixture f(1200, patients(5), {add});
    // The number in the object name is the action's position in options.actions, counted from 0.
    auto* button = f.table->findChild<QAbstractButton*>("dataTableAction_0");
    QCOMPARE(button->text(), QString("Add"));
    // The first press comes before anything is selected and must still reach the action, with an
    // empty list.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(f.checkBox("p3"), Qt::LeftButton);
    QTest::mouseClick(f.checkBox("p1"), Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // The ids come in the order they were ticked, p3 before p1, although p1 is higher in the list.
    QCOMPARE(received, (QList<QStringList>{{}, {"p3", "p1"}}));
    // Pressing an action does not clear the selection.
    QCOMPARE(f.table->state().selectedIds(), (QStringList{"p3", "p1"}));
}

void TestDataTable::pagingControls() {
    Fixture f(1200, patients(12));
    // Twelve records in pages of ten make two pages, the second holding two. That is the smallest
    // case with both a full and a partly filled page.
    f.table->state().choosePageSize(10);
    auto* paging = f.table->pagination();
    QVERIFY(paging->isVisibleTo(&f.window));
    QVERIFY(!paging->previousButton()->isEnabled());
    QVERIFY(paging->nextButton()->isEnabled());
    // The text counts pages from 1, while state().page() counts from 0.
    QCOMPARE(paging->pageText()->text(), QString("Page 1 of 2"));
    QStringList sizes;
    for (int i = 0; i < paging->pageSizeBox()->count(); ++i) sizes << paging->pageSizeBox()->itemText(i);
    QCOMPARE(sizes, (QStringList{"Show 10", "Show 20", "Show 50", "Show 100", "Show 200", "Show 500"}));
    QCOMPARE(paging->pageSizeBox()->currentText(), QString("Show 10"));
    // The first number is the rows on this page, the second the whole list: 10/12 here and 2/12 on
    // the next page.
    QCOMPARE(f.table->listController()->countLabel()->text(), QString("Showing 10/12"));

    QTest::mouseClick(paging->nextButton(), Qt::LeftButton);
    QCOMPARE(paging->pageText()->text(), QString("Page 2 of 2"));
    QVERIFY(paging->previousButton()->isEnabled());
    QVERIFY(!paging->nextButton()->isEnabled());
    QCOMPARE(visibleIds(f.table), (QStringList{"p11", "p12"}));
    QCOMPARE(f.table->listController()->countLabel()->text(), QString("Showing 2/12"));

    // As with the sort box, the signal is emitted directly because setCurrentIndex would not send
    // it.
    paging->pageSizeBox()->activated(1);  // "Show 20"
    QCOMPARE(f.table->state().perPage(), qint64(20));
    // The table stood on the second page, which no longer exists with 20 records to a page, so the
    // choice goes back to the first.
    QCOMPARE(f.table->state().page(), qint64(0));
    // All twelve records now fit on one page and the paging controls are hidden.
    QVERIFY(!paging->isVisibleTo(&f.window));
    QCOMPARE(f.table->visibleRows().size(), 12);
}

namespace {

// Whether a chevron's glyph points right: its tip, on the middle row of
// its ink, lies further right than the ends of its arms.
bool pointsRight(const QIcon& icon) {
    const QImage glyph = icon.pixmap(32, 32).toImage();
    // The ink's columns are found first and then limit the search for its rows, so the measurement
    // does not depend on the empty margin around the glyph.
    const test::InkSpan columns = test::inkColumns(glyph, test::opaque());
    const test::InkSpan rows = test::inkRows(glyph, test::opaque(), columns.first, columns.last);
    // Scans a row from the right and gives the column of its last clearly opaque pixel, or -1 when
    // the row has none. Faint edge pixels, with an alpha of 128 or less, do not count.
    auto lastInkOf = [&glyph](int y) {
        for (int x = glyph.width() - 1; x >= 0; --x)
            if (glyph.pixelColor(x, y).alpha() > 128) return x;
        return -1;
    };
    // For a ">" whose tip is at column 20 and whose upper arm ends at 12, 20 > 12 holds. For "<"
    // the middle row ends at the tip, left of the arm's end, and the result is false. One arm is
    // enough, as the other mirrors it.
    return lastInkOf((rows.first + rows.last) / 2) > lastInkOf(rows.first);
}

}  // namespace

// Each paging arrow points away from the page text, to its own side:
// left to right, right to left from the start, and a table turned right to
// left while shown.
void TestDataTable::pagingArrowsPointOutwards_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("turnedWhileShown");
    // The columns combine into three cases, since turning while shown only applies to a table that
    // ends up right to left.
    QTest::newRow("left to right") << false << false;
    QTest::newRow("right to left") << true << false;
    QTest::newRow("turned right to left") << true << true;
}

void TestDataTable::pagingArrowsPointOutwards() {
    QFETCH(bool, rightToLeft);
    QFETCH(bool, turnedWhileShown);
    // A failed check returns from the function early. The guard puts the application's direction
    // back on that path too, so later tests do not run mirrored.
    const auto direction = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    // Set before the fixture so the table is built in this direction. The other right-to-left case
    // builds it left to right and turns the shown window below, which also tests that the icons
    // are made anew.
    if (rightToLeft && !turnedWhileShown) QApplication::setLayoutDirection(Qt::RightToLeft);
    Fixture f(900, patients(12));
    if (turnedWhileShown) f.window.setLayoutDirection(Qt::RightToLeft);
    f.table->state().choosePageSize(10);
    auto* paging = f.table->pagination();
    QVERIFY(paging->isVisibleTo(&f.window));
    QCOMPARE(paging->isRightToLeft(), rightToLeft);
    const int previous = paging->previousButton()->geometry().center().x();
    const int next = paging->nextButton()->geometry().center().x();
    const int text = paging->pageText()->geometry().center().x();
    // Position and glyph are checked separately: buttons that swap sides while keeping their old
    // icons would pass here and fail below.
    QCOMPARE(previous > text, rightToLeft);
    QCOMPARE(next < text, rightToLeft);
    // Right to left, "previous" sits on the right and must point right; "next" is its mirror
    // image.
    QCOMPARE(pointsRight(paging->previousButton()->icon()), rightToLeft);
    QCOMPARE(pointsRight(paging->nextButton()->icon()), !rightToLeft);
}

// The page-size box lies near the window's bottom edge, with the screen's
// room below the window: its list opens inside the window all the same,
// in either direction.
void TestDataTable::pageSizeListOpensInsideTheWindow_data() {
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
}

void TestDataTable::pageSizeListOpensInsideTheWindow() {
    QFETCH(bool, rightToLeft);
    QWidget window;
    window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new DataTable({}, {}, &window);
    layout->addWidget(table);
    table->setItems(patients(30));
    // Thirty records in pages of ten make three pages, so the paging controls are shown.
    table->state().choosePageSize(10);
    window.setGeometry(40, 20, 640, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScreen* screen = window.screen();
    QVERIFY(screen);
    // Without room below the window the list would have to open upwards anyway, and staying inside
    // the window would prove nothing.
    QVERIFY2(screen->availableGeometry().bottom() > window.geometry().bottom() + 200,
             "the screen must have room below the window");
    QComboBox* box = table->pagination()->pageSizeBox();
    QVERIFY(box->isVisible());
    box->showPopup();
    // The list opens in a top-level window of its own, so its geometry is in screen coordinates,
    // like the window's, and the two can be compared directly.
    QWidget* list = box->view()->window();
    QTRY_VERIFY(list->isVisible());
    // Read while the list is still open; the checks come after it is closed so that a failure
    // leaves no popup behind.
    const QRect shown = list->geometry();
    box->hidePopup();
    QVERIFY2(window.geometry().contains(shown),
             qPrintable(QString("list %1,%2 %3x%4 in window %5,%6 %7x%8")
                            .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                            .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
    // Beside the box, not over it.
    QVERIFY(!shown.intersects(QRect(box->mapToGlobal(QPoint(0, 0)), box->size())));
}

void TestDataTable::selectionSurvivesPaging() {
    Fixture f(1200, patients(12));
    f.table->state().choosePageSize(10);
    QTest::mouseClick(f.checkBox("p2"), Qt::LeftButton);
    QTest::mouseClick(f.table->pagination()->nextButton(), Qt::LeftButton);
    // The box is gone with its page, so the selection has to live in the table's state and not in
    // the widget.
    QVERIFY(!f.checkBox("p2"));
    QTest::mouseClick(f.checkBox("p12"), Qt::LeftButton);
    QTest::mouseClick(f.table->pagination()->previousButton(), Qt::LeftButton);
    QVERIFY(f.checkBox("p2")->isChecked());
    // Only p2 may come back ticked; a neighbour without a selection must stay clear.
    QVERIFY(!f.checkBox("p3")->isChecked());
    // The ids from both pages are in one list, in the order they were ticked.
    QCOMPARE(f.table->state().selectedIds(), (QStringList{"p2", "p12"}));
}

void TestDataTable::emptyList() {
    Fixture f(1200, {});
    QVERIFY(f.table->noItemsBar()->isVisibleTo(&f.window));
    auto* bar = qobject_cast<InfoBar*>(f.table->noItemsBar());
    QVERIFY(bar);
    QCOMPARE(bar->severity(), InfoBar::Severity::warning);
    QCOMPARE(bar->title(), QString("No items found"));
    QCOMPARE(f.table->listController()->countLabel()->text(), QString("Showing 0/0"));
    // At 1200 the width would allow the chips, so it is the lack of records that hides them.
    QVERIFY(!f.table->listController()->chips()->isVisibleTo(&f.window));
    QVERIFY(!f.table->pagination()->isVisibleTo(&f.window));
    QVERIFY(f.table->visibleRows().isEmpty());

    // Records that arrive later show with their pills, and their keys sort.
    f.table->setItems(patients(3));
    QVERIFY(!f.table->noItemsBar()->isVisibleTo(&f.window));
    QCOMPARE(f.table->visibleRows().size(), 3);
    QVERIFY(!f.row("p1")->visiblePills().isEmpty());
    // One entry for the title and one for each label key that has a value.
    QCOMPARE(f.table->findChild<QComboBox*>("dataTableSortBy")->count(), 1 + f.table->state().nonNullLabels().size());
    // Guards the line above, which would also hold with no keys at all: 1 equals 1 + 0.
    QVERIFY(f.table->findChild<QComboBox*>("dataTableSortBy")->count() > 1);
}

void TestDataTable::refreshKeepsTypedTextFocusAndScroll() {
    Fixture f(1200, patients(60));
    auto* search = f.table->searchField();
    search->setFocus();
    // Each title contains the word, so the search is active while all sixty records still match
    // and the list stays long enough to scroll.
    QTest::keyClicks(search, "patient");
    // Typing leaves the cursor at 7, the end of the text. Setting the text anew would put it there
    // again, so position 3 shows whether the field was touched.
    search->setCursorPosition(3);
    QScrollBar* bar = f.table->listView()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Half-way down, a jump to either end of the list would be noticed.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    QCheckBox* firstBox = f.checkBox("p1");
    // The window's own focus widget: it does not wait on the window system
    // making the window active, which a bare X server never does.
    QCOMPARE(f.window.focusWidget(), static_cast<QWidget*>(search));

    std::vector<DataTableItem> fresh = patients(60);
    // The id stays the same and the new title still sorts between 01 and 02, so this is a change
    // to the first row and not a move.
    fresh[0].title = "Patient 01 renamed";
    f.table->setItems(std::move(fresh));

    QCOMPARE(search->text(), QString("patient"));
    QCOMPARE(search->cursorPosition(), 3);
    QCOMPARE(f.window.focusWidget(), static_cast<QWidget*>(search));
    QCOMPARE(bar->value(), scrolled);
    // The same row widgets show the new list.
    QCOMPARE(f.checkBox("p1"), firstBox);
    // The row was reused but its content is new, so keeping the widgets must not mean keeping old
    // text.
    QCOMPARE(f.row("p1")->titleCell()->title(), QString("Patient 01 renamed"));
}

void TestDataTable::aListChangedInPlaceDrawsAsANewTableWould_data() {
    QTest::addColumn<QString>("change");
    // -1 sorts by title and 0 by age. The same change can move a row under one key and leave it in
    // place under the other, which is why "pill" appears twice.
    QTest::addColumn<int>("sortBy");
    QTest::newRow("nothing changed") << "none" << -1;
    QTest::newRow("a title that moves the row") << "title" << -1;
    QTest::newRow("a title in view, by age") << "title in view" << 0;
    QTest::newRow("a pill's value") << "pill" << -1;
    QTest::newRow("a pill's value that moves the row, by age") << "pill" << 0;
    QTest::newRow("a pill added") << "pill added" << -1;
    QTest::newRow("the selected record") << "selected" << -1;
    QTest::newRow("a record archived") << "archived" << -1;
    QTest::newRow("a record gone") << "gone" << -1;
    QTest::newRow("a record added") << "added" << 0;
}

// A table handed a list that differs from its own in a few records draws
// what a table given that list anew draws after the same selection,
// scrolling and focus: the same rows in the same order with the same
// pills and boxes, pixel for pixel, scrolled and focused the same.
void TestDataTable::aListChangedInPlaceDrawsAsANewTableWould() {
    QFETCH(QString, change);
    QFETCH(int, sortBy);
    std::vector<DataTableItem> changed = patients(60);
    // Record p31 gets a title that sorts before "Patient 01", so it moves to the very top.
    if (change == "title") changed[30].title = "Patient 00";
    // p15 is shown by age in this case, so the new title changes the text but not the place.
    if (change == "title in view") changed[14].title = "Aaron";
    // p14's age goes from 34 to 19, below p1's 21. By age the row moves to the top; by title it
    // stays where it was.
    if (change == "pill") changed[13].labels[0].value = "19";
    if (change == "pill added") changed[13].labels.push_back({kTag1, "vip"});
    // p3 is the record that `use` ticks, so its box must stay ticked while its title changes.
    if (change == "selected") changed[2].title = "Patient 03 renamed";
    if (change == "archived") changed[15].archived = true;
    // Index 14 is p15, which leaves 59 records, and the rows after it each move up by one.
    if (change == "gone") changed.erase(changed.begin() + 14);
    // At 18 the new record is the youngest, so by age it comes first and pushes the others down by
    // one.
    if (change == "added") changed.push_back(patient("p61", "Patient 61", "18", "Male"));

    // The same actions for both tables: sort, tick p3, scroll a third of the way down, then focus
    // the search.
    auto use = [sortBy](Fixture& f) {
        f.table->state().setSortBy(sortBy);
        QTest::mouseClick(f.checkBox("p3"), Qt::LeftButton);
        QScrollBar* bar = f.table->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 3);
        f.table->searchField()->setFocus();
        // Carries out pending layout work at once, so the scrolling has settled before the list is
        // changed or compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    // The order is what differs: `kept` is used first and then given the changed list, while
    // `fresh` has that list from the start and is used afterwards.
    Fixture kept(1200, patients(60));
    use(kept);
    kept.table->setItems(changed);
    Fixture fresh(1200, changed);
    use(fresh);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    // Writes each row as one line, such as "p3 Patient 03 [x] 23,Male,2 days ago". A difference
    // then reads clearly in the test output, before the pixel comparison, which can only say that
    // the images differ.
    auto rows = [](const Fixture& f) {
        QStringList out;
        for (DataTableRow* row : f.table->visibleRows()) {
            QStringList pills;
            for (DataTablePill* pill : row->visiblePills()) pills << pill->value();
            out << row->id() + " " + row->titleCell()->title() + (row->checkBox()->isChecked() ? " [x] " : " [ ] ") +
                       pills.join(",");
        }
        return out;
    };
    QCOMPARE(rows(kept), rows(fresh));
    QCOMPARE(kept.table->state().selectedIds(), QStringList{"p3"});
    QCOMPARE(fresh.table->state().selectedIds(), QStringList{"p3"});
    QCOMPARE(kept.table->listView()->verticalScrollBar()->value(),
             fresh.table->listView()->verticalScrollBar()->value());
    QCOMPARE(kept.window.focusWidget(), static_cast<QWidget*>(kept.table->searchField()));
    QCOMPARE(kept.table->listController()->countLabel()->text(), fresh.table->listController()->countLabel()->text());
    // Catches what the texts cannot show, such as colours, spacing, archived styling and where the
    // view stands.
    QCOMPARE(kept.table->listView()->grab().toImage(), fresh.table->listView()->grab().toImage());
}

void TestDataTable::rowsBelowTheViewComeWhenScrolledTo() {
    Fixture f(1200, patients(50));
    // The page size a table starts with holds the whole list, so the missing rows below are not
    // due to paging.
    QCOMPARE(f.table->state().perPage(), qint64(50));
    QCOMPARE(f.table->listController()->countLabel()->text(), QString("Showing 50/50"));
    // The view is filled, with rows to spare below it, but not all fifty
    // rows are made for a view that holds about nine.
    const QWidget* view = f.table->listView()->viewport();
    QList<DataTableRow*> rows = f.table->visibleRows();
    QVERIFY2(rows.size() < 50, qPrintable(QString::number(rows.size())));
    // The view stands at the top here, so the last row made must reach its lower edge or the user
    // would see a gap.
    QVERIFY(rows.last()->geometry().bottom() >= view->height());
    QCOMPARE(visibleIds(f.table).first(), QString("p1"));

    // Scrolling down brings the rest, in order, up to the page's last record.
    QScrollBar* bar = f.table->listView()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Each jump to the end makes more rows, which raises the maximum for the next jump. The limit
    // of 20 ends the loop if no rows come, and the comparison below then fails.
    for (int step = 0; step < 20 && f.table->visibleRows().size() < 50; ++step) {
        bar->setValue(bar->maximum());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QStringList expected;
    for (int i = 1; i <= 50; ++i) expected << "p" + QString::number(i);
    QCOMPARE(visibleIds(f.table), expected);

    // A new list keeps every row made and where the view was.
    bar->setValue(bar->maximum());
    // The bottom is the hardest place to keep: fewer rows after the new list would lower the
    // maximum and pull the view up.
    const int scrolled = bar->value();
    f.table->setItems(patients(50));
    QCOMPARE(f.table->visibleRows().size(), 50);
    QCOMPARE(bar->value(), scrolled);

    // A shorter list hides the rows it does not need.
    f.table->setItems(patients(4));
    // visibleRows() leaves out the spare rows, so only the four records in use are listed.
    QCOMPARE(visibleIds(f.table), (QStringList{"p1", "p2", "p3", "p4"}));
}

void TestDataTable::screenshotOfSecondPage() {
    std::vector<DataTableItem> items;
    const QStringList names{"Ali Hassan",   "Maria Lopez", "John Smith",  QString::fromUtf8("أحمد علي"),
                            "Chloé Martin", "Karl Weber",  "Sara Haddad", "Lucas Moreau"};
    // The remainders vary the records without random numbers, so the picture is the same on each
    // run. Record 22, for example, gets the age 18 + 154 % 60 = 52 and the seventh name, with the
    // number 23.
    for (int i = 0; i < 36; ++i) {
        DataTableItem item;
        item.id = "r" + QString::number(i);
        item.title = names.at(i % names.size()) + " " + QString::number(i + 1);
        item.archived = i % 7 == 3;
        item.labels = {{"Age", QString::number(18 + (i * 7) % 60)},
                       {"Gender", i % 2 ? "Male" : "Female"},
                       {"Last visit", QString::number((i * 5) % 40) + " days ago"}};
        if (i % 3 == 0) item.labels.push_back({kTag1, "diabetic"});
        // Two zero-width spaces make a different key from kTag1, so one record can carry both
        // tags, as record 9 does.
        if (i % 4 == 1) item.labels.push_back({QString(2, QChar(0x200B)), "vip"});
        items.push_back(std::move(item));
    }
    DataTableAction add;
    add.title = QString("Add");
    add.icon = QIcon();
    add.onPressed = [](const QStringList&) {};
    FakeStore store;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    DataTableOptions options;
    options.actions = {add, archiveSelected(DataTableArchiving::of(store))};
    auto* table = new DataTable(std::move(options), {}, &window);
    layout->addWidget(table);
    table->setItems(std::move(items));
    // Page and selection are set through the state before the window is shown, so no clicks are
    // needed to reach the picture.
    table->state().choosePageSize(20);
    table->state().nextPage();
    table->state().itemSelectToggle("r22", true);
    table->state().itemSelectToggle("r25", true);
    window.resize(1200, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(table->pagination()->pageText()->text(), QString("Page 2 of 2"));
    // 36 records less the 20 on the first page leave 16.
    QCOMPARE(table->visibleRows().size(), 16);
    const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
    // Without the variable the test ends here, having checked the page, and writes no files.
    if (dir.isEmpty()) return;
    QVERIFY(window.grab().save(dir + "/data_table_page2.png"));
    // The second picture shows the same table with less room; the resize is waited for before the
    // window is drawn.
    window.resize(640, 600);
    QTRY_COMPARE(window.width(), 640);
    QVERIFY(window.grab().save(dir + "/data_table_narrow.png"));
    // The archive action is the second in the list, after "Add", so its number is 1.
    QTest::mouseClick(table->findChild<QAbstractButton*>("dataTableAction_1"), Qt::LeftButton);
    QFrame* flyout = ArchiveSelectedFlyout::instance().flyout();
    QVERIFY(flyout);
    QVERIFY(flyout->grab().save(dir + "/data_table_archive_flyout.png"));
}

void TestDataTable::speaksTheInterfaceLanguage() {
    // Arabic, written right to left, for the whole case.
    struct Arabic {
        Arabic() {
            // The language and the direction are separate settings and both are needed before the
            // table is built.
            locale().setCurrentIndex(2);
            QApplication::setLayoutDirection(Qt::RightToLeft);
        }
        // Puts both settings back on every way out, also when a check fails and returns early. The
        // object is declared before the window, so it is destroyed after it.
        ~Arabic() {
            locale().setCurrentIndex(0);
            QApplication::setLayoutDirection(Qt::LeftToRight);
        }
    } arabic;
    std::vector<DataTableItem> items;
    for (int i = 1; i <= 12; ++i) {
        DataTableItem item;
        item.id = "p" + QString::number(i);
        item.title = QString::fromUtf8("مريض %1").arg(i);
        // The keys are given in lower-case English and the table shows them in Arabic, as the sort
        // box and the chips are checked for below. The values are shown as they are.
        item.labels = {{"age", QString::number(20 + i)}, {"gender", QString::fromUtf8(i % 2 ? "ذكر" : "أنثى")}};
        items.push_back(std::move(item));
    }
    FakeStore store;
    QWidget window;
    DataTable* table = archivingTable(store, window, true);
    table->setItems(std::move(items));
    table->state().choosePageSize(10);
    window.resize(1200, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(table->searchField()->placeholderText(), QString::fromUtf8("🔍 بحث..."));
    QCOMPARE(table->listController()->countLabel()->text(), QString::fromUtf8("المعروض 10/12"));
    QCOMPARE(table->pagination()->pageText()->text(), QString::fromUtf8("الصفحة 1 من 2"));
    QCOMPARE(table->pagination()->pageSizeBox()->itemText(0), QString::fromUtf8("عرض 10"));
    QComboBox* sortBox = table->listController()->sortBox();
    QCOMPARE(sortBox->itemText(0), QString::fromUtf8("حسب العنوان"));
    QCOMPARE(sortBox->itemText(1), QString::fromUtf8("حسب العمر"));
    // Chip 0 is the title and chip 1 the age, so the gender is at 2.
    QCOMPARE(table->listController()->chipButtons().at(2)->text(), QString::fromUtf8("الجنس"));
    QCOMPARE(table->findChild<QLabel*>("archiveSelected")->text(), QString::fromUtf8("أرشفة المحدد"));
    std::unique_ptr<QMenu> menu(table->buildRowMenu("p1", nullptr));
    // The archive entry comes last in the row's menu, as in the other tests.
    QCOMPARE(menu->actions().last()->text(), QString::fromUtf8("أرشفة"));

    const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) QVERIFY(window.grab().save(dir + "/data_table_ar.png"));

    // A pill's filter and an empty result speak Arabic too.
    table->state().setSearchTerm("nobody");
    // No title or label contains the term, so the list becomes empty and the bar replaces it.
    QTRY_VERIFY(table->noItemsBar()->isVisibleTo(&window));
    QCOMPARE(qobject_cast<InfoBar*>(table->noItemsBar())->title(), QString::fromUtf8("لم يتم العثور على عناصر"));
    // The word before the colon is translated, but the search term itself is left as typed.
    QCOMPARE(table->searchField()->placeholderText(), QString::fromUtf8("تصفية: nobody"));
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for the slots to be found.
KALVO_UI_TEST_MAIN(TestDataTable)
#include "test_data_table.moc"
