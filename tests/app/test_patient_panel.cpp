// The patient panel over the real stores on a temporary database, shown in
// the real panel view: its title, one panel per patient (and one for a new
// patient), the details tab's birth year (its message's red in either
// theme), gender and medical overview by role, the photo buttons, the
// dental notes kept in the working copy, the appointments tab's gaps and
// payment summary, and what Save stores.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "app/panels/data_table_panels.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_rules.h"
#include "app/panels/panel_tab_strip.h"
#include "app/panels/patient_panel.h"
#include "app/panels/record_editors.h"
#include "app/shell/routes.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/theme.h"
#include "common_widgets/time_difference.h"
#include "core/current_user.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_card_list.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patient_dental_notes.h"
#include "features/patients/patient_details.h"
#include "features/patients/patients_screen.h"
#include "features/wiring/record_openers.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "core/box/box_store.h"
#include "core/database/database_helper.h"
#include "features/settings/backups_settings.h"
#include "services/backups/local_backup_service.h"
#include "support/held_stop_point.h"
#include "support/store_fixture.h"
#include "support/fake_current_user.h"
#include "support/fake_image_picker.h"
#include "support/installed_seam.h"
#include "support/shown_panel.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "teeth_selector/dental_chart.h"
#include "teeth_selector/teeth_selector.h"
#include "teeth_selector/tooth_note_card.h"
#include "utils/clock.h"
#include "utils/colors.h"
#include "services/localization/localization.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// The default birth year 1980 is what init() stores for "p1". The birth year cases compare against
// that number to tell an untouched year from an edited one, so a new default here means new
// expected values there.
Patient patient(const QString& id, const QString& name, int birth = 1980) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    p.birth = birth;
    return p;
}

// The write has to settle before hasError() is asked, hence the order of the two checks. A write
// that has not settled in time counts as not stored, just like one that failed.
bool stored(const Pending<void>& write) { return test::waitSettled(write) && !write.hasError(); }

using Shown = test::ShownPanel<Patient>;

// Replaces a field's text with key events, so the panel's handlers run after each key as they do
// for a user; setText() would not emit textEdited. Selecting everything first makes the first key
// overwrite the old text.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    // keyClicks() with an empty text sends no key at all and would leave the old text standing, so
    // the selection is deleted with Backspace instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// An appointment of "p1"; a done one needs a treated tooth.
Appointment visit(const QString& id, const QDateTime& date, bool done, double price, double paid) {
    // The price and the paid sum are set whether or not the visit is done, so a case can check
    // that an open visit's money stays out of the payment summary.
    Appointment a;
    a.id = id;
    a.patientID = "p1";
    a.operatorsIDs = {"d1"};
    a.date = date;
    a.isDone = done;
    a.price = price;
    a.paid = paid;
    if (done) a.toothEntries = {AppointmentToothEntry("11", "filling")};
    return a;
}

// Gives one text per card in the list's order. A card with no gap widget yields "-", which keeps
// the positions in step with the cards: three cards two days apart give "After 2 days", "After 2
// days", "-".
QStringList gapTexts(const AppointmentCardList* list) {
    QStringList texts;
    for (const AppointmentCard* card : list->cards()) {
        const auto* gap = card->findChild<TimeDifference*>();
        texts << (gap ? gap->text() : QString("-"));
    }
    return texts;
}

}  // namespace

// Qt Test runs init() and cleanup() around each case and each of its data rows, while the stores
// are started once and shared by them all. A case can therefore count on one stored patient, "p1",
// and on the admin role. The temporary home is the first member, so it is made before the other
// members and outlives them.
class TestPatientPanel : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;
    // Kept here as well as in the seam, so that a case can set the answer of the next pick and
    // read what the panel asked for.
    std::shared_ptr<test::FakeImagePicker> _picker = std::make_shared<test::FakeImagePicker>();
    // Empty until initTestCase() fills it once the stores have started. Being a pointer, it can be
    // taken out in cleanupTestCase(), before the other members are destroyed.
    std::unique_ptr<test::InstalledSeam<ImagePicker>> _pickerSlot;
    // As start-up installs them.
    test::InstalledSeam<RecordOpeners> _editors{recordOpenersSeam(), std::make_shared<PanelRecordEditors>()};
    // Filled by useRole() and emptied by cleanup(), so a role chosen in one case does not reach
    // the next.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    // init() has already installed the admin when a case calls this, so the call replaces that
    // user. The cases that do so call it before openPatient(), so that the tabs are built for the
    // wanted role.
    void useRole(const QString& role) { _user.install(std::make_shared<test::FakeCurrentUser>(role)); }

