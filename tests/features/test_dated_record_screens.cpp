// The expenses and lab-work screens over the real stores on a temporary
// database: the table's inputs (compact rows, newest first by date), the
// pills, the command bar, the row menu's call, the archive toggle, that the
// list follows its store and that a row opens its record through the
// record openers.
#include <QAbstractButton>
#include <QFrame>
#include <QMenu>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_row.h"
#include "core/settings/show_archived.h"
#include "features/expenses/expenses.h"
#include "features/expenses/expenses_screen.h"
#include "features/labwork/labworks.h"
#include "features/labwork/labworks_screen.h"
#include "features/wiring/record_openers.h"
#include "dated_records_fixture.h"
#include "support/fake_open_panels.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/recording_link_opener.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::stored;

namespace {

// Each record gets the same time of day, so the order between two of them rests on the calendar
// date alone.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 0)); }

// Builds an expense without touching any payment field, and such a record shows "Due" in its
// status pill. The amount is fixed at 25.5, which the amount pill shows as "25.5".
Expense receipt(const QString& id, const QDateTime& date, const QString& issuer, const QString& phone) {
    Expense e;
    e.id = id;
    e.date = date;
    e.issuer = issuer;
    e.phoneNumber = phone;
    e.amount = 25.5;
    e.tags = {"monthly"};
    return e;
}

// Builds a lab order with two operators, so the doctors pill has names to join. `patientId` may be
// an id that no patient has; the order is stored all the same and its Patient pill falls back to
// "Unknown".
Labwork order(const QString& id, const QDateTime& date, const QString& patientId, const QString& phone) {
    Labwork l;
    l.id = id;
    l.date = date;
    l.lab = "Lab Nord";
    l.phoneNumber = phone;
    l.patientID = patientId;
    l.operatorsIDs = {"d1", "d2"};
    return l;
}

// The ids come in the order the rows stand on screen, so one comparison checks both which records
// are listed and how they are sorted.
QStringList shownIds(DataTable* table) {
    QStringList out;
    for (const DataTableRow* row : table->visibleRows()) out << row->id();
    return out;
}

}  // namespace

// The expense and lab-work stores serve the whole run: they start once in initTestCase(), and
// init() and cleanup() refill and empty them around each case. The fakes stay installed from the
// first case to the last, so their logs must be emptied between cases. `_home` is declared first
// and is therefore destroyed last, after the members that hold the fakes.
class TestDatedRecordScreens : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;
    // Shared with the installed seam, so a link opened by a screen can be read back here from
    // `opened`.
    std::shared_ptr<test::RecordingLinkOpener> _links = std::make_shared<test::RecordingLinkOpener>();
    std::unique_ptr<test::InstalledSeam<LinkOpener>> _linkSlot;
    std::unique_ptr<test::InstalledSeam<OpenPanels>> _panelSlot;
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    std::unique_ptr<test::InstalledSeam<RecordOpeners>> _openersSlot;
    // What the record openers were asked for, in call order: "expense:e3" for an existing record,
    // "expense:new" when none was passed.
    QStringList _opened;

    // Either screen, as the route shows it.
    std::unique_ptr<QWidget> screenOf(const QString& kind, DataTable** table) {
        // The typed pointers below exist because table() belongs to each screen class, while the
        // caller gets a plain QWidget. The table comes from the screen, so the caller keeps the
        // returned pointer for as long as it uses the table.
        std::unique_ptr<QWidget> screen;
        if (kind == "expenses") {
            auto* s = new ExpensesScreen;
            *table = s->table();
            screen.reset(s);
        } else {
            auto* s = new LabworksScreen;
            *table = s->table();
            screen.reset(s);
        }
        screen->resize(1200, 800);
        screen->show();
        return screen;
    }
    // Only starts the write; the caller has to wait on the returned Pending before it looks at the
    // table.
    static Pending<void> archive(const QString& kind, const QString& id) {
        return kind == "expenses" ? expenses().archive(id) : labworks().archive(id);
    }

