// The store-to-table binding over real stores on a SQLite file: a save, an
// archive, a reload and a change in a store the labels read each show in
// the table; a burst of changes gives one refresh; a closed screen is
// handed nothing; a hidden one is handed the records once, when shown
// again; the table follows the installed open panels.
#include <QMenu>
#include <QVBoxLayout>

#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "common_widgets/data_table/data_table_list_controller.h"
#include "common_widgets/data_table/data_table_row.h"
#include "support/fake_open_panels.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

Patient patient(const QString& id, const QString& name) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    return p;
}

bool saved(const Pending<void>& write) { return test::waitSettled(write) && test::settledError(write).isEmpty(); }

bool offersArchive(DataTable* table, const QString& id) {
    std::unique_ptr<QMenu> menu(table->buildRowMenu(id, table));
    for (const QAction* action : menu->actions())
        if (action->objectName() == "archive") return true;
    return false;
}

// A list screen: a data table bound to the patients store as the patients
// screen binds it, counting how often the table is handed records.
struct Screen {
    explicit Screen(test::StoreSet& stores, int& handed) : widget(new QWidget) {
        table = new DataTable(DataTableOptions{}, DataTableHooks{}, widget);
        StoreBinding<Patient> binding;
        binding.records = [&stores, &handed] {
            ++handed;
            return stores.patients.filtered();
        };
        binding.alsoFollow = {changesOf(stores.appointments)};
        bindStore(table, stores.patients, std::move(binding));
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(table);
        widget->resize(1200, 800);
        widget->show();
    }
    ~Screen() { delete widget; }

    QStringList shownIds() const {
        QStringList ids;
        for (const DataTableRow* row : table->visibleRows()) ids << row->id();
        return ids;
    }
    const DataTableItem* item(const QString& id) const { return table->state().item(id); }

    QWidget* widget;
    DataTable* table;
};

}  // namespace

class TestDataTableBinding : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<test::StoreSet> _stores;
    std::shared_ptr<test::FakeOpenPanels> _panels = std::make_shared<test::FakeOpenPanels>();