private slots:
    void initTestCase() {
        QVERIFY(test::StoreSet::startProgramStores());
        _pickerSlot = std::make_unique<test::InstalledSeam<ImagePicker>>(imagePickerSeam(), _picker);
    }
    // Runs before each data row too, so a row that changes "p1" does not affect the row after it.
    void init() {
        useRole("admin");
        QVERIFY(stored(patients().set(patient("p1", "Amina Haddad"))));
        // Lets the work queued by the write run now, so that it does not fall into the middle of
        // the case.
        QVERIFY(test::runQueued());
    }
    // Qt Test calls this after a failed case as well, because a failed check merely returns from
    // the case's own function. Panels, archive switch, picker answer, stored records and user are
    // all put back here, so a new case need not undo them itself.
    void cleanup() {
        routes().panels.set({});
        showArchived().set(false);
        _picker->answer.clear();
        test::StoreSet::clearProgramStores();
        _user.clear();
    }
    void cleanupTestCase() { _pickerSlot.reset(); }

    // The first column is a key, not a patient: the case turns "p1" and "fresh" into the record
    // handed to openPatient(), and the empty text into none at all.
    void theTitleFollowsTheStore_data() {
        QTest::addColumn<QString>("handedIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("none") << "" << "New Patient" << true;
        QTest::newRow("a stored patient") << "p1" << "Amina Haddad" << false;
        QTest::newRow("a patient not stored yet") << "fresh" << "New Patient" << true;
    }
    void theTitleFollowsTheStore() {
        QFETCH(QString, handedIn);
        QFETCH(QString, title);
        QFETCH(bool, isNew);
        std::optional<Patient> given;
        if (handedIn == "p1") given = patients().get("p1");
        // This patient has an id and a name, yet the store does not hold it. The row expects the
        // title "New Patient" and not the given name, so being new depends on the store and not on
        // whether a patient was handed in.
        if (handedIn == "fresh") given = patient("fresh000000000a", "Not Yet Saved");
        openPatient(given);
        std::shared_ptr<Panel> panel = routes().frontPanel();
        QVERIFY(panel);
        QCOMPARE(panel->title, std::optional<QString>(title));
        QCOMPARE(panel->isNewRecord(), isNew);
        // The order matters beyond this case: others reach the dental notes with showTab(1) and
        // the appointments with showTab(2).
        QCOMPARE(panel->tabs.size(), 3);
        QCOMPARE(panel->tabs[0].title, QString("patientDetails"));
        QCOMPARE(panel->tabs[1].title, QString("dentalNotes"));
        QCOMPARE(panel->tabs[2].title, QString("appointments"));
        // The appointments need a stored patient.
        QCOMPARE(panel_tabs::isEnabled(panel->tabs[2], isNew), !isNew);
        if (handedIn == "p1") {
            // The title is the name at opening, whatever is typed later.
            Shown shown(panel);
            type(shown.tab<PatientDetails>()->nameField(), "Amina H.");
            QCOMPARE(shown.copy().title(), QString("Amina H."));
            QCOMPARE(panel->title, std::optional<QString>(title));
            // Typing reaches the working copy alone; the store keeps the old name until a save.
            QCOMPARE(patients().find("p1")->title(), QString("Amina Haddad"));
        }
    }

    void aSecondOpenBringsTheSamePanelForward() {
        QVERIFY(stored(patients().set(patient("p2", "Karl Weber"))));
        openPatient(patients().get("p1"));
        const std::shared_ptr<Panel> first = routes().frontPanel();
        openPatient(patients().get("p2"));
        QCOMPARE(routes().panels().size(), 2);
        openPatient(patients().get("p1"));
        QCOMPARE(routes().panels().size(), 2);
        // The pointers are compared, not the record ids: the panel must be the very same object,
        // since a fresh one for "p1" would come without the edits made in the first.
        QCOMPARE(routes().frontPanel(), first);

        // One new patient at a time: the second "new" brings the first back,
        // and its caller gets that panel's result.
        Pending<Patient> firstNew = openPatient(std::nullopt);
        const std::shared_ptr<Panel> newPanel = routes().frontPanel();
        // Puts another panel in front, so that the second "new" has something to bring its panel
        // forward from. The count then stays at three: "p1", "p2" and the one new patient.
        openPatient(patients().get("p2"));
        Pending<Patient> secondNew = openPatient(std::nullopt);
        QCOMPARE(routes().panels().size(), 3);
        QCOMPARE(routes().frontPanel(), newPanel);
        Shown shown(newPanel);
        type(shown.tab<PatientDetails>()->nameField(), "Lina Moreau");
        QVERIFY(shown.save());
        QVERIFY(test::waitSettled(secondNew));
        QCOMPARE(secondNew.value().title(), QString("Lina Moreau"));
        // Both callers hold the same pending result, so the one save answers the first as well as
        // the second.
        QVERIFY(firstNew.isSameAs(secondNew));
        QVERIFY(patients().has(secondNew.value().id));
    }

    void aNewPatientStartsWithTheDefaults() {
        openPatient(std::nullopt);
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        QCOMPARE(details->ageLabel()->text(), QString("18"));
        // The year follows from the default age and the clock: with the clock in 2025 the box
        // shows 2007.
        QCOMPARE(details->birthYearField()->text(), QString::number(clock::now().date().year() - 18));
        // This is the item's data, not its place in the box. Male stands first but carries 1, the
        // value choosingMaleKeepsPregnantButLocksIt() looks up, so the default 0 is not the first
        // item, and the pregnant box is open with it.
        QCOMPARE(details->genderBox()->currentData().toInt(), 0);
        QCOMPARE(details->genderBox()->itemText(0), QString("\u2642\uFE0F Male"));
        QCOMPARE(details->genderBox()->itemText(1), QString("\u2640\uFE0F Female"));
        QVERIFY(details->pregnantBox()->isEnabled());
        QVERIFY(!details->removeButton()->isVisibleTo(details));
        // The appointments tab cannot be chosen before the first save.
        QVERIFY(!shown.screen->tabStrip()->tabBar()->isTabEnabled(2));
        // The tab is asked for although it is disabled; the panel has to stay on its first tab.
        shown.showTab(2);
        QCOMPARE(shown.panel().tabIndex(), 0);
        // Nothing typed: nothing to save.
        shown.screen->checkForChanges();
        // The prefilled age and gender belong to the starting state, so they must not count as an
        // edit.
        QVERIFY(!shown.panel().modified());
    }

    // A birth year is taken, key by key, only as a whole number that is a
    // year someone alive was born in; other text leaves the year, the age
    // and the stored patient as they were.
    void theBirthYearTakesOnlyAWholeNumber_data() {
        // The limits move with the clock, so the rows are worked out from it. The oldest accepted
        // year is 150 years back: year - 151 and year + 1 are each one step outside.
        const int year = clock::now().date().year();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("birth");
        QTest::newRow("a year") << "1990" << 1990;
        QTest::newRow("this year") << QString::number(year) << year;
        // Taken key by key, "1" and "19" are years far too long ago, and from the letter on the
        // text is no number, so no step of the typing replaces 1980.
        QTest::newRow("a letter in it") << "19a0" << 1980;
        QTest::newRow("letters") << "abcd" << 1980;
        QTest::newRow("empty") << "" << 1980;
        // After four keys the text is "1990" and the year is taken. The point and the 5 make it
        // something other than a whole number, which leaves the year at 1990 and does not bring
        // 1980 back.
        QTest::newRow("a fraction") << "1990.5" << 1990;
        QTest::newRow("next year") << QString::number(year + 1) << 1980;
        QTest::newRow("too long ago") << QString::number(year - 151) << 1980;
        // No step on the way fits either: 9, 99 and 999 are too long ago, 9999 lies ahead, and the
        // full number is larger than a 32-bit int can hold.
        QTest::newRow("beyond a whole number") << "99999999999" << 1980;
    }
    void theBirthYearTakesOnlyAWholeNumber() {
        QFETCH(QString, typed);
        QFETCH(int, birth);
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        type(details->birthYearField(), typed);
        QCOMPARE(shown.copy().birth, birth);
        // The age is reckoned from the year held, not from the text in the box, so it stays that
        // of 1980 while the box shows "abcd".
        QCOMPARE(details->ageLabel()->text(), QString::number(clock::now().date().year() - birth));
        shown.screen->checkForChanges();
        // 1980 is the year init() stored, so a row that expects another one has made an edit, and
        // a row that expects 1980 must leave the panel unmodified.
        const bool changed = birth != 1980;
        QCOMPARE(shown.panel().modified(), changed);
        shown.screen->save();
        if (changed) {
            // A stored save closes the panel, but not within the call to save(), so the case has
            // to wait for it.
            QTRY_VERIFY(routes().panels().isEmpty());
        } else {
            // Save does nothing with nothing changed, and says nothing.
            QVERIFY(test::runQueued());
            QCOMPARE(routes().panels().size(), 1);
            QVERIFY(!shown.screen->openDialog());
        }
        QCOMPARE(patients().find("p1")->birth, birth);
        // A redraw shows the year the working copy holds.
        details = shown.tab<PatientDetails>();
        // The rows with a change have closed their panel by now. The tab is therefore fetched
        // again and may be null, and the redraw is checked just where the tab still exists.
        if (details) {
            details->redraw();
            QCOMPARE(details->birthYearField()->text(), QString::number(birth));
        }
    }

    // A text that is no accepted year is never left in the box while the
    // year held is saved: a message says why as soon as the text cannot
    // become a year, leaving the box puts the year held back, and the
    // save with another change keeps that year.
    void aBirthYearNotTakenIsPutBack_data() {
        const int year = clock::now().date().year();
        // True where no further key can turn the text into an accepted year: the two numbers
        // already have four digits, and "19a0" has a letter. "19" can still grow into 1990 and the
        // empty box into anything, so a message there would come too early.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("toldAtOnce");
        QTest::newRow("too long ago") << QString::number(year - 151) << true;
        QTest::newRow("next year") << QString::number(year + 1) << true;
        QTest::newRow("a letter in it") << "19a0" << true;
        QTest::newRow("two digits") << "19" << false;
        QTest::newRow("empty") << "" << false;
    }
    void aBirthYearNotTakenIsPutBack() {
        QFETCH(QString, typed);
        QFETCH(bool, toldAtOnce);
        const int year = clock::now().date().year();
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        type(details->birthYearField(), typed);
        QCOMPARE(details->birthYearMessage()->isVisibleTo(details), toldAtOnce);
        QCOMPARE(shown.copy().birth, 1980);
        // The next field: the box shows the year held again, and why.
        emit details->birthYearField()->editingFinished();
        // The signal emitted by hand stands for the user leaving the box, so the case does not
        // depend on the window having focus. The message must show now even for "19" and the empty
        // text, which were not told at once.
        QCOMPARE(details->birthYearField()->text(), QString("1980"));
        QVERIFY(details->birthYearMessage()->isVisibleTo(details));
        // The message names both ends of the range, which are themselves accepted: with the clock
        // in 2025 it reads 1875 to 2025.
        QCOMPARE(details->birthYearMessage()->text(),
                 QString("Accepted birth years: %1 \u2013 %2").arg(year - 150).arg(year));
        // With the year put back the patient would be unchanged and save() would do nothing. The
        // new name gives it something to store, so the year that goes along can be checked.
        type(details->nameField(), "Amina B.");
        shown.screen->checkForChanges();
        shown.screen->save();
        QTRY_VERIFY(routes().panels().isEmpty());
        QCOMPARE(patients().find("p1")->birth, 1980);
        QCOMPARE(patients().find("p1")->title(), QString("Amina B."));
    }

    // A save while a restore runs would be lost with the old files: it is
    // refused with a sentence that says why, the panel stays open with its
    // edits, and the backups card shows the restore with its buttons
    // disabled. Once the restore has ended the same save is stored.
    void aSaveDuringARestoreIsRefusedAndKeepsTheEdits() {
        LocalBackupService backups;
        // The box is opened in a store shared by the whole program. The guard closes it at any
        // exit, also when a failed check returns early.
        auto closeBox = qScopeGuard([] { BoxStore::instance().close(LocalBackupService::kBoxName); });
        const Pending<std::optional<BackupInfo>> made = backups.createBackup(QStringLiteral("before"));
        // Waits for up to 20 seconds, as a backup takes longer than a store write. The value is
        // read after the wait has succeeded, and an empty one means that no backup was made.
        QVERIFY(test::waitSettled(made, 20000) && made.value());
        BackupsSettings card(backups);
        card.show();
        auto* create = card.findChild<QPushButton*>("backupsCreateNew");
        auto* restore = card.findChild<QPushButton*>("backupsRestore");
        auto* running = card.findChild<InfoBar*>("backupsRestoreRunning");
        QVERIFY(test::runQueued());
        // The state before the restore, checked again in the same words once it has ended.
        QVERIFY(!running->isVisible() && create->isEnabled() && restore->isEnabled());

        // Has to exist before the restore starts, or the restore could run past the point unheld.
        // From waitReached() until release() it stands still there, which gives the checks in
        // between a restore that is certainly under way.
        test::HeldStopPoint extracted("restore-database-extracted");
        const Pending<bool> restored = backups.restoreBackup(made.value()->filePath);
        QVERIFY(extracted.waitReached());
        QVERIFY(test::runQueued());
        QVERIFY(running->isVisible());
        QVERIFY(!create->isEnabled() && !restore->isEnabled());
        // Pictures are written just when the variable names a folder. A normal run skips this
        // block, and with it the wait for the card's window to be exposed.
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            card.resize(700, 420);
            QVERIFY(QTest::qWaitForWindowExposed(&card));
            QVERIFY(card.grab().save(dir + "/backups_card_restore_running.png"));
        }

        openPatient(patients().get("p1"));
        const std::shared_ptr<Panel> panel = routes().frontPanel();
        Shown shown(panel);
        type(shown.tab<PatientDetails>()->nameField(), "Amina During");
        shown.pressSave();
        // The refusal arrives after the press, so the dialog is waited for; its pointer is tested
        // first because there is none until then.
        QTRY_VERIFY(shown.screen->openDialog() && shown.screen->openDialog()->isVisible());
        QVERIFY(shown.dialogTexts().contains("A restore is in progress. Save again when it has finished."));
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(shown.screen->window()->grab().save(dir + "/panel_save_during_restore.png"));
        // The dialog is dismissed before the edits are checked, since they must survive its
        // closing as well as the refusal.
        shown.screen->openDialog()->closeWith(QDialog::Rejected);
        QVERIFY(test::runQueued());
        QVERIFY(routes().panels().contains(panel));
        QCOMPARE(shown.copy().title(), QString("Amina During"));
        QCOMPARE(shown.tab<PatientDetails>()->nameField()->text(), QString("Amina During"));

        // Lets the held restore go on. Its pending result cannot settle before this line, so
        // waiting for it any earlier would just run into the time limit.
        extracted.release();
        QVERIFY(test::waitSettled(restored, 20000) && restored.value());
        QVERIFY(test::runQueued());
        QVERIFY(!running->isVisible() && create->isEnabled() && restore->isEnabled());
        // Nothing is typed again: the name comes from the working copy, which outlived both the
        // refusal and the exchange of the database.
        QVERIFY(shown.save());
        // Asks the database itself and not patients(), whose records in memory could show the new
        // name even if the row had not been written to the restored database.
        const auto rows = db::DatabaseHelper::database().then([](const db::Database& database) {
            return database.query(QStringLiteral("SELECT title FROM patients WHERE id = 'p1'"));
        });
        QVERIFY(test::waitSettled(rows) && !rows.hasError());
        QCOMPARE(rows.value().at(0).at("title"), db::Row("Amina During"));
    }

    // 1700 has four digits and is too long ago, so the message shows without leaving the box.
    // Typing 1975 over it must clear the message by itself, with no redraw or change of field.
    void aYearTypedAfterTheMessageTakesItAway() {
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        type(details->birthYearField(), "1700");
        QVERIFY(details->birthYearMessage()->isVisibleTo(details));
        type(details->birthYearField(), "1975");
        QVERIFY(!details->birthYearMessage()->isVisibleTo(details));
        QCOMPARE(shown.copy().birth, 1975);
    }

    // The birth year's message in the forms' red: the darkest in the light
    // theme, one reading at 4.5:1 or more on the panel's grey in the dark.
    void theBirthYearMessageReadsInEitherTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theBirthYearMessageReadsInEitherTheme() {
        QFETCH(bool, dark);
        // Set before the panel opens, so that the tab is built in the wanted theme. The theme is
        // shared by the whole program, so the guard on the next line returns it to light even if
        // the case fails.
        Theme::apply(dark ? ThemeMode::dark : ThemeMode::light);
        const auto light = qScopeGuard([] { Theme::apply(ThemeMode::light); });
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        type(details->birthYearField(), "1700");
        QLabel* message = details->birthYearMessage();
        QVERIFY(message->isVisibleTo(details));
        // Reads the colour from the role the label draws its text with, so the check follows what
        // is seen even if the label uses a role other than the usual one.
        const QColor red = message->palette().color(message->foregroundRole());
        if (dark) {
            // The dark theme is held to a contrast and not to a fixed red, so the shade may change
            // as long as it stays readable. A failure prints the colour and the ratio it reached.
            const double contrast = contrastRatio(red, Theme::colorsFor(ThemeMode::dark).surface);
            QVERIFY2(contrast >= 4.5, qPrintable(red.name() + ": " + QString::number(contrast)));
        } else {
            QCOMPARE(red, accentRed().darkest);
        }
    }

    void choosingMaleKeepsPregnantButLocksIt() {
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        // Pregnant has to be ticked first, while the default gender still leaves the box enabled.
        // After the switch to male the tick can no longer be changed, yet it must stay in the copy
        // and be saved.
        details->pregnantBox()->click();
        QVERIFY(shown.copy().pregnant);
        // findData() looks for the stored value 1 and returns its place in the box, which is a
        // different number. Setting the index from code emits currentIndexChanged but not
        // activated, so the tab has to listen to the former.
        details->genderBox()->setCurrentIndex(details->genderBox()->findData(1));
        QCOMPARE(shown.copy().gender, 1);
        QVERIFY(shown.copy().pregnant);
        QVERIFY(details->pregnantBox()->isChecked());
        QVERIFY(!details->pregnantBox()->isEnabled());
        // Typed text survives the redraw the choice makes.
        type(details->phoneField(), "0555 12 34");
        // This click causes another redraw after the phone number was typed, which would wipe the
        // field if a redraw took its text from the stored patient.
        details->smokerBox()->click();
        QCOMPARE(details->phoneField()->text(), QString("0555 12 34"));
        QVERIFY(shown.copy().smoker);
        QVERIFY(shown.save());
        const Patient* saved = patients().find("p1");
        QCOMPARE(saved->gender, 1);
        QVERIFY(saved->pregnant && saved->smoker);
        QCOMPARE(saved->phone, QString("0555 12 34"));
    }

    void theMedicalOverviewByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("admin") << "admin";
        QTest::newRow("doctor") << "doctor";
        QTest::newRow("secretary") << "secretary";
    }
    void theMedicalOverviewByRole() {
        QFETCH(QString, role);
        Patient withHistory = patient("p1", "Amina Haddad");
        withHistory.medicalHistory = "Asthma";
        withHistory.allergies = "Penicillin";
        withHistory.bloodPressure = "130/85";
        withHistory.requiresAntibiotic = true;
        // Written under the same id, so it replaces the plain patient that init() stored.
        QVERIFY(stored(patients().set(withHistory)));
        useRole(role);
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        const bool secretary = role == "secretary";
        // For the secretary the overview is not built at all, which is stricter than hiding or
        // disabling it: no widget holds the medical texts.
        QCOMPARE(details->medicalOverview() == nullptr, secretary);
        // Searches the whole tab, so it also covers the pregnant, smoker and antibiotic boxes
        // wherever they stand.
        QCOMPARE(details->findChildren<QCheckBox*>().isEmpty(), secretary);
        if (!secretary) {
            QCOMPARE(details->medicalTexts().first()->toPlainText(), QString("Asthma"));
            QCOMPARE(details->medicalLines().first()->text(), QString("130/85"));
            QCOMPARE(details->medicalLines().first()->placeholderText(), QString("120/80"));
            QVERIFY(details->requiresAntibioticBox()->isChecked());
        }
        // Saving what the role sees keeps what it does not.
        type(details->findChild<QLineEdit*>("fieldPatientAddress"), "12 Rue Didouche");
        QVERIFY(shown.save());
        const Patient* saved = patients().find("p1");
        QCOMPARE(saved->address, QString("12 Rue Didouche"));
        // The secretary's tab had no field for these values. They survive because the save stores
        // the whole working copy, not a patient put together from the visible fields.
        QCOMPARE(saved->medicalHistory, QString("Asthma"));
        QCOMPARE(saved->allergies, QString("Penicillin"));
        QCOMPARE(saved->bloodPressure, QString("130/85"));
        QVERIFY(saved->requiresAntibiotic);
    }

    void aBlankNameIsRefusedAndThePanelStays() {
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        // Three spaces are not an empty text, so the name has to be judged without its surrounding
        // blanks to be refused.
        type(shown.tab<PatientDetails>()->nameField(), "   ");
        // Does the periodic check's work by hand. Without it the panel might not be marked as
        // modified yet, and save() would do nothing instead of refusing the name.
        shown.screen->checkForChanges();
        shown.screen->save();
        QTRY_VERIFY(shown.screen->openDialog());
        QStringList texts;
        for (QLabel* label : shown.screen->openDialog()->findChildren<QLabel*>()) texts << label->text();
        QVERIFY2(texts.contains("Patient name cannot be empty"), qPrintable(texts.join(" | ")));
        QCOMPARE(routes().panels().size(), 1);
        // The refused text stays in the copy for the user to correct, and the stored name is
        // untouched.
        QCOMPARE(shown.copy().title(), QString("   "));
        QCOMPARE(patients().find("p1")->title(), QString("Amina Haddad"));
    }

    void thePhotoButtons() {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // A real picture file is needed, because the panel copies and shows what was picked. It
        // lies in the temporary home, outside the patient's own folder.
        const QString source = paths::documentsDir() + "/picked.png";
        QVERIFY(picture.save(source));
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<PatientDetails>();
        QVERIFY(!details->removeButton()->isVisibleTo(details));

        // A cancelled pick changes nothing.
        details->uploadButton()->click();
        // The picker's answer is still empty here, which stands for a cancelled choice.
        QVERIFY(test::runQueued());
        QCOMPARE(_picker->limits, QList<int>{1});
        QVERIFY(shown.copy().profileImage.isEmpty());
        QVERIFY(!shown.panel().modified());

        _picker->answer = {source};
        details->uploadButton()->click();
        // The name reaches the working copy some time after the click, so it is waited for.
        QTRY_VERIFY(!shown.copy().profileImage.isEmpty());
        // The patient holds a bare file name, not a path. The folder is made from the patient's
        // id, as the check of the file below spells out.
        const QString name = shown.copy().profileImage;
        QVERIFY(name.endsWith(".png"));
        // Marked at once, without the periodic check.
        QVERIFY(shown.panel().modified());
        QVERIFY(details->removeButton()->isVisibleTo(details));
        QTRY_COMPARE(details->shownPhoto(), name);
        const QString file = paths::documentsDir() + "/kalvo_files/patients/p1/" + name;
        // The file is already in place before any save; what the save adds is the patient's
        // reference to it.
        QVERIFY2(QFile::exists(file), qPrintable(file));

        QVERIFY(shown.save());
        QCOMPARE(patients().find("p1")->profileImage, name);

        // Removing it and saving keeps the file; the avatar shows the icon.
        openPatient(patients().get("p1"));
        Shown again(routes().frontPanel());
        // The first panel closed with its save, and its tab with it, so the pointer is taken anew
        // from the reopened panel.
        details = again.tab<PatientDetails>();
        QTRY_COMPARE(details->shownPhoto(), name);
        details->removeButton()->click();
        QVERIFY(again.copy().profileImage.isEmpty());
        QVERIFY(again.panel().modified());
        // An empty name means that no photo is shown. It is checked without waiting, as taking a
        // photo away loads nothing.
        QCOMPARE(details->shownPhoto(), QString());
        QVERIFY(!details->removeButton()->isVisibleTo(details));
        QVERIFY(again.save());
        QVERIFY(patients().find("p1")->profileImage.isEmpty());
        QVERIFY(QFile::exists(file));
    }

    void theTagsTakeSuggestionsAndTypedText() {
        Patient tagged = patient("p2", "Karl Weber");
        // The tag belongs to another patient: suggestions come from the tags in use across the
        // store, not from those of the patient being edited.
        tagged.tags = {"vip"};
        QVERIFY(stored(patients().set(tagged)));
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        auto* tags = shown.tab<PatientDetails>()->findChild<TagInputWidget*>("fieldPatientTags");
        QVERIFY(tags);
        tags->onTextChanged("vi");
        // The typed text first, then the tags in use.
        QCOMPARE(tags->offeredSuggestions().size(), 2);
        QCOMPARE(tags->offeredSuggestions().last().label, QString("vip"));
        tags->onSuggestionSelected(tags->offeredSuggestions().last());
        // The label keeps the text as typed, while valueOfTypedText() makes the value that is
        // held: "needs sedation" becomes "needs-sedation".
        tags->onSuggestionSelected(TagInputItem{TagInputWidget::valueOfTypedText("needs sedation"), "needs sedation"});
        QCOMPARE(shown.copy().tags, (QStringList{"vip", "needs-sedation"}));
    }

    // A note saved on a tooth's card is held in the working copy only.
    void aToothNoteStaysInTheWorkingCopy() {
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        shown.showTab(1);
        auto* notes = shown.tab<PatientDentalNotes>();
        QVERIFY(notes);
        TeethSelector* chart = notes->chart()->teethSelector();
        // The place to click is worked out from the chart's size, so the chart must be laid out
        // first. A click sent earlier could land beside the tooth.
        QTRY_VERIFY(chart->isVisible() && chart->width() > 100);
        // The tooth's rectangle is in the chart's own drawing coordinates, so its centre has to go
        // through toWidget() to become a point that the mouse event can use.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->toWidget(chart->teeth().tooth("36").rect.center()).toPoint());
        ToothNoteCard* card = notes->chart()->noteCard();
        QTRY_VERIFY(card->isVisible());
        card->noteBox()->setFocus();
        QTest::keyClicks(card->noteBox(), "Deep caries");
        card->findChild<QPushButton*>("toothNoteSave")->click();
        QCOMPARE(shown.copy().teeth.value("36"), QString("Deep caries"));
        // The card's own save button ends at the working copy. The store takes the note with the
        // panel's save, which this case never calls.
        QVERIFY(patients().find("p1")->teeth.isEmpty());
        shown.screen->checkForChanges();
        QVERIFY(shown.panel().modified());
        // Closed without Save: dropped.
        routes().closePanel("p1");
        QVERIFY(test::runQueued());
        QVERIFY(patients().find("p1")->teeth.isEmpty());
    }

    // The cards from the oldest with the days to the next one, and the
    // payment summary of the done ones, by role and archive switch.
    void theAppointmentsTab_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("archivedShown");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("summary");
        const QStringList five{"a1", "a2", "a3", "a4", "a5"};
        // The done visits a1 to a4 cost 100 + 50 + 0 + 0 = 150, and 100 + 100 = 200 was paid, so
        // 50 is overpaid. The open visit a5 would raise the cost to 230 if it were counted.
        QTest::newRow("admin") << "admin" << false << five
                               << QStringList{"Cost", "150.0", "Paid", "200.0", "Overpaid", "50.0"};
        // The archived a0 cost 30 and nothing was paid for it. Once shown it counts as well: the
        // cost is 180, the paid sum stays 200, and 20 is left overpaid.
        QTest::newRow("admin, archived shown")
            << "admin" << true << (QStringList{"a0"} + five)
            << QStringList{"Cost", "180.0", "Paid", "200.0", "Overpaid", "20.0"};
        // The empty list stands for no summary at all, not for one with zero sums. The cards are
        // the same as the admin's.
        QTest::newRow("secretary") << "secretary" << false << five << QStringList();
    }
    void theAppointmentsTab() {
        QFETCH(QString, role);
        QFETCH(bool, archivedShown);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, summary);
        // The visits hang on a fixed hour so that their gaps do not depend on when the test runs:
        // a1 is at 9:00, a2 at 11:00, a3 at 23:00 the next day, and a4 three days after that.
        const QDateTime day0(clock::now().date().addDays(-20), QTime(9, 0));
        const QDateTime later = clock::now().addDays(2);
        for (const Appointment& a : {visit("a0", day0.addDays(-5), true, 30, 0), visit("a1", day0, true, 100, 100),
                                     visit("a2", day0.addSecs(2 * 3600), true, 50, 100),
                                     visit("a3", day0.addSecs(2 * 3600 + 36 * 3600), true, 0, 0),
                                     visit("a4", day0.addSecs(2 * 3600 + 36 * 3600).addDays(3), true, 0, 0),
                                     // Not done: a card, but nothing towards the sums.
                                     visit("a5", later, false, 80, 0)})
            QVERIFY2(stored(appointments().set(a)), qPrintable(a.id));
        QVERIFY(test::waitSettled(appointments().archive("a0")));
        // The role and the archive switch are set before the panel opens, so the tab is built with
        // both in place.
        useRole(role);
        showArchived().set(archivedShown);
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        shown.showTab(2);
        auto* tab = shown.tab<PatientAppointments>();
        QVERIFY(tab);
        QVERIFY(tab->cardList());
        QVERIFY(!tab->emptyBar());
        QStringList ids;
        for (const AppointmentCard* card : tab->cardList()->cards()) ids << card->appointment().id;
        QCOMPARE(ids, cards);
        // Every card here belongs to the patient whose panel this is, so the section naming the
        // patient is left out.
        QVERIFY(tab->cardList()->cards().first()->findChild<QWidget*>("acSection_patient") == nullptr);
        QStringList gaps = gapTexts(tab->cardList());
        // With a0 shown there is one more gap in front, the one from a0 to a1. It is dropped so
        // that the same three gaps can be compared in both rows.
        if (archivedShown) gaps.removeFirst();
        // Part days are cut off, not rounded: 2 hours give 0 days, 36 hours give 1 and 72 hours
        // give 3. The gap from a4 to a5 depends on the time of day the test runs, so it is left
        // out.
        QCOMPARE(gaps.mid(0, 3), (QStringList{"After 0 day", "After 1 day", "After 3 days"}));
        QCOMPARE(gaps.last(), QString("-"));
        QVERIFY(tab->divider());
        QVERIFY(shown.screen->findChild<QWidget*>("appointmentsListFooter"));

        if (summary.isEmpty()) {
            QVERIFY(!tab->paymentSummary());
            return;
        }
        QVERIFY(tab->paymentSummary());
        QStringList shownSummary;
        // The pills are read in their order as children, title and value in turn, so the
        // comparison also fixes the order of cost, paid and difference.
        for (const PaymentPill* pill : tab->paymentSummary()->findChildren<PaymentPill*>())
            shownSummary << pill->title() << pill->value();
        QCOMPARE(shownSummary, summary);
        QCOMPARE(tab->paymentSummary()->findChild<QLabel*>("paymentSummaryTitle")->text(),
                 QString("Payment Summary (USD)"));
        QColor blue = accentBlue().normal;
        // The colours are compared whole, so the band must have this transparency as well as the
        // accent's blue.
        blue.setAlphaF(0.3f);
        QCOMPARE(tab->paymentSummary()->findChild<QWidget*>("paymentSummaryBand")->property("bandColor").value<QColor>(),
                 blue);
    }

    // A change in the store or of the switch shows at once.
    void theAppointmentsTabFollowsTheStore() {
        openPatient(patients().get("p1"));
        Shown shown(routes().frontPanel());
        shown.showTab(2);
        auto* tab = shown.tab<PatientAppointments>();
        // The tab shows either the empty bar or the card list. The later checks wait for the one
        // to appear, which is how they see that the tab has been rebuilt while it stays open.
        QVERIFY(tab->emptyBar());
        QCOMPARE(tab->emptyBar()->title(), txt("noAppointmentsFound"));
        QVERIFY(!tab->divider());
        QVERIFY(!tab->paymentSummary());

        const QDateTime past(clock::now().date().addDays(-3), QTime(10, 0));
        QVERIFY(stored(appointments().set(visit("a1", past, true, 60, 20))));
        QTRY_VERIFY(tab->cardList() && tab->cardList()->cards().size() == 1);
        QStringList pills;
        for (const PaymentPill* pill : tab->paymentSummary()->findChildren<PaymentPill*>()) pills << pill->title();
        // Of the 60 due 20 was paid, so the last pill names the shortfall instead of an
        // overpayment.
        QCOMPARE(pills.last(), QString("Underpaid"));

        // The switch hides archived visits at this point, so archiving the single visit empties
        // the tab, and turning the switch on brings its card back.
        QVERIFY(test::waitSettled(appointments().archive("a1")));
        QTRY_VERIFY(tab->emptyBar());
        showArchived().set(true);
        QTRY_VERIFY(tab->cardList());
        QCOMPARE(tab->cardList()->cards().size(), 1);
    }

    // A long list draws its first cards at once and the rest right after,
    // numbered and with their gaps as if made together.
    void aLongListShowsItsFirstCardsAtOnce() {
        QList<Appointment> list;
        const QDateTime first(clock::now().date().addDays(-60), QTime(9, 0));
        for (int i = 0; i < 14; ++i)
            list << visit("l" + QString::number(i), first.addDays(2 * i), true, 10, 10);
        // Without a scroll area around it the list has no view to wait for, so the remaining cards
        // come by themselves as the event loop runs.
        AppointmentCardList cards(list, {AppointmentSections::patient}, &PatientAppointments::gapText);
        // The constructor has made just the first cards and the event loop has not turned since,
        // so the spy is connected in time for the signal.
        QSignalSpy completed(&cards, &AppointmentCardList::completed);
        QCOMPARE(cards.cards().size(), AppointmentCardList::kFirstCards);
        QVERIFY(!cards.isComplete());
        QTRY_VERIFY(cards.isComplete());
        QCOMPARE(completed.size(), 1);
        QCOMPARE(cards.cards().size(), 14);
        QStringList ids;
        for (const AppointmentCard* card : cards.cards()) ids << card->appointment().id;
        QCOMPARE(ids.first(), QString("l0"));
        QCOMPARE(ids.last(), QString("l13"));
        const QStringList gaps = gapTexts(&cards);
        // Fourteen cards have thirteen gaps between them. A gap lost where the first cards meet
        // the later ones would show here as a smaller count.
        QCOMPARE(gaps.count("After 2 days"), 13);
        QCOMPARE(gaps.last(), QString("-"));
        // The numbers on the cards start at 1, so the card at index 6 ends in 7.
        QVERIFY(cards.cards().at(6)->findChild<QLabel*>("acOrdinal")->text().endsWith(": 7"));
    }

    // In a scroll area the cards past the first screenful wait until the
    // view comes near them; scrolled to the end, every card is there once,
    // in order, numbered and with its gap.
    void cardsInAScrollAreaAreMadeAsTheyAreScrolledTo() {
        QList<Appointment> list;
        const QDateTime first(clock::now().date().addDays(-90), QTime(9, 0));
        // Has to be well above what fits near a view 400 pixels high; otherwise every card would
        // be made at once and the check that some are still waiting would fail.
        constexpr int kCount = 30;
        for (int i = 0; i < kCount; ++i) list << visit("s" + QString::number(i), first.addDays(3 * i), true, 10, 10);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(480, 400);
        auto* cards = new AppointmentCardList(list, {AppointmentSections::patient}, &PatientAppointments::gapText);
        area.setWidget(cards);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Laid out and drawn: only the cards near the view are made.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        // Gives cards that are wrongly queued the chance to be made. Without this the count below
        // could be small simply because the event loop had not run yet.
        QCoreApplication::processEvents();
        QVERIFY(cards->cards().size() >= AppointmentCardList::kFirstCards);
        QVERIFY(cards->cards().size() < kCount);
        QVERIFY(!cards->isComplete());
        QSignalSpy completed(cards, &AppointmentCardList::completed);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The new cards make the list longer and push the end further down, so a single
                // scroll does not reach it. The macro evaluates its expression again on each try,
                // and so the scroll is repeated until the list is complete.
                area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
                return cards->isComplete();
            }(),
            10000);
        // The signal comes once for the whole list, however many steps it took to make the cards.
        QCOMPARE(completed.size(), 1);
        QStringList ids;
        for (const AppointmentCard* card : cards->cards()) ids << card->appointment().id;
        QStringList expected;
        for (int i = 0; i < kCount; ++i) expected << "s" + QString::number(i);
        QCOMPARE(ids, expected);
        const QStringList gaps = gapTexts(cards);
        QCOMPARE(gaps.count("After 3 days"), kCount - 1);
        QVERIFY(cards->cards().last()->findChild<QLabel*>("acOrdinal")->text().endsWith(": 30"));
    }

    // Cards made as the view comes near them take their places in the tab
    // order after the cards before them, ahead of what follows the list,
    // as if every card had been made at once.
    void cardsMadeLaterKeepTheListsTabOrder() {
        QList<Appointment> list;
        const QDateTime first(clock::now().date().addDays(-90), QTime(9, 0));
        constexpr int kCount = 20;
        for (int i = 0; i < kCount; ++i) list << visit("t" + QString::number(i), first.addDays(3 * i), true, 10, 10);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        auto* cards = new AppointmentCardList(list, {AppointmentSections::patient}, &PatientAppointments::gapText);
        area->setWidget(cards);
        column->addWidget(area);
        // Qt puts a new widget at the end of the window's focus chain. Cards made after this
        // button would thus come behind it, unless the list moves them into place.
        auto* after = new QPushButton("After the list", &window);
        column->addWidget(after);
        window.resize(480, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QCoreApplication::processEvents();
        // Makes sure that some cards are still to come; with all of them made already, the case
        // would say nothing about later ones.
        QVERIFY(!cards->isComplete());
        auto scrolledToTheEnd = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                    return cards->isComplete();
                }(),
                10000);
        };
        // The stops Tab goes through, each told by the card it is in; the
        // button after the list is -1.
        auto tabStops = [&] {
            const QList<AppointmentCard*> made = cards->cards();
            QList<int> stops;
            // The focus chain is a ring, so the walk starts behind the window and ends when it
            // comes back to it.
            for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
                // The chain also holds widgets that Tab passes over, so those without tab focus,
                // hidden or disabled are left out. isVisibleTo() still counts a card that is
                // scrolled out of view, which isVisible() to the eye would not suggest.
                if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&window) || !w->isEnabled()) continue;
                if (w == after) {
                    stops << -1;
                    continue;
                }
                // A card adds its index once for each stop inside it, so two cards with two stops
                // each give 0, 0, 1, 1. A stop outside the cards, such as the scroll area itself,
                // adds nothing.
                for (int i = 0; i < made.size(); ++i)
                    if (made[i]->isAncestorOf(w)) stops << i;
            }
            return stops;
        };
        auto reachedInListOrder = [&](int count) {
            const QList<int> stops = tabStops();
            QVERIFY(stops.contains(-1));
            const QList<int> cardStops = stops.mid(0, stops.indexOf(-1));
            // Every card is reached before the button, one after the other.
            QCOMPARE(stops.mid(stops.indexOf(-1) + 1), QList<int>());
            // Repeated numbers are fine for is_sorted(), which fails as soon as the order goes
            // back to an earlier card. The set then drops the repeats, and its size shows that no
            // card was left without a stop.
            QVERIFY(std::is_sorted(cardStops.begin(), cardStops.end()));
            QCOMPARE(QSet<int>(cardStops.begin(), cardStops.end()).size(), count);
        };
        scrolledToTheEnd();
        reachedInListOrder(kCount);

        // A failed check inside a lambda returns from that lambda alone, so the case has to ask
        // here whether it may go on.
        if (QTest::currentTestFailed()) return;

        // A list given again keeps the cards it still shows and makes the
        // new ones as the view nears them.
        QList<Appointment> again = list;
        // The new visits carry on the same spacing: t19 lies on day 57 and n0 on day 60, so they
        // belong after the cards already there.
        for (int i = 0; i < kCount; ++i) again << visit("n" + QString::number(i), first.addDays(3 * (kCount + i)), true, 10, 10);
        const AppointmentCard* kept = cards->cards().first();
        cards->setAppointments(again);
        // The same address means that the card was kept and not replaced by an equal one.
        QCOMPARE(cards->cards().first(), kept);
        // Back to the top, so that the new cards are reached by scrolling down as they were the
        // first time.
        area->verticalScrollBar()->setValue(0);
        scrolledToTheEnd();
        reachedInListOrder(2 * kCount);
    }

    // The list shows the archive at once: gone while archived patients are
    // hidden, still there (and restorable) while they are shown.
    void aPatientArchivedFromItsPanelLeavesTheList_data() {
        QTest::addColumn<bool>("archivedShown");
        QTest::newRow("archived hidden") << false;
        QTest::newRow("archived shown") << true;
    }
    void aPatientArchivedFromItsPanelLeavesTheList() {
        QFETCH(bool, archivedShown);
        // Installed for this case alone, as a local, so it is gone again when the case returns.
        test::InstalledSeam<OpenPanels> panels(openPanelsSeam(), std::make_shared<PanelStackPanels>());
        QVERIFY(stored(patients().set(patient("p2", "Karl Weber"))));
        showArchived().set(archivedShown);
        PatientsScreen list;
        list.resize(1200, 800);
        list.show();
        auto shownIds = [&list] {
            QStringList ids;
            for (const DataTableRow* row : list.table()->visibleRows()) ids << row->id();
            // Sorted so that the comparison is about which patients are listed and not about the
            // table's own order.
            ids.sort();
            return ids;
        };
        QCOMPARE(shownIds(), (QStringList{"p1", "p2"}));
        // A row opens its patient's panel.
        list.table()->options().onSelect("p1");
        // The row's callback is called directly in place of a click, and the panel's record id
        // shows that it opened the right patient.
        QCOMPARE(routes().frontPanel()->recordId(), QString("p1"));
        Shown shown(routes().frontPanel());
        shown.screen->archive();
        QVERIFY(test::runQueued());
        // Checked after one round of queued work and without a retry, because a waiting check
        // would also pass if the list caught up late. The store's own record is waited for below.
        QCOMPARE(shownIds(), archivedShown ? (QStringList{"p1", "p2"}) : (QStringList{"p2"}));
        // The archived flag is optional, and a patient without a value counts as not archived.
        QTRY_VERIFY(patients().find("p1")->archived.value_or(false));
        if (archivedShown) {
            // The panel is still open after archiving while archived patients are shown, so the
            // restore runs from the same one.
            shown.screen->restore();
            QVERIFY(test::runQueued());
            QVERIFY(!patients().find("p1")->archived.value_or(false));
            QCOMPARE(shownIds(), (QStringList{"p1", "p2"}));
        }
    }
};

// The test class is declared in a .cpp file, so the code moc makes for it has to be included after
// the class. Without that include the members declared by Q_OBJECT would have no definitions and
// the program would not link.
KALVO_UI_TEST_MAIN(TestPatientPanel)
#include "test_patient_panel.moc"
