// The doctor panel over the real stores on a SQLite file, in the real panel
// frame: its title, one panel per doctor, the details tab writing name,
// e-mail and duty days into the working record and Save storing them (or
// refusing a blank name), and the tab of upcoming appointments: the empty
// bar, the cards in date order with the days between them in fixed English
// words, archived ones only while shown, and the footer's new appointment.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "app/panels/doctor_panel.h"
#include "app/panels/panel.h"
#include "app/panels/panel_bottom_controls.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/routes.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_card_list.h"
#include "features/appointments/appointment_list.h"
#include "features/appointments/appointments_list_footer.h"
#include "features/doctors/doctor_appointments_tab.h"
#include "features/doctors/doctor_details_tab.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// The record keeps the default duty days, e-mail and locks. A test that depends on one of these
// sets it itself before storing, as the one with d3 does.
Doctor doctor(const QString& id, const QString& name) {
    Doctor d;
    d.id = id;
    d.setTitle(name);
    return d;
}

// The date and the operator decide where this visit shows. It is left not done, so a date in the
// past makes it a missed one and a date ahead an upcoming one.
Appointment visit(const QString& id, const QString& doctorId, const QDateTime& date) {
    Appointment a;
    a.id = id;
    a.patientID = "p1";
    a.operatorsIDs = {doctorId};
    a.date = date;
    return a;
}

// Counts from the program clock's date and not from a fixed one, so a positive count stays ahead
// of today whenever the tests run. The time matters for the gaps between cards: from inDays(3) to
// inDays(5) is two whole days, but from inDays(3) at 15:00 it is only 43 hours, so one.
QDateTime inDays(int days, QTime time = QTime(10, 0)) { return QDateTime(clock::now().date().addDays(days), time); }

// A write that has settled may still have failed, so the error text has to be empty too. The order
// of the two halves matters: the error is asked for only once the write has settled.
bool saved(const Pending<void>& write) { return test::waitSettled(write) && test::settledError(write).isEmpty(); }

// These are the labels a user reads, such as "Monday". The record holds the values, such as
// "monday", so the two are compared with different lists.
QStringList chipLabels(TagInputWidget* input) {
    QStringList labels;
    for (const TagInputItem& tag : input->tags()) labels << tag.label;
    return labels;
}

// The ids come in the order of the list's cards, so one comparison covers which appointments show
// and how they are sorted.
QStringList cardIds(AppointmentCardList* list) {
    QStringList ids;
    for (AppointmentCard* card : list->cards()) ids << card->appointment().id;
    return ids;
}

// A missing dialog or label gives a marker text in place of a null access, so the comparison fails
// with a readable message and the run goes on.
QString dialogText(ContentDialog* dialog) {
    auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("contentDialogText")) : nullptr;
    return label ? label->text() : QStringLiteral("<no dialog>");
}

// The destructor also runs when a failed QCOMPARE returns early from the test, so the language
// does not leak into the tests after it. It goes back to index 0, whose English texts the other
// tests compare with, and not to the index that was set before.
struct LanguageScope {
    explicit LanguageScope(int index) { locale().setCurrentIndex(index); }
    ~LanguageScope() { locale().setCurrentIndex(0); }
};

}  // namespace

