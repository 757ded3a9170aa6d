// The patients screen over the real stores on a temporary database: which
// patients each role sees (a doctor who sees only their own, an admin and a
// secretary who see all), the pills by role, the command bar and the row
// menu, and that the list follows the stores and the settings at once.
#include <QAbstractButton>
#include <QMenu>
#include <QVBoxLayout>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/info_bar.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/patients/export_patients_dialog.h"
#include "features/patients/patients_screen.h"
#include "features/wiring/record_openers.h"
#include "support/store_fixture.h"
#include "support/fake_current_user.h"
#include "support/fake_open_panels.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/recording_link_opener.h"
#include "support/ui_test_main.h"
#include "services/localization/localization.h"
#include "services/photos/photo_files.h"
#include "support/photo_fixtures.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// A patient with just the fields the list and the call need; without a phone argument the phone is
// empty.
Patient patient(const QString& id, const QString& name, const QString& phone = QString()) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    p.phone = phone;
    return p;
}

// An appointment at 10:00, the given number of days from today. A negative day puts it in the
// past, which the payment tests use. Its operator is what ties the patient to a doctor.
Appointment upcoming(const QString& id, const QString& patientId, const QString& doctorId, int day) {
    Appointment a;
    a.id = id;
    a.patientID = patientId;
    a.operatorsIDs = {doctorId};
    a.date = QDateTime(clock::now().date().addDays(day), QTime(10, 0));
    return a;
}

// True when the write has settled without an error; a timeout and a failed write both give false.
bool stored(const Pending<void>& write) { return test::waitSettled(write) && !write.hasError(); }

// Sets the field and then notifies, since an open screen has to hear of the change to follow it.
void seeOnlyOwn(bool on) {
    localSettings().doctorsSeeOnlyOwn = on;
    localSettings().notifyAndPersist();
}

// A shown patients screen that lasts for one scope. The destructor deletes it even when a failed
// check returns early, so the screen is gone before cleanup() empties the stores under it.
struct Shown {
    Shown() : screen(new PatientsScreen) {
        screen->resize(1200, 800);
        screen->show();
    }
    ~Shown() { delete screen; }
    DataTable* table() const { return screen->table(); }
    QStringList ids() const {
        QStringList out;
        for (const DataTableRow* row : table()->visibleRows()) out << row->id();
        // Sorted, so that the checks compare which patients are listed and do not depend on the
        // order of the table.
        out.sort();
        return out;
    }
    PatientsScreen* screen;
};

}  // namespace

// The stores are started once and shared by the tests. init() fills them with the same records
// each time and cleanup() empties them and puts the settings back. p1 has an appointment with d1,
// p2 one with d2, and p3 has none, so "only own" for d1 means p1 alone. Saves and settings reach
// the screen through queued work, which is why runQueued() stands between a change and the check
// of the list.
class TestPatientsScreen : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    // A member, so that the temporary folders exist before initTestCase() starts the stores and
    // stay until the last test is done.
    test::TemporaryHome _home;
    std::shared_ptr<test::RecordingLinkOpener> _links = std::make_shared<test::RecordingLinkOpener>();
    std::unique_ptr<test::InstalledSeam<LinkOpener>> _linkSlot;
    std::unique_ptr<test::InstalledSeam<OpenPanels>> _panelSlot;
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    std::unique_ptr<test::InstalledSeam<RecordOpeners>> _openersSlot;
    // What the fake openers were asked to open, in order, such as "patient:p1", or "patient:new"
    // when no record was given.
    QStringList _opened;