private slots:
    // The stores start before anything else, because init() writes to them ahead of the first
    // case.
    void initTestCase() {
        QVERIFY(test::StoreSet::startProgramStores());
        _linkSlot = std::make_unique<test::InstalledSeam<LinkOpener>>(linkOpenerSeam(), _links);
        _panelSlot = std::make_unique<test::InstalledSeam<OpenPanels>>(openPanelsSeam(),
                                                                       std::make_shared<test::FakeOpenPanels>());
        _openersSlot = std::make_unique<test::InstalledSeam<RecordOpeners>>(recordOpenersSeam(), _openers);
        // The handlers are assigned after the fake is installed. That works because the seam was
        // given this same shared object.
        _openers->expense = [this](const std::optional<Expense>& e) {
            _opened << "expense:" + (e ? e->id : QString("new"));
        };
        _openers->labwork = [this](const std::optional<Labwork>& l) {
            _opened << "labwork:" + (l ? l->id : QString("new"));
        };
    }
    // Each store gets a middle, a newest and an oldest record under the ids 1, 2 and 3. Newest
    // first is then 2, 1, 3, which neither the order of saving nor the order of ids would produce.
    // The phone numbers cover one with URL characters, an empty one and a plain one.
    void init() {
        QVERIFY(test::storePeople());
        // Saved out of date order.
        QVERIFY(stored(expenses().set(receipt("e1", day(2024, 3, 5), "Dental Supply", "+213 555 01?x=1"))));
        QVERIFY(stored(expenses().set(receipt("e2", day(2024, 11, 20), "Paper Shop", ""))));
        QVERIFY(stored(expenses().set(receipt("e3", day(2023, 12, 31), "Kiosk", "0555"))));
        QVERIFY(stored(labworks().set(order("l1", day(2024, 3, 5), "p1", "+213 555 01?x=1"))));
        QVERIFY(stored(labworks().set(order("l2", day(2024, 11, 20), "gone", ""))));
        QVERIFY(stored(labworks().set(order("l3", day(2023, 12, 31), "p1", "0555"))));
        // Work queued by the saves runs before the logs are emptied, so a case starts with both
        // logs blank.
        QVERIFY(test::runQueued());
        _opened.clear();
        _links->opened.clear();
    }
    // Qt Test runs this after a failed case too, so a case that stops with archived records shown
    // does not change the list of the next one.
    void cleanup() {
        showArchived().set(false);
        test::clearDatedRecords();
        QVERIFY(test::runQueued());
    }
    // Takes the fakes out in the reverse order of their installation.
    void cleanupTestCase() {
        _openersSlot.reset();
        _panelSlot.reset();
        _linkSlot.reset();
    }

    // `key` is the object name the screen must carry, and `call` is the text of the second entry
    // in its row menu.
    void theTableIsCompactAndNewestFirst_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("call");
        QTest::newRow("expenses") << "expenses" << "expensesScreen" << "Call Issuer";
        QTest::newRow("lab work") << "labworks" << "labworksScreen" << "Call Laboratory";
    }
    void theTableIsCompactAndNewestFirst() {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, call);
        DataTable* table = nullptr;
        auto screen = screenOf(kind, &table);
        QCOMPARE(screen->objectName(), key);
        QVERIFY(table->options().compact);
        // A direction of -1 on the date key means descending: 2024-11-20, then 2024-03-05, then
        // 2023-12-31.
        QCOMPARE(table->options().initialSortDirection, qint64(-1));
        QCOMPARE(table->options().defaultSortKey, QString("byDate"));
        const QString p = kind == "expenses" ? "e" : "l";
        QCOMPARE(shownIds(table), (QStringList{p + "2", p + "1", p + "3"}));
        // The title is the ISO date alone; the 10:00 that the record also carries is left out.
        QCOMPARE(table->state().item(p + "1")->title, QString("2024-03-05"));
        QCOMPARE(table->options().actions.size(), 2);
        QCOMPARE(table->options().actions[0].title, std::optional<QString>("Add"));
        // The test holds the menu itself. Declared after the screen, it is deleted before it.
        std::unique_ptr<QMenu> menu(table->buildRowMenu(p + "1", screen.get()));
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        // Only the first two entries are compared, the row's title and the call, so entries
        // further down may change without breaking this case.
        QCOMPARE(entries.mid(0, 2), (QStringList{"2024-03-05", call}));
    }

    void theRowsCarryTheirPills() {
        DataTable* table = nullptr;
        auto screen = screenOf("expenses", &table);
        const DataTableItem* e1 = table->state().item("e1");
        // label() gives an optional, so a pill that is absent fails the comparison just as one
        // with a wrong value does.
        QCOMPARE(e1->label("issuer"), std::optional<QString>("Dental Supply"));
        QCOMPARE(e1->label("status"), std::optional<QString>("Due"));
        QCOMPARE(e1->label("month"), std::optional<QString>("Mar 2024"));
        QCOMPARE(e1->label("amount"), std::optional<QString>("25.5"));
        // The expenses screen and its table are gone after this, so `e1` must not be used below;
        // `table` is pointed at the lab-work table by the next call.
        screen.reset();
        screen = screenOf("labworks", &table);
        QCOMPARE(table->state().item("l1")->label("Patient"), std::optional<QString>("Amina Haddad"));
        // An order whose patient is not among the loaded ones.
        QCOMPARE(table->state().item("l2")->label("Patient"), std::optional<QString>("Unknown"));
        // The names follow the order of the ids in `operatorsIDs`, d1 then d2, joined by a comma
        // and a space.
        QCOMPARE(table->state().item("l1")->label("doctors"), std::optional<QString>("Dr Amel, Dr Bilal"));
        QCOMPARE(table->state().item("l1")->label("Laboratory"), std::optional<QString>("Lab Nord"));
        QCOMPARE(table->state().item("l1")->label("Paid"), std::optional<QString>("Due"));
    }

    void theCommandBarAndARowOpenTheirPanels_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("expenses") << "expenses";
        QTest::newRow("lab work") << "labworks";
    }
    void theCommandBarAndARowOpenTheirPanels() {
        QFETCH(QString, kind);
        DataTable* table = nullptr;
        auto screen = screenOf(kind, &table);
        const QString p = kind == "expenses" ? "e" : "l";
        const QString opened = kind == "expenses" ? "expense:" : "labwork:";
        // Add ignores the selection.
        table->state().itemSelectToggle(p + "2", true);
        // Action buttons are found by their position in the options, 0 for Add and 1 for
        // archiving. The selection of record 2 has to survive this click and the row menu below,
        // because the archive step works on it.
        table->findChild<QAbstractButton*>("dataTableAction_0")->click();
        QCOMPARE(_opened, QStringList{opened + "new"});
        std::unique_ptr<QMenu> menu(table->buildRowMenu(p + "3", screen.get()));
        // The first menu entry is the row's title, and triggering it opens that record:
        // "expense:e3" on the expenses screen.
        menu->actions().first()->trigger();
        QCOMPARE(_opened, (QStringList{opened + "new", opened + p + "3"}));

        // Archive selected asks first, then archives the selection.
        table->findChild<QAbstractButton*>("dataTableAction_1")->click();
        // The flyout is reached through its single instance, not through the table. It is there
        // only after the click, so it has to be fetched at this point.
        QPointer<QFrame> flyout = ArchiveSelectedFlyout::instance().flyout();
        QVERIFY(flyout);
        flyout->findChild<QAbstractButton*>("archiveSelectedConfirm")->click();
        // Confirming starts a write that ends later, so the check is repeated until the row has
        // left. The exact comparison after it shows that the two unselected records stayed.
        QTRY_VERIFY(!shownIds(table).contains(p + "2"));
        QCOMPARE(shownIds(table), (QStringList{p + "1", p + "3"}));
    }

    void theRowMenuCallsTheStoredNumber() {
        DataTable* table = nullptr;
        auto expensesScreen = screenOf("expenses", &table);
        // screenOf() returns a QWidget; the cast holds because "expenses" makes it build an
        // ExpensesScreen.
        auto* receipts = static_cast<ExpensesScreen*>(expensesScreen.get());
        // Three cases in turn: a stored number, an empty number, which still opens a bare "tel:",
        // and an id no expense has, which opens nothing.
        receipts->callIssuer("e1");
        receipts->callIssuer("e2");
        receipts->callIssuer("gone");
        DataTable* orderTable = nullptr;
        auto labScreen = screenOf("labworks", &orderTable);
        static_cast<LabworksScreen*>(labScreen.get())->callLaboratory("l3");
        static_cast<LabworksScreen*>(labScreen.get())->callLaboratory("gone");
        // Five calls leave three links, from e1, e2 and l3 in that order; both "gone" ids are
        // ignored.
        QCOMPARE(_links->opened.size(), 3);
        // The number is the link's path: what it holds cannot add to the link.
        QCOMPARE(_links->opened[0].scheme(), QString("tel"));
        QCOMPARE(_links->opened[0].path(), QString("+213 555 01?x=1"));
        // Had the number been parsed as part of a URL, "?x=1" would have become a query and the
        // path would end before it.
        QVERIFY(!_links->opened[0].hasQuery());
        QCOMPARE(_links->opened[1].toString(), QString("tel:"));
        QCOMPARE(_links->opened[2].toString(), QString("tel:0555"));
    }

    void theListFollowsItsStoreAndTheArchiveToggle_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("expenses") << "expenses";
        QTest::newRow("lab work") << "labworks";
    }
    void theListFollowsItsStoreAndTheArchiveToggle() {
        QFETCH(QString, kind);
        const QString p = kind == "expenses" ? "e" : "l";
        DataTable* table = nullptr;
        auto screen = screenOf(kind, &table);
        // The write has to settle first, and the queued work after it is what brings the change to
        // the table. Each step below that alters the store or the toggle is followed by the same
        // run of the queue.
        QVERIFY(test::waitSettled(archive(kind, p + "1")));
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(table), (QStringList{p + "2", p + "3"}));
        auto* toggle = table->findChild<ArchiveToggle*>();
        QVERIFY(toggle);
        toggle->click();
        // The first call gets the setting and the second reads its value, so this checks that the
        // button changed the shared setting and not only its own look.
        QVERIFY(showArchived()());
        QVERIFY(test::runQueued());
        // The archived record returns to its place by date, between the other two, and not to the
        // end of the list.
        QCOMPARE(shownIds(table), (QStringList{p + "2", p + "1", p + "3"}));
        // Hides archived records again, which is why record 1 is missing from both lists expected
        // below.
        toggle->click();
        QVERIFY(test::runQueued());
        // The new record is dated 2025-01-02, later than the rest, so it must appear at the top of
        // the table that is already open.
        if (kind == "expenses")
            QVERIFY(stored(expenses().set(receipt("e4", day(2025, 1, 2), "Kiosk", ""))));
        else
            QVERIFY(stored(labworks().set(order("l4", day(2025, 1, 2), "p1", ""))));
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(table), (QStringList{p + "4", p + "2", p + "3"}));
        // A reload from the table keeps the list as stored.
        QVERIFY(test::waitSettled(kind == "expenses" ? expenses().load() : labworks().load()));
        QVERIFY(test::runQueued());
        QCOMPARE(shownIds(table), (QStringList{p + "4", p + "2", p + "3"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included here, after
// the class.
KALVO_UI_TEST_MAIN(TestDatedRecordScreens)
#include "test_dated_record_screens.moc"