// Each test starts from a fresh home folder with stores holding d1 and d2, and an empty list of
// panels. A test usually calls show(), edits through the fields of the tab or the working record,
// saves with saveAndClose() and then reads the store. The view, the panels, the stores and the
// folder depend on each other in that order, which is also the order cleanup() takes them down in.
class TestDoctorPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<test::StoreSet> _stores;
    std::unique_ptr<PanelScreen> _view;

    // Makes a new Panel object on each call, even for a doctor whose panel is open. Whether that
    // object is used or an open one comes forward is settled in routes().openPanel().
    std::shared_ptr<Panel> panelOf(const std::optional<Doctor>& d) {
        return makeDoctorPanel(d, _stores->doctors, _stores->appointments, _stores->archived);
    }

    // Opens the panel as the shell does and shows the front panel's frame.
    PanelScreen* show(const std::optional<Doctor>& d, int tab = 0) {
        // The view is made over the front panel and not over the one passed in, because
        // openPanel() may bring an already open panel forward and leave the new object unused.
        routes().openPanel(panelOf(d));
        // The assignment destroys the view of an earlier show(), so pointers to that view and to
        // its fields must not be used after this line.
        _view = std::make_unique<PanelScreen>(routes().frontPanel(), 480);
        _view->resize(480, 700);
        _view->show();
        // The tab is chosen after the view exists, so the frame has to follow the change. The
        // queued work must then run before tabBody() is the chosen tab's widget.
        routes().frontPanel()->tabIndex.set(tab);
        // Only a warning, because QVERIFY returns without a value and cannot stand in a function
        // that returns a pointer.
        if (!test::runQueued()) qWarning("deliveries did not settle");
        return _view.get();
    }

    // A reference to the panel's own working record, not a copy: it shows what the fields have
    // written so far, before anything is stored.
    static Doctor& model(PanelScreen* view) { return *view->panel()->model<Doctor>(); }

    // The cast gives null while another tab is in front, so this is for views shown with tab 0 and
    // upcoming() for those shown with tab 1.
    static DoctorDetailsTab* details(PanelScreen* view) { return qobject_cast<DoctorDetailsTab*>(view->tabBody()); }
    static DoctorAppointmentsTab* upcoming(PanelScreen* view) {
        return qobject_cast<DoctorAppointmentsTab*>(view->tabBody());
    }

    // Saves through the frame and waits for the panel to close.
    bool saveAndClose(PanelScreen* view) {
        // Save does nothing on a panel not yet marked as modified, and the mark is otherwise set
        // by a periodic check. Running the check here spares the wait for it.
        view->checkForChanges();
        view->save();
        // The write ends later than save() returns, and the panel leaves the list once it has
        // succeeded. A refused or failed save keeps the panel open, so this gives false after five
        // seconds.
        return QTest::qWaitFor([] { return routes().panels().isEmpty(); }, 5000);
    }