private slots:
    void initTestCase() {
        QVERIFY(test::StoreSet::startProgramStores());
        // From here to the end of the run, links are recorded instead of handed to the system, and
        // panels and record windows are replaced by fakes.
        _linkSlot = std::make_unique<test::InstalledSeam<LinkOpener>>(linkOpenerSeam(), _links);
        _panelSlot = std::make_unique<test::InstalledSeam<OpenPanels>>(openPanelsSeam(),
                                                                       std::make_shared<test::FakeOpenPanels>());
        _openersSlot = std::make_unique<test::InstalledSeam<RecordOpeners>>(recordOpenersSeam(), _openers);
        _openers->patient = [this](const std::optional<Patient>& p) {
            _opened << "patient:" + (p ? p->id : QString("new"));
        };
        // Notes the patient of the appointment and not its own id, as the tests ask whether the
        // right patient was filled in.
        _openers->appointment = [this](const std::optional<Appointment>& a) {
            _opened << "appointment:" + (a ? a->patientID.value_or("none") : QString("new"));
        };
    }
    void init() {
        // An admin sees the full list, so a test that is not about roles needs no user of its own.
        // The others install theirs over this one.
        _user.install(test::FakeCurrentUser::ofDoctor("admin", ""));
        // The odd phone of p1 contains "?" and "=", which have a meaning in links; theRowMenu
        // checks that they stay part of the number.
        for (const Patient& p : {patient("p1", "Amina Haddad", "+213 555 01?x=1"), patient("p2", "Karl Weber"),
                                 patient("p3", "Lina Moreau")})
            QVERIFY(stored(patients().set(p)));
        QVERIFY(stored(appointments().set(upcoming("a1", "p1", "d1", 2))));
        QVERIFY(stored(appointments().set(upcoming("a2", "p2", "d2", 3))));
        QVERIFY(test::runQueued());
        // Cleared last, so that a test finds nothing here but what it opened itself.
        _opened.clear();
        _links->opened.clear();
    }
    void cleanup() {
        // These two settings belong to the whole program and not to a test; left on, they would
        // change what the next one lists.
        seeOnlyOwn(false);
        showArchived().set(false);
        test::StoreSet::clearProgramStores();
        _user.clear();
        QVERIFY(test::runQueued());
    }
    void cleanupTestCase() {
        // The fakes are taken out in the reverse of the order in which they were installed.
        _openersSlot.reset();
        _panelSlot.reset();
        _linkSlot.reset();
    }

    // The setting narrows the list for doctors alone: the admin and secretary rows have it on and
    // still expect all three patients.
    void eachRoleSeesItsPatients_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("onlyOwn");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"p1", "p2", "p3"};
        QTest::newRow("doctor, only own") << "doctor" << true << QStringList{"p1"};
        QTest::newRow("doctor, all") << "doctor" << false << all;
        QTest::newRow("admin, only own") << "admin" << true << all;
        QTest::newRow("secretary, only own") << "secretary" << true << all;
    }
    void eachRoleSeesItsPatients() {
        QFETCH(QString, role);
        QFETCH(bool, onlyOwn);
        QFETCH(QStringList, shown);
        // Takes the place of the admin from init(). The doctor id d1 is given for each role, so
        // the role and not the id makes the difference.
        _user.install(test::FakeCurrentUser::ofDoctor(role, "d1"));
        seeOnlyOwn(onlyOwn);
        QVERIFY(test::runQueued());
        Shown screen;
        QCOMPARE(screen.screen->objectName(), QString("patientsScreen"));
        QCOMPARE(screen.ids(), shown);
        // The setting shows at once on the open screen.
        seeOnlyOwn(!onlyOwn);
        QVERIFY(test::runQueued());
        const QStringList all{"p1", "p2", "p3"};
        // The setting is now the opposite of the row's value. For "doctor, all" it has just been
        // turned on, leaving p1; for "doctor, only own" it has been turned off, and all three
        // appear.
        QCOMPARE(screen.ids(), role == "doctor" && !onlyOwn ? QStringList{"p1"} : all);
        // A new appointment of the doctor brings its patient in.
        if (role == "doctor" && !onlyOwn) {
            QVERIFY(stored(appointments().set(upcoming("a3", "p3", "d1", 4))));
            QVERIFY(test::runQueued());
            // p3 comes in through its new appointment with d1, while p2 stays out because its
            // appointment is with d2.
            QCOMPARE(screen.ids(), (QStringList{"p1", "p3"}));
        }
    }

    void thePaymentPillsAreNotForSecretaries_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("pills");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("doctor") << "doctor" << true;
        QTest::newRow("secretary") << "secretary" << false;
    }
    void thePaymentPillsAreNotForSecretaries() {
        QFETCH(QString, role);
        QFETCH(bool, pills);
        _user.install(test::FakeCurrentUser::ofDoctor(role, ""));
        Shown screen;
        Appointment done = upcoming("a9", "p3", "d1", -4);
        // Replaces the 10:00 from upcoming(). Before ten in the morning that would be less than
        // four full days ago; four days and a minute is past that mark at any hour.
        done.date = clock::now().addDays(-4).addSecs(-60);
        done.isDone = true;
        done.price = 100;
        done.paid = 40;
        done.toothEntries = {AppointmentToothEntry("21", "filling")};
        QVERIFY(stored(appointments().set(done)));
        QVERIFY(test::runQueued());
        const DataTableItem* item = screen.table()->state().item("p3");
        QVERIFY(item);
        // The last visit is checked for each role: the secretary loses the payment labels, not the
        // others.
        QCOMPARE(item->label("Last visit"), std::optional<QString>("4 " + txt("daysAgo")));
        QCOMPARE(item->label("Pay").has_value(), pills);
        QCOMPARE(item->label("Total payments").has_value(), pills);
        // The total counts the 40 that was paid and not the price of 100.
        if (pills) QCOMPARE(*item->label("Total payments"), QString("40.0"));
    }

    // The rows are listed by their heads; the label keys the table offers
    // are read without the labels' texts and must be those of the items
    // made whole, which must be those of the patients.
    void theKeysOfRowsNotMadeAreThoseOfTheirItems_data() {
        QTest::addColumn<QString>("role");
        // Set against the price of 100 below: 40 is too little, 140 too much, 100 exact and 0
        // nothing. Each case may give other labels, so each is compared.
        QTest::addColumn<double>("paid");
        QTest::newRow("admin, underpaid") << "admin" << 40.0;
        QTest::newRow("admin, overpaid") << "admin" << 140.0;
        QTest::newRow("admin, paid up") << "admin" << 100.0;
        QTest::newRow("admin, nothing paid") << "admin" << 0.0;
        QTest::newRow("secretary") << "secretary" << 40.0;
    }
    void theKeysOfRowsNotMadeAreThoseOfTheirItems() {
        QFETCH(QString, role);
        QFETCH(double, paid);
        _user.install(test::FakeCurrentUser::ofDoctor(role, ""));
        Patient tagged = patient("p2", "Karl Weber");
        // Several tags on one patient, one of them the beginning of another, so that keys which
        // merely look alike must stay apart.
        tagged.tags = {"vip", "late", "vip2"};
        QVERIFY(stored(patients().set(tagged)));
        Appointment done = upcoming("a9", "p3", "d1", -4);
        done.date = clock::now().addDays(-4).addSecs(-60);
        done.isDone = true;
        done.price = 100;
        done.paid = paid;
        done.toothEntries = {AppointmentToothEntry("21", "filling")};
        QVERIFY(stored(appointments().set(done)));
        QVERIFY(test::runQueued());
        Shown screen;
        DataTableState& state = screen.table()->state();
        // Read before items() is called, while the keys still come from the heads of the rows.
        // Asking for the items first would leave nothing to compare.
        const QStringList keys = state.labels();
        DataTableState whole;
        // A second state, given the finished items, works out its keys from them and serves as the
        // reference.
        whole.setItems(state.items());
        QCOMPARE(keys, whole.labels());
        for (const DataTableItem& item : state.items()) {
            const Patient* p = patients().find(item.id);
            QVERIFY(p);
            // Builds the item afresh from the stored patient, so a row that was made wrongly or is
            // out of date shows up here.
            QCOMPARE(item, dataTableItemOf(*p));
        }
    }

    void theCommandBar() {
        Shown screen;
        QCOMPARE(screen.table()->options().actions.size(), 3);
        QCOMPARE(screen.table()->options().actions[0].title, std::optional<QString>("Add"));
        QCOMPARE(screen.table()->options().actions[2].title, std::optional<QString>("Export Selected"));

        // Add ignores the selection.
        screen.table()->state().itemSelectToggle("p2", true);
        // The buttons are named by their place in the actions: 0 adds, 1 archives and 2 exports.
        screen.table()->findChild<QAbstractButton*>("dataTableAction_0")->click();
        QCOMPARE(_opened, QStringList{"patient:new"});
        screen.table()->state().itemSelectToggle("p2", false);

        // Nothing selected: no confirmation, nothing archived; the export
        // dialog still opens, empty.
        screen.table()->findChild<QAbstractButton*>("dataTableAction_1")->click();
        // A null flyout means that the question was not asked.
        QVERIFY(!ArchiveSelectedFlyout::instance().flyout());
        screen.table()->findChild<QAbstractButton*>("dataTableAction_2")->click();
        // A QPointer becomes null when the dialog is destroyed, which the wait after close()
        // relies on. Without that wait, the later findChild() could find this old dialog instead
        // of the new one.
        QPointer<ExportPatientsDialog> dialog = screen.screen->window()->findChild<ExportPatientsDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<InfoBar*>("exportNoPatients"));
        dialog->close();
        QTRY_VERIFY(!dialog);

        // With a selection: the selected patients, archived after the question.
        screen.table()->state().itemSelectToggle("p3", true);
        screen.table()->state().itemSelectToggle("p1", true);
        screen.table()->findChild<QAbstractButton*>("dataTableAction_2")->click();
        dialog = screen.screen->window()->findChild<ExportPatientsDialog*>();
        QVERIFY(dialog);
        // The dialog receives the two patients selected above, p1 and p3.
        QCOMPARE(dialog->selected().size(), 2);
        dialog->close();
        screen.table()->findChild<QAbstractButton*>("dataTableAction_1")->click();
        QPointer<QFrame> flyout = ArchiveSelectedFlyout::instance().flyout();
        QVERIFY(flyout);
        auto* archive = flyout->findChild<QAbstractButton*>("archiveSelectedConfirm");
        QVERIFY(archive);
        archive->click();
        // Archiving finishes some time after the click, so the check is repeated until p1 carries
        // the mark.
        QTRY_VERIFY(patients().find("p1")->archived.value_or(false));
        QVERIFY(patients().find("p3")->archived.value_or(false));
        QVERIFY(test::runQueued());
        // Archived patients leave the list because showArchived is off; p2 was not selected and
        // stays.
        QCOMPARE(screen.ids(), QStringList{"p2"});
    }

    void theArchiveToggleShowsArchivedPatients() {
        // Archived before the screen is made, so the first list already has to leave p2 out.
        QVERIFY(test::waitSettled(patients().archive("p2")));
        Shown screen;
        QCOMPARE(screen.ids(), (QStringList{"p1", "p3"}));
        auto* toggle = screen.table()->findChild<ArchiveToggle*>();
        QVERIFY(toggle);
        toggle->click();
        // The first pair of brackets fetches the shared setting and the second reads its value:
        // the toggle changes the setting itself, not just this table.
        QVERIFY(showArchived()());
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p1", "p2", "p3"}));
        toggle->click();
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p1", "p3"}));
    }

    void theRowMenu() {
        Shown screen;
        // The screen is the parent, but the menu is owned here. Being declared after the screen,
        // it is destroyed first and takes itself off the parent, so it is not deleted twice.
        std::unique_ptr<QMenu> menu(screen.table()->buildRowMenu("p1", screen.screen));
        QStringList entries;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        // Separators are left out above, so these are the first three entries with a text; later
        // ones are not checked.
        QCOMPARE(entries.mid(0, 3), (QStringList{"Amina Haddad", "Add Appointment", "Call Patient"}));

        // The first entry and a tap open the patient.
        menu->actions().first()->trigger();
        QCOMPARE(_opened, QStringList{"patient:p1"});

        // A new appointment with the patient chosen; the list stays.
        screen.screen->addAppointment("p1");
        // No patient has this id, so nothing opens and the record of openings gains a single
        // appointment.
        screen.screen->addAppointment("gone");
        QCOMPARE(_opened, (QStringList{"patient:p1", "appointment:p1"}));
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p1", "p2", "p3"}));

        // The stored phone goes to the system as the link's path, so what it
        // holds cannot add to the link; an empty phone still asks.
        screen.screen->callPatient("p1");
        screen.screen->callPatient("p2");
        screen.screen->callPatient("gone");
        // Two links from three calls: the unknown id gives none.
        QCOMPARE(_links->opened.size(), 2);
        QCOMPARE(_links->opened[0].scheme(), QString("tel"));
        // Read as a whole link, the number would end at "?" and "x=1" would become a query. As a
        // path it comes back unchanged.
        QCOMPARE(_links->opened[0].path(), QString("+213 555 01?x=1"));
        QVERIFY(!_links->opened[0].hasQuery());
        QCOMPARE(_links->opened[1].toString(), QString("tel:"));
    }

    // A save, a rename and a reload show at once.
    // A patient with a photo shows it in the row's avatar; the others keep
    // their letter.
    void aRowShowsThePatientsPicture() {
        const QString source = paths::documentsDir() + "/face.jpg";
        // Both colours are red, so whichever part of the picture lands in the avatar, its middle
        // must be red.
        QVERIFY(test::writeJpeg(source, test::twoColourImage(80, 80, Qt::red, Qt::red)));
        auto saved = handleNewImage("p2", source, "patients");
        QVERIFY(test::waitSettled(saved));
        QVERIFY(!saved.value().isEmpty());
        // A copy of the stored patient: the photo reaches the store, and with it the screen,
        // through set() below.
        Patient withPhoto = *patients().find("p2");
        withPhoto.profileImage = saved.value();
        QVERIFY(stored(patients().set(withPhoto)));
        QVERIFY(test::runQueued());
        Shown shown;
        QVERIFY(test::runQueued());
        DataTableTitleCell* pictured = nullptr;
        DataTableTitleCell* lettered = nullptr;
        for (DataTableRow* row : shown.table()->visibleRows()) {
            if (row->id() == "p2") pictured = row->titleCell();
            if (row->id() == "p1") lettered = row->titleCell();
        }
        QVERIFY(pictured && lettered);
        // The picture may arrive after the row is drawn, so this waits for it. The check on p1
        // comes afterwards, when a picture given to the wrong row would have had time to show.
        QTRY_VERIFY(pictured->hasPicture());
        QVERIFY(!lettered->hasPicture());
        // The picture fills the avatar's circle.
        const QImage drawn = pictured->grab().toImage();
        // The avatar's centre lies 21 pixels from the leading edge. In a right-to-left layout that
        // is counted from the right: a cell 200 wide gives 179.
        const int centre = pictured->layoutDirection() == Qt::RightToLeft ? pictured->width() - 21 : 21;
        // The grabbed image is measured in device pixels, so x is scaled: 21 becomes 42 at a ratio
        // of 2. The height already comes from the image and needs no scaling.
        const QColor middle = drawn.pixelColor(int(centre * drawn.devicePixelRatio()), drawn.height() / 2);
        // Compared with a tolerance, since JPEG does not keep colours exactly; a failure prints
        // the colour found.
        QVERIFY2(test::near(middle, Qt::red), qPrintable(middle.name()));
    }

    void theListFollowsThePatients() {
        Shown screen;
        QVERIFY(stored(patients().set(patient("p4", "Omar Khalil"))));
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p1", "p2", "p3", "p4"}));
        QVERIFY(test::waitSettled(patients().archive("p1")));
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p2", "p3", "p4"}));
        // Reads the patients from the database again. p1 must stay away, which shows that its
        // archived mark was stored and not just held in memory.
        QVERIFY(test::waitSettled(patients().load()));
        QVERIFY(test::runQueued());
        QCOMPARE(screen.ids(), (QStringList{"p2", "p3", "p4"}));
    }
};

KALVO_UI_TEST_MAIN(TestPatientsScreen)
#include "test_patients_screen.moc"