private slots:
    // As start-up installs the shell's.
    void initTestCase() { openPanelsSeam().install(_panels); }
    void cleanupTestCase() { openPanelsSeam().install(nullptr); }

    void init() {
        _home = std::make_unique<test::TemporaryHome>();
        _stores = std::make_unique<test::StoreSet>();
        QVERIFY(_stores->loaded());
        QVERIFY(saved(_stores->patients.set(patient("ann", "Ann"))));
        QVERIFY(saved(_stores->patients.set(patient("bob", "Bob"))));
        QVERIFY(test::runQueued());
    }
    void cleanup() {
        QVERIFY(test::runQueued());
        _stores.reset();
        _home.reset();
    }

    void changesShowInTheTable_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("save") << "save" << QStringList{"ann", "bob", "carl"};
        QTest::newRow("archive") << "archive" << QStringList{"ann"};
        QTest::newRow("reload") << "reload" << QStringList{"ann", "bob", "carl"};
        QTest::newRow("appointment of a listed patient") << "appointment" << QStringList{"ann", "bob"};
    }
    void changesShowInTheTable() {
        QFETCH(QString, change);
        QFETCH(QStringList, shown);
        Patients& patients = _stores->patients;
        int handed = 0;
        Screen screen(*_stores, handed);
        QCOMPARE(screen.shownIds(), (QStringList{"ann", "bob"}));
        const DataTableItem annBefore = *screen.item("ann");

        if (change == "save") {
            QVERIFY(saved(patients.set(patient("carl", "Carl"))));
        } else if (change == "archive") {
            patients.archive("bob");
        } else if (change == "reload") {
            // A row that reached the table by another way (a peer, a restore).
            QVERIFY(saved(patients.saveToDatabase(patient("carl", "Carl"))));
            QVERIFY(test::runQueued());
            QVERIFY(!screen.item("carl"));
            QVERIFY(test::waitSettled(patients.load()));
        } else {
            Appointment visit;
            visit.id = "v1";
            visit.patientID = "ann";
            visit.operatorsIDs = {"d1"};
            visit.date = clock::now().addDays(-3);
            visit.isDone = true;
            visit.paid = 50;
            visit.toothEntries = {AppointmentToothEntry("11")};
            QVERIFY(saved(_stores->appointments.set(visit)));
        }
        QVERIFY(test::runQueued());
        QCOMPARE(screen.shownIds(), shown);
        // The items are those of the records as the store holds them now.
        for (const QString& id : shown) QCOMPARE(*screen.item(id), dataTableItemOf(*patients.find(id)));
        if (change == "appointment") QVERIFY(!(*screen.item("ann") == annBefore));
    }

    void aBurstOfChangesGivesOneRefresh() {
        int handed = 0;
        Screen screen(*_stores, handed);
        QCOMPARE(handed, 1);
        std::vector<Pending<void>> writes;
        for (int i = 0; i < 100; ++i)
            writes.push_back(_stores->patients.set(patient("p" + QString::number(i), "Patient " + QString::number(i))));
        QVERIFY(test::waitSettled(whenAll(writes)));
        QVERIFY(test::runQueued());
        QCOMPARE(handed, 2);
        QCOMPARE(screen.table->state().items().size(), size_t(102));
    }

    // A screen kept hidden while another one is shown.
    void aHiddenScreenIsHandedTheRecordsWhenShownAgain() {
        int handed = 0;
        Screen screen(*_stores, handed);
        QCOMPARE(handed, 1);
        screen.widget->hide();
        QVERIFY(saved(_stores->patients.set(patient("carl", "Carl"))));
        QVERIFY(test::runQueued());
        QVERIFY(saved(_stores->patients.set(patient("dora", "Dora"))));
        QVERIFY(test::runQueued());
        QCOMPARE(handed, 1);
        QVERIFY(!screen.item("carl"));
        screen.widget->show();
        QCOMPARE(handed, 2);
        QCOMPARE(screen.shownIds(), (QStringList{"ann", "bob", "carl", "dora"}));
        // Shown, it follows every burst again.
        QVERIFY(saved(_stores->patients.set(patient("eve", "Eve"))));
        QVERIFY(test::runQueued());
        QCOMPARE(handed, 3);
    }

    // Closed as the shell closes a screen, from a delivery: once while the
    // refresh for a save waits in the queue behind it, once before a save.
    void aClosedScreenReceivesNothing_data() {
        QTest::addColumn<bool>("refreshQueued");
        QTest::newRow("refresh queued") << true;
        QTest::newRow("nothing queued") << false;
    }
    void aClosedScreenReceivesNothing() {
        QFETCH(bool, refreshQueued);
        int handed = 0;
        auto screen = std::make_unique<Screen>(*_stores, handed);
        QCOMPARE(handed, 1);
        std::vector<Pending<void>> writes;
        if (refreshQueued) writes.push_back(_stores->patients.set(patient("carl", "Carl")));
        DeliveryQueue::instance().post([&] { screen.reset(); });
        writes.push_back(_stores->patients.set(patient("dora", "Dora")));
        QVERIFY(test::waitSettled(whenAll(writes)));
        QVERIFY(test::runQueued());
        QVERIFY(!screen);
        // Nor anything of later changes.
        _stores->patients.archive("ann");
        QVERIFY(test::waitSettled(_stores->patients.load()));
        QVERIFY(test::runQueued());
        QCOMPARE(handed, 1);
    }

    // Opening and closing a panel redraws the table: its chips hide while
    // one is open, and a record open in one offers no archive.
    void theTableRedrawsWhenAPanelOpensOrCloses() {
        int handed = 0;
        Screen screen(*_stores, handed);
        QVERIFY(QTest::qWaitForWindowExposed(screen.widget));
        QWidget* chips = screen.table->listController()->chips();
        QTRY_VERIFY(chips->isVisibleTo(screen.widget));
        QVERIFY(offersArchive(screen.table, "ann"));

        _panels->show({"ann"});
        QVERIFY(test::runQueued());
        QVERIFY(!chips->isVisibleTo(screen.widget));
        QVERIFY(!offersArchive(screen.table, "ann"));
        QVERIFY(offersArchive(screen.table, "bob"));

        _panels->show({});
        QVERIFY(test::runQueued());
        QVERIFY(chips->isVisibleTo(screen.widget));
        QVERIFY(offersArchive(screen.table, "ann"));
        // The records did not change: the binding handed nothing more.
        QCOMPARE(handed, 1);
    }

    // A table made while nothing is installed says so in the log, once, and
    // sees no panel open.
    void anEmptySlotIsLoggedAndSeesNoPanel() {
        test::InstalledSeam<OpenPanels> empty(openPanelsSeam(), nullptr);
        test::LogCapture log;
        int handed = 0;
        Screen first(*_stores, handed);
        Screen second(*_stores, handed);
        QCOMPARE(log.plainMessages().filter("No open panels is installed").size(), 1);
        QVERIFY(offersArchive(first.table, "ann"));
        QVERIFY(!openPanels().any());
    }
};

KALVO_UI_TEST_MAIN(TestDataTableBinding)
#include "test_data_table_binding.moc"