private slots:
    // The home folder comes before the stores, whose SQLite file is to lie in it. Both doctors are
    // written and their deliveries run before a test starts, so no late change reaches a view
    // under test.
    void init() {
        _home = std::make_unique<test::TemporaryHome>();
        _stores = std::make_unique<test::StoreSet>();
        QVERIFY(_stores->loaded());
        QVERIFY(saved(_stores->doctors.set(doctor("d1", "Dr Amel"))));
        QVERIFY(saved(_stores->doctors.set(doctor("d2", "Dr Bilal"))));
        QVERIFY(test::runQueued());
        // The routes are shared by the whole program, so panels left from another test would
        // change the counts and the front panel here.
        routes().panels.set({});
    }
    void cleanup() {
        // The view goes first, as it shows a panel and reads the stores. The queued deliveries run
        // while the stores still exist, and the folder goes last because the database file lies in
        // it.
        _view.reset();
        routes().panels.set({});
        QVERIFY(test::runQueued());
        _stores.reset();
        _home.reset();
    }

    // An empty id stands for opening the panel with no doctor at all. The id d9 is in no store, so
    // that row passes a record that has an id and a name but was never saved.
    void theTitleSaysWhetherTheDoctorIsStored_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("no doctor") << "" << "New Doctor" << true;
        QTest::newRow("a stored doctor") << "d1" << "Dr Amel" << false;
        QTest::newRow("a doctor not stored yet") << "d9" << "New Doctor" << true;
    }
    void theTitleSaysWhetherTheDoctorIsStored() {
        QFETCH(QString, given);
        QFETCH(QString, title);
        QFETCH(bool, isNew);
        std::optional<Doctor> d;
        // For d1 the store gives Dr Amel. For d9 it has nothing, so value_or() supplies Dr
        // Unsaved, and the title must still read New Doctor: what counts is whether the store
        // knows the record, not whether it has a name.
        if (!given.isEmpty()) d = _stores->doctors.get(given).value_or(doctor(given, "Dr Unsaved"));
        auto panel = panelOf(d);
        QCOMPARE(panel->title, std::optional<QString>(title));
        QCOMPARE(panel->isNewRecord(), isNew);
        // An unsaved doctor is identified as new+doctors even when it carries an id, as d9 does.
        // Only a stored one is identified by its id.
        QCOMPARE(panel->identifier, isNew ? QString("new+doctors") : given);
        QCOMPARE(panel->icon, QString("doctors"));
        // A copy: editing it leaves the caller's record and the store alone.
        panel->model<Doctor>()->setTitle("changed");
        if (!isNew) QCOMPARE(_stores->doctors.find(given)->title(), title);
        QCOMPARE(panel->tabs.size(), 2);
        QCOMPARE(panel->tabs[0].title, QString("doctorDetails"));
        QCOMPARE(panel->tabs[0].padding, 10);
        QVERIFY(!panel->tabs[0].requiresSaved);
        QVERIFY(!panel->tabs[0].footer);
        QCOMPARE(panel->tabs[1].title, QString("upcomingAppointments"));
        QCOMPARE(panel->tabs[1].padding, 0);
        // This flag keeps the tab disabled for a new doctor, as
        // aNewDoctorHasNoAppointmentsTabUntilSaved shows in the frame.
        QVERIFY(panel->tabs[1].requiresSaved);
        QVERIFY(panel->tabs[1].footer);
    }

    // Each open makes its own Panel object, so comparing the pointers proves that the earlier
    // object came forward and the new one was dropped. This holds for a stored doctor and for the
    // unsaved one, so four opens leave two panels.
    void aSecondOpenBringsTheOpenPanelForward() {
        openDoctorPanelOver(_stores->doctors.get("d1"));
        auto first = routes().frontPanel();
        openDoctorPanelOver(std::nullopt);
        auto newOne = routes().frontPanel();
        openDoctorPanelOver(_stores->doctors.get("d1"));
        QCOMPARE(routes().panels().size(), 2);
        QCOMPARE(routes().frontPanel(), first);
        openDoctorPanelOver(std::nullopt);
        QCOMPARE(routes().panels().size(), 2);
        QCOMPARE(routes().frontPanel(), newOne);
    }

    // Goes from all seven days to none by the chips, then to two by the suggestions, and follows
    // the result from the working record into the store and back from the table.
    void aNewDoctorHasEveryDutyDayAndTheChipsSetThem() {
        PanelScreen* view = show(std::nullopt);
        TagInputWidget* days = details(view)->dutyDaysField();
        QCOMPARE(days->objectName(), QString("fieldDutyDays"));
        QCOMPARE(chipLabels(days),
                 (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
        // Seven of seven: nothing more can be typed.
        QVERIFY(!days->isFieldShown());

        // The chips are asked for again on each turn, after the queued work of the last click has
        // run, so a chip from before a removal is never clicked.
        while (!days->chips().isEmpty()) {
            days->chips().first()->removeButton()->click();
            QVERIFY(test::runQueued());
        }
        QCOMPARE(model(view).dutyDays, QStringList());
        QVERIFY(days->isFieldShown());

        const auto offered = [days] {
            QStringList values;
            for (const TagInputItem& item : days->offeredSuggestions()) values << item.value;
            return values;
        };
        // Strict: a name that is not one of the seven offers nothing and adds nothing.
        QTest::keyClicks(days->field(), "funday");
        QCOMPARE(offered(), QStringList());
        QTest::keyClick(days->field(), Qt::Key_Return);
        QVERIFY(days->tags().isEmpty());
        // The typed text has to go, because it filters the suggestions. With "funday" left in the
        // field nothing would be offered, and the later check that friday is no longer offered
        // would pass without proving anything.
        days->field()->clear();

        // Friday is chosen before Monday on purpose: the record keeps the order of choosing and
        // does not sort by the week, so friday, monday is expected here and after the reload.
        days->onSuggestionSelected({"friday", txt("friday")});
        days->onSuggestionSelected({"monday", txt("monday")});
        QCOMPARE(model(view).dutyDays, (QStringList{"friday", "monday"}));
        QVERIFY(!offered().contains("friday"));

        details(view)->nameField()->setText("Dr Chems");
        // A new doctor has its id before it is stored. It is read while the panel is open, as the
        // saved record can be found by it afterwards.
        const QString id = model(view).id;
        QVERIFY(saveAndClose(view));
        QCOMPARE(_stores->doctors.find(id)->dutyDays, (QStringList{"friday", "monday"}));
        // The comparison above reads what the store already holds. Loading the table again makes
        // the next one cover the way through SQLite too.
        QVERIFY(test::waitSettled(_stores->doctors.load()));
        QCOMPARE(_stores->doctors.find(id)->dutyDays, (QStringList{"friday", "monday"}));
    }

    // No duty day at all is a choice of its own, kept through a reload of
    // the table, not taken for "every day".
    void removingEveryDutyDaySavesNone() {
        PanelScreen* view = show(_stores->doctors.get("d1"));
        // Here the tags are taken off through removeTag(), where the test before clicks the chips'
        // own buttons. The list is read anew on each turn because it shrinks.
        TagInputWidget* days = details(view)->dutyDaysField();
        while (!days->tags().isEmpty()) days->removeTag(days->tags().first());
        QVERIFY(saveAndClose(view));
        QCOMPARE(_stores->doctors.find("d1")->dutyDays, QStringList());
        QVERIFY(test::waitSettled(_stores->doctors.load()));
        QCOMPARE(_stores->doctors.find("d1")->dutyDays, QStringList());
    }

    void theFieldsWriteIntoTheWorkingRecord() {
        Doctor locked = doctor("d3", "Dr Dalia");
        // The panel has no field for the locks, so they can reach the saved record only if Save
        // stores the whole working record and not just what the fields show.
        locked.lockToUserIDs = {"u7"};
        locked.dutyDays = {"sunday", "tuesday"};
        QVERIFY(saved(_stores->doctors.set(locked)));
        PanelScreen* view = show(locked);
        DoctorDetailsTab* tab = details(view);
        QCOMPARE(tab->nameField()->objectName(), QString("fieldDoctorName"));
        QCOMPARE(tab->emailField()->objectName(), QString("fieldDoctorEmail"));
        QCOMPARE(tab->nameField()->text(), QString("Dr Dalia"));
        QCOMPARE(tab->nameField()->placeholderText(), QString("Doctor name..."));
        QCOMPARE(tab->emailField()->placeholderText(), QString("Doctor email..."));
        QCOMPARE(tab->findChild<QLabel*>("dutyDaysLabel")->text(), QString("Duty days:"));
        QCOMPARE(chipLabels(tab->dutyDaysField()), (QStringList{"Sunday", "Tuesday"}));
        // Filling the fields from the record must not count as an edit. Otherwise a panel that was
        // only looked at would ask for confirmation on closing.
        view->checkForChanges();
        QVERIFY(!view->panel()->modified());

        tab->nameField()->clear();
        QTest::keyClicks(tab->nameField(), "Dr Dalia Amrani");
        QTest::keyClicks(tab->emailField(), "dalia@clinic.test");
        // The record already holds the typed text, though Save has not been called: the fields
        // write as the user types, and Save only stores the result.
        QCOMPARE(model(view).title(), QString("Dr Dalia Amrani"));
        QCOMPARE(model(view).email, QString("dalia@clinic.test"));
        view->checkForChanges();
        QVERIFY(view->panel()->modified());
        QVERIFY(saveAndClose(view));
        const Doctor* stored = _stores->doctors.find("d3");
        QCOMPARE(stored->title(), QString("Dr Dalia Amrani"));
        QCOMPARE(stored->email, QString("dalia@clinic.test"));
        // Nothing in the panel edits these.
        QCOMPARE(stored->lockToUserIDs, QStringList{"u7"});
        QCOMPARE(stored->dutyDays, (QStringList{"sunday", "tuesday"}));
    }

    void aBlankNameIsRefusedWithItsSentence() {
        PanelScreen* view = show(_stores->doctors.get("d1"));
        // Three spaces and not an empty text, so the refusal has to look past white space.
        details(view)->nameField()->setText("   ");
        // The blank name must first count as a change. On an unmodified panel Save does nothing,
        // and the dialog would never come.
        view->checkForChanges();
        QVERIFY(view->panel()->modified());
        view->save();
        // The dialog appears some time after save() returns and openDialog() is null until then,
        // so both conditions are tried again until they hold.
        QTRY_VERIFY(view->openDialog() && view->openDialog()->isVisible());
        QCOMPARE(dialogText(view->openDialog()), QString("Doctor name cannot be empty"));
        QCOMPARE(routes().panels().size(), 1);
        // A refused save must release the panel, since the frame hides its buttons while busy and
        // the name could not be corrected and saved again.
        QVERIFY(!view->panel()->busy());
        QCOMPARE(_stores->doctors.find("d1")->title(), QString("Dr Amel"));
    }

    void aNewDoctorHasNoAppointmentsTabUntilSaved() {
        PanelScreen* view = show(std::nullopt);
        QTabBar* bar = view->tabStrip()->tabBar();
        QCOMPARE(bar->count(), 2);
        QVERIFY(bar->isTabEnabled(0));
        QVERIFY(!bar->isTabEnabled(1));
        // The view goes before the list is emptied, so the second half starts without the new
        // doctor's panel and the enabled tab belongs to d1 alone.
        _view.reset();
        routes().panels.set({});
        view = show(_stores->doctors.get("d1"));
        QVERIFY(view->tabStrip()->tabBar()->isTabEnabled(1));
    }

    void withoutUpcomingAppointmentsOnlyTheBarShows() {
        // Done and missed ones are not upcoming.
        Appointment done = visit("a1", "d1", inDays(-2));
        // Three appointments that must not show: a1 is done, a2 was five days ago and never done,
        // and a3 lies ahead but belongs to d2.
        done.isDone = true;
        done.toothEntries = {AppointmentToothEntry("11")};
        QVERIFY(saved(_stores->appointments.set(done)));
        QVERIFY(saved(_stores->appointments.saveToDatabase(visit("a2", "d1", inDays(-5)))));
        QVERIFY(test::waitSettled(_stores->appointments.load()));
        QVERIFY(saved(_stores->appointments.set(visit("a3", "d2", inDays(4)))));
        QStringList opened;
        test::FakeRecordOpeners openers;
        // Declared after the openers it installs, so it is destroyed before them and the seam does
        // not keep a fake that is gone.
        test::InstalledSeam<RecordOpeners> installed(recordOpenersSeam(), openers);
        // Writes down each call as doctors/patient. The expected "d1/none" says that the new
        // appointment comes with this panel's doctor filled in and without a patient.
        openers.appointment = [&](const std::optional<Appointment>& a) {
            opened << a->operatorsIDs.join(",") + "/" + a->patientID.value_or("none");
        };

        PanelScreen* view = show(_stores->doctors.get("d1"), 1);
        DoctorAppointmentsTab* tab = upcoming(view);
        QVERIFY(tab);
        QVERIFY(tab->emptyBar()->isVisible());
        QCOMPARE(tab->emptyBar()->title(),
                 QString("No upcoming appointments found. Use the button below to register new one"));
        QVERIFY(tab->list()->cards().isEmpty());

        auto* footer = view->findChild<AppointmentsListFooter*>();
        QVERIFY(footer);
        footer->addButton()->click();
        QCOMPARE(opened, QStringList{"d1/none"});
    }

    void upcomingAppointmentsShowAsCardsWithTheDaysBetween() {
        // A language other than English is set because the gap texts are expected in English all
        // the same. Under index 0 a translated text would pass unnoticed.
        LanguageScope french(1);
        // Saved out of date order, with another doctor's in between.
        QVERIFY(saved(_stores->appointments.set(visit("late", "d1", inDays(5)))));
        QVERIFY(saved(_stores->appointments.set(visit("other", "d2", inDays(2)))));
        QVERIFY(saved(_stores->appointments.set(visit("early", "d1", inDays(3)))));
        Appointment archived = visit("last", "d1", inDays(9, QTime(9, 0)));
        QVERIFY(saved(_stores->appointments.set(archived)));
        // Archived only after it was stored, so the record is in the store and is left out of the
        // list by its flag alone.
        QVERIFY(saved(_stores->appointments.archive("last")));

        PanelScreen* view = show(_stores->doctors.get("d1"), 1);
        DoctorAppointmentsTab* tab = upcoming(view);
        QVERIFY(!tab->emptyBar()->isVisible());
        QCOMPARE(cardIds(tab->list()), (QStringList{"early", "late"}));
        // In these English words whatever the language.
        QCOMPARE(tab->list()->gapTexts(), QStringList{"after 2 days"});
        QList<AppointmentCard*> cards = tab->list()->cards();
        // The tab belongs to one doctor, so its cards leave out the section that names the
        // doctors.
        QVERIFY(!cards[0]->shownSections().contains(AppointmentSections::doctors));

        // Archived ones join while archived records are shown.
        _stores->archived.set(true);
        QVERIFY(test::runQueued());
        QCOMPARE(cardIds(tab->list()), (QStringList{"early", "late", "last"}));
        // From day 5 at 10:00 to day 9 at 9:00 is 95 hours, an hour short of four days, so the gap
        // reads 3 days.
        QCOMPARE(tab->list()->gapTexts(), (QStringList{"after 2 days", "after 3 days"}));
        // The cards that did not change are the same widgets.
        QCOMPARE(tab->list()->cards().mid(0, 1), cards.mid(0, 1));

        // A new one of the doctor shows at once; one of another doctor changes nothing.
        QVERIFY(saved(_stores->appointments.set(visit("next", "d1", inDays(3, QTime(15, 0))))));
        QVERIFY(saved(_stores->appointments.set(visit("else", "d2", inDays(6)))));
        QVERIFY(test::runQueued());
        QCOMPARE(cardIds(tab->list()), (QStringList{"early", "next", "late", "last"}));
        // The new visit splits the former gap of two days. From 10:00 to 15:00 on day 3 is 5
        // hours, so 0, and from there to day 5 at 10:00 is 43 hours, so 1. Both take the singular
        // "day".
        QCOMPARE(tab->list()->gapTexts(), (QStringList{"after 0 day", "after 1 day", "after 3 days"}));

        _stores->archived.set(false);
        QVERIFY(test::runQueued());
        QCOMPARE(cardIds(tab->list()), (QStringList{"early", "next", "late"}));
    }

    void theGapCountsWholeDays_data() {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("text");
        const QDateTime start(QDate(2025, 3, 10), QTime(9, 0));
        // Five hours make no whole day, and 0 goes with the singular word.
        QTest::newRow("same day") << start << start.addSecs(5 * 3600) << qint64(0) << "after 0 day";
        QTest::newRow("36 hours") << start << start.addSecs(36 * 3600) << qint64(1) << "after 1 day";
        // Part of a day is cut off, not rounded: 47 hours are one hour short of two days and still
        // count as 1.
        QTest::newRow("47 hours") << start << start.addSecs(47 * 3600) << qint64(1) << "after 1 day";
        QTest::newRow("two days") << start << start.addDays(2) << qint64(2) << "after 2 days";
        // The order of the two dates does not matter. From three days later back to the start
        // gives 3, not -3.
        QTest::newRow("backwards") << start.addDays(3) << start << qint64(3) << "after 3 days";
    }
    void theGapCountsWholeDays() {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(qint64, days);
        QFETCH(QString, text);
        QCOMPARE(wholeDaysApart(from, to), days);
        QCOMPARE(DoctorAppointmentsTab::gapText(days), text);
    }

private:
    // Opens the panel in the routes alone, without a view, which is enough to test their list. A
    // failed QVERIFY here returns only from this helper: the test is marked as failed, but its
    // next lines still run.
    void openDoctorPanelOver(const std::optional<Doctor>& d) {
        routes().openPanel(panelOf(d));
        QVERIFY(test::runQueued());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below for the slots to be found and run.
KALVO_UI_TEST_MAIN(TestDoctorPanel)
#include "test_doctor_panel.moc"
