// The appointment panel over the real stores on a temporary database, shown
// in the real panel view: what each caller presets, one panel per
// appointment (and one for a new appointment), the title fixed at opening,
// the duty-day warning, the date and time pickers sharing one date, a new
// patient made from the panel, the operative details (paid following the
// price, digits only, the done flag, the print button), the store's seven
// refusals in the error dialog, and the gallery's photos saved at once:
// uploads, the camera, a file that cannot be copied, and deletions that
// remove the file only once the save is accepted.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "app/panels/appointment_details.h"
#include "app/panels/appointment_panel.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_rules.h"
#include "app/panels/panel_tab_strip.h"
#include "app/panels/record_editors.h"
#include "app/shell/routes.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/gallery_tile.h"
#include "common_widgets/grid_gallery.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "core/current_user.h"
#include "features/appointments/appointment_gallery.h"
#include "features/appointments/operative_details.h"
#include "features/appointments/prescription_printer.h"
#include "features/doctors/doctors_screen.h"
#include "features/doctors/operators_picker.h"
#include "features/patients/patient_details.h"
#include "features/patients/patient_picker.h"
#include "features/patients/patients_screen.h"
#include "features/wiring/record_openers.h"
#include "services/photos/local_file_storage.h"
#include "support/fake_current_user.h"
#include "support/fake_image_picker.h"
#include "support/fake_picker_dialogs.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/photo_fixtures.h"
#include "support/shown_panel.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

Patient patient(const QString& id, const QString& name) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    return p;
}

// On duty every day unless told otherwise, so that the duty-day rule stays out of the cases that
// are not about it.
Doctor doctor(const QString& id, const QString& name, const QStringList& dutyDays = allDays()) {
    Doctor d;
    d.id = id;
    d.setTitle(name);
    d.dutyDays = dutyDays;
    return d;
}

// False both when the write does not settle in time and when it settles with an error, so a
// QVERIFY around it covers the two.
bool stored(const Pending<void>& write) { return test::waitSettled(write) && !write.hasError(); }

// The first day at least a week ahead that falls on `weekday`, at `time`.
QDateTime ahead(int weekday, QTime time = QTime(10, 0)) {
    // The search takes at most six steps, so the result is 7 to 13 days ahead. If today is a
    // Wednesday, weekday 2 starts at the next Wednesday and moves six days to the Tuesday, 13 days
    // from now. The weekday must be 1 (Monday) to 7 (Sunday), otherwise the loop would not end.
    QDate day = clock::now().date().addDays(7);
    while (day.dayOfWeek() != weekday) day = day.addDays(1);
    return QDateTime(day, time);
}

// A stored-looking appointment of "p1" with "d1".
Appointment visit(const QString& id, const QDateTime& date) {
    // Price and paid stay 0 and the done flag stays off. The cases rely on this: paid follows the
    // price only from 0, and a date in the past is refused only while the appointment is not done.
    Appointment a;
    a.id = id;
    a.patientID = "p1";
    a.operatorsIDs = {"d1"};
    a.date = date;
    return a;
}

// Reports a printer as present, which lets the print button appear, and keeps the prescription
// lines of each print call so that a case can compare them with the working copy.
class RecordingPrinter : public PrescriptionPrinter {
public:
    QList<QStringList> printed;
    bool canPrint() const override { return true; }
    void print(QWidget*, const Appointment& a) override { printed << a.prescriptions; }
};

// The front panel in the panel view, a little wider than the default.
struct Shown : test::ShownPanel<Appointment> {
    explicit Shown(std::shared_ptr<Panel> panel) : ShownPanel(std::move(panel), 560) {}
};

// Reads the labels and not the ids, so a comparison also proves that the picker found the record's
// name for the id it holds.
QStringList chipLabels(TagInputWidget* input) {
    QStringList labels;
    for (const TagInputItem& item : input->tags()) labels << item.label;
    return labels;
}

// The texts of the save-error dialogs open over `window`.
QStringList errorDialogTexts(QWidget* window) {
    // Collects the text of each label in each such dialog, titles included, so callers look for
    // their sentence with contains() rather than compare the whole list. An empty list means that
    // no error dialog is open.
    QStringList texts;
    for (ContentDialog* dialog : window->findChildren<ContentDialog*>("saveErrorDialog"))
        for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Sends real key events, so the field's own filtering of characters applies, which setText would
// bypass. The text goes in at the cursor and does not replace what the field holds.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

}  // namespace

// The cases open panels through the same entry points as the program and examine the route's panel
// list, the panel's working copy and the store. Dialogs, the image picker, the printer and the
// user are replaced through seams; the stores and the photo files are real ones under the
// temporary home.
class TestAppointmentPanel : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    test::TemporaryHome _home;
    // The seam is given this same object, so a case can change the answers at any time without
    // installing the picker again. The dialogs below work alike.
    std::shared_ptr<test::FakeImagePicker> _picker = std::make_shared<test::FakeImagePicker>();
    std::shared_ptr<test::RecordingDialogs> _dialogs = std::make_shared<test::RecordingDialogs>();
    // Held by pointer because they are installed in initTestCase, after the stores have started,
    // and not when the test object is constructed.
    std::unique_ptr<test::InstalledSeam<ImagePicker>> _pickerSlot;
    std::unique_ptr<test::InstalledSeam<PickerDialogs>> _dialogSlot;
    // As start-up installs them.
    test::InstalledSeam<RecordOpeners> _editors{recordOpenersSeam(), std::make_shared<PanelRecordEditors>()};
    test::InstalledSeam<PrescriptionPrinter> _printer{prescriptionPrinterSeam(),
                                                      std::make_shared<NoPrescriptionPrinter>()};

    // Each appointment has a folder of its own, named by its id, whereas the thumbnails of all
    // share one folder and are told apart by file name.
    QString photoFolder(const QString& id) const {
        return paths::documentsDir() + "/kalvo_files/appointments/" + id;
    }
    QString thumbnailOf(const QString& name) const {
        return paths::documentsDir() + "/kalvo_files/thumbnails/thumb_" + name;
    }
    // A real picture to pick.
    QString picture(const QString& name, QColor colour = Qt::darkCyan) const {
        const QString path = paths::documentsDir() + "/" + name;
        // Written once per name: a second call with the same name returns the existing file and
        // ignores its colour. Cases that need different pictures must use different names.
        if (!QFile::exists(path)) test::writeJpeg(path, test::twoColourImage(64, 48, colour, Qt::white));
        return path;
    }
    // Stores `a` and opens its panel on the gallery tab.
    std::unique_ptr<Shown> galleryOf(const Appointment& a) {
        // Returns null when the store refuses the appointment, so callers check the pointer before
        // using it. The gallery tab is enabled only for a stored appointment, which is why the
        // write must have settled before the panel opens.
        if (!stored(appointments().set(a))) return nullptr;
        openAppointment(appointments().get(a.id));
        auto shown = std::make_unique<Shown>(routes().frontPanel());
        shown->showTab(3);
        return shown;
    }

private slots:
    // Runs once for the whole class. The program's stores live through all cases and are emptied
    // between them by cleanup.
    void initTestCase() {
        QVERIFY(test::StoreSet::startProgramStores());
        _pickerSlot = std::make_unique<test::InstalledSeam<ImagePicker>>(imagePickerSeam(), _picker);
        _dialogSlot = std::make_unique<test::InstalledSeam<PickerDialogs>>(pickerDialogsSeam(), _dialogs);
    }
    // Runs before each data row. Storing p1 and d1 again also undoes what a row did to them, such
    // as the very long name or the shortened duty days.
    void init() {
        _user.install(std::make_shared<test::FakeCurrentUser>("admin"));
        QVERIFY(stored(patients().set(patient("p1", "Amina Haddad"))));
        QVERIFY(stored(doctors().set(doctor("d1", "Dr Karim Saidi"))));
        QVERIFY(test::runQueued());
    }
    // Closes the panels and runs the queued work before the stores are emptied, so no open panel
    // sees its record vanish.
    void cleanup() {
        routes().panels.set({});
        QVERIFY(test::runQueued());
        // The picker and the dialogs are reset in place, because the seams hold these very
        // objects; pointing the members at new ones would leave the seams with the old answers.
        _picker->answer.clear();
        _picker->limits.clear();
        _picker->camera = false;
        _picker->cameraAnswer.clear();
        *_dialogs = test::RecordingDialogs();
        test::StoreSet::clearProgramStores();
        _user.clear();
    }
    // Takes the seams out in the reverse order of their installation.
    void cleanupTestCase() {
        _dialogSlot.reset();
        _pickerSlot.reset();
    }

    // What each caller hands in: nothing (the keyboard shortcut), a
    // patient (the patients list), a doctor (the doctors list) or a
    // calendar slot in minutes.
    void thePresets_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("patientID");
        QTest::addColumn<QStringList>("doctors");
        QTest::addColumn<bool>("newPatientShown");
        QTest::newRow("the shortcut") << "shortcut" << "" << QStringList() << true;
        QTest::newRow("a patient's row") << "patients" << "p1" << QStringList() << false;
        QTest::newRow("a doctor's row") << "doctors" << "" << QStringList{"Dr Karim Saidi"} << true;
        QTest::newRow("a calendar slot") << "calendar" << "" << QStringList() << true;
    }
    // Opens a new appointment the way each caller does and then applies one set of checks to all
    // four, since the presets are the only thing that may differ.
    void thePresets() {
        QFETCH(QString, caller);
        QFETCH(QString, patientID);
        QFETCH(QStringList, doctors);
        QFETCH(bool, newPatientShown);
        // A whole number of minutes, because the calendar hands its slot over in minutes and any
        // seconds would be lost on the way.
        const QDateTime slot = ahead(3, QTime(15, 45));
        const QDateTime before = clock::now();
        if (caller == "shortcut") recordOpeners().openNewAppointment();
        if (caller == "patients") PatientsScreen().addAppointment("p1");
        if (caller == "doctors") DoctorsScreen().addAppointment("d1");
        if (caller == "calendar") {
            Model::Json map = Model::Json::object();
            // The division turns milliseconds into minutes. At 15:45:00 nothing is cut off, so the
            // date read back can be compared exactly with the slot.
            map["date"] = slot.toMSecsSinceEpoch() / 60000;
            openAppointment(Appointment::fromJson(map));
        }
        std::shared_ptr<Panel> panel = routes().frontPanel();
        QVERIFY(panel);
        // All callers get this same identifier, which is what limits the program to one new
        // appointment's panel at a time.
        QCOMPARE(panel->identifier, QString("new+appointments"));
        QCOMPARE(panel->title, std::optional<QString>("Add Appointment"));
        QCOMPARE(panel->tabs.size(), 4);
        QCOMPARE(panel->tabs[0].title, QString("appointment"));
        QCOMPARE(panel->tabs[1].title, QString("operativeDetails"));
        QCOMPARE(panel->tabs[2].title, QString("appointmentDentalChart"));
        QCOMPARE(panel->tabs[3].title, QString("gallery"));
        // The gallery needs a stored appointment.
        QVERIFY(panel_tabs::isEnabled(panel->tabs[2], true));
        QVERIFY(!panel_tabs::isEnabled(panel->tabs[3], true));
        QCOMPARE(panel->tabs[3].padding, 0);

        Shown shown(panel);
        const Appointment& copy = shown.copy();
        QCOMPARE(copy.patientID.value_or(QString()), patientID);
        // Only the calendar presets a date. The others take the time of opening, so the date must
        // lie between the reading taken before and the clock now, with one second allowed at the
        // lower end.
        if (caller == "calendar")
            QCOMPARE(copy.date, slot);
        else
            QVERIFY(copy.date >= before.addSecs(-1) && copy.date <= clock::now());
        auto* details = shown.tab<AppointmentDetails>();
        QVERIFY(details);
        QCOMPARE(chipLabels(details->patientPicker()->input()),
                 patientID.isEmpty() ? QStringList() : QStringList{"Amina Haddad"});
        QCOMPARE(chipLabels(details->operatorsPicker()->input()), doctors);
        // The button is offered only while no patient is set. Visibility is asked relative to the
        // tab, so the answer does not depend on whether the window itself is on the screen.
        QCOMPARE(details->newPatientButton()->isVisibleTo(details), newPatientShown);
        QCOMPARE(details->datePicker()->objectName(), QString("fieldAppointmentDate"));
        QCOMPARE(details->timePicker()->objectName(), QString("fieldAppointmentTime"));
        QCOMPARE(details->datePicker()->shownText(), QLocale(QLocale::English).toString(copy.date, "d MMMM yyyy"));
        QVERIFY(!shown.screen->tabStrip()->tabBar()->isTabEnabled(3));
        // Nothing typed: nothing to save.
        shown.screen->checkForChanges();
        // What the caller preset belongs to the starting state. A panel opened with p1 or d1 must
        // not count as changed before the user has done something.
        QVERIFY(!shown.panel().modified());
    }

    void aSecondOpenBringsTheSamePanel() {
        QVERIFY(stored(appointments().set(visit("a1", ahead(2)))));
        QVERIFY(stored(appointments().set(visit("a2", ahead(4)))));
        openAppointment(appointments().get("a1"));
        const std::shared_ptr<Panel> first = routes().frontPanel();
        QCOMPARE(first->identifier, QString("a1"));
        // Edits the working copy directly, without saving. The mark shows below whether opening a1
        // again returns this panel or builds a new one from the store.
        first->model<Appointment>()->preOpNotes = "Bring the X-ray";
        openAppointment(appointments().get("a2"));
        QCOMPARE(routes().panels().size(), 2);
        openAppointment(appointments().get("a1"));
        QCOMPARE(routes().panels().size(), 2);
        // Compares the pointers: the existing panel moves to the front, and the list stays at two.
        QCOMPARE(routes().frontPanel(), first);
        QCOMPARE(first->model<Appointment>()->preOpNotes, QString("Bring the X-ray"));
        // The edit lives in the panel's copy alone; neither opening a2 nor returning to a1 has
        // written it to the store.
        QVERIFY(appointments().find("a1")->preOpNotes.isEmpty());

        // One new appointment at a time: the second caller's preset is not applied.
        PatientsScreen().addAppointment("p1");
        const std::shared_ptr<Panel> fresh = routes().frontPanel();
        DoctorsScreen().addAppointment("d1");
        // Two stored appointments and one new one. The doctor's request ends at the panel the
        // patient's request opened, which keeps p1 and gains no doctor.
        QCOMPARE(routes().panels().size(), 3);
        QCOMPARE(routes().frontPanel(), fresh);
        QCOMPARE(fresh->model<Appointment>()->patientID, std::optional<QString>("p1"));
        QVERIFY(fresh->model<Appointment>()->operatorsIDs.isEmpty());
    }

    // The name at opening, whatever patient is chosen later; a patient the
    // store does not hold gives two blanks and no button.
    void theTitleIsFixedAtOpening() {
        QVERIFY(stored(patients().set(patient("p2", "Karl Weber"))));
        QVERIFY(stored(appointments().set(visit("a1", ahead(2)))));
        openAppointment(appointments().get("a1"));
        Shown shown(routes().frontPanel());
        QCOMPARE(shown.panel().title, std::optional<QString>("Amina Haddad"));
        auto* details = shown.tab<AppointmentDetails>();
        // Removing the chip must clear the id itself. The button checked below appears because the
        // appointment then names no patient at all.
        details->patientPicker()->input()->removeTag(details->patientPicker()->input()->tags().first());
        QVERIFY(!shown.copy().patientID);
        // The tab is looked up again after each change of patient, so that the checks apply to the
        // widget shown now.
        details = shown.tab<AppointmentDetails>();
        QVERIFY(details->newPatientButton()->isVisibleTo(details));
        // Stands for a click on an offered suggestion, given as the id followed by the label.
        details->patientPicker()->input()->onSuggestionSelected({"p2", "Karl Weber"});
        QCOMPARE(shown.copy().patientID, std::optional<QString>("p2"));
        details = shown.tab<AppointmentDetails>();
        QCOMPARE(chipLabels(details->patientPicker()->input()), QStringList{"Karl Weber"});
        QVERIFY(!details->newPatientButton()->isVisibleTo(details));
        QCOMPARE(shown.panel().title, std::optional<QString>("Amina Haddad"));

        Appointment lost = visit("a3", ahead(5));
        lost.patientID = "gone";
        QVERIFY(stored(appointments().set(lost)));
        openAppointment(appointments().get("a3"));
        Shown other(routes().frontPanel());
        // A patient the store cannot find does not keep the panel from opening.
        QCOMPARE(other.panel().title, std::optional<QString>("  "));
        // No chip for the unknown id, and the box to choose one; no "New
        // Patient", since the appointment still names its patient.
        details = other.tab<AppointmentDetails>();
        QVERIFY(chipLabels(details->patientPicker()->input()).isEmpty());
        QVERIFY(details->patientPicker()->input()->field()->isVisibleTo(details));
        QVERIFY(!details->newPatientButton()->isVisibleTo(details));
    }

    // A very long name is cut in its chip: the pickers, the date and time
    // buttons and the doctors box stay inside the panel.
    void aLongNameStaysInsideThePanel_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("the patient") << "patient";
        QTest::newRow("a doctor") << "doctor";
    }
    void aLongNameStaysInsideThePanel() {
        QFETCH(QString, who);
        // The piece is 20 characters long, so sixteen of them make 320 and the cut below leaves
        // exactly 308.
        QString name;
        while (name.size() < 308) name += "Abderrahmane Benali-";
        name.truncate(308);
        if (who == "patient")
            QVERIFY(stored(patients().set(patient("p1", name))));
        else
            QVERIFY(stored(doctors().set(doctor("d1", name))));
        QVERIFY(stored(appointments().set(visit("a5", ahead(2)))));
        openAppointment(appointments().get("a5"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<AppointmentDetails>();
        QVERIFY(details);
        // The layout is done by queued events. Until they have run the sizes mean nothing, so the
        // case waits for a visible tab with a width.
        QTRY_VERIFY(details->isVisible() && details->width() > 0);
        QVERIFY2(details->width() <= shown.screen->width(), qPrintable(QString::number(details->width())));
        const QRect inside = details->rect();
        // Gathers what a long name could push out: the three pickers, the doctors box and the
        // buttons that are showing. Hidden buttons are left out, as their position has no meaning.
        QList<QWidget*> kept{details->datePicker(), details->timePicker(), details->patientPicker()};
        for (QWidget* w : details->findChildren<QWidget*>("fieldOperators")) kept << w;
        for (QWidget* w : details->findChildren<QPushButton*>()) if (w->isVisibleTo(details)) kept << w;
        for (QWidget* w : kept) {
            // Each widget sits in a parent of its own, so its corner is converted to the tab's
            // coordinates before it is compared with the tab's area.
            const QRect at(w->mapTo(details, QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(at), qPrintable(w->objectName() + QString(" at %1,%2 %3 wide in %4")
                                                                       .arg(at.x()).arg(at.y()).arg(at.width())
                                                                       .arg(inside.width())));
        }
        // The chip shows the start of the name and the whole of it on hover.
        for (TagChip* chip : details->findChildren<TagChip*>()) {
            // Only the chip with the long name is cut; the other person's chip shows a short one.
            if (chip->item().label != name) continue;
            auto* label = chip->findChild<QLabel*>("tagChipLabel");
            QVERIFY(label);
            QVERIFY(label->text().size() < name.size());
            // The character is the ellipsis that marks a shortened text.
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            QCOMPARE(label->toolTip(), name);
        }
    }

    // The patient of an appointment was deleted: the panel offers the box
    // to choose another one but no "New Patient", since the appointment
    // still names its patient, and the choice is saved.
    void anAppointmentOfADeletedPatient() {
        QVERIFY(stored(patients().set(patient("p3", "Nora Lahlou"))));
        Appointment a = visit("a4", ahead(4));
        a.patientID = "p3";
        QVERIFY(stored(appointments().set(a)));
        // The appointment is stored before its patient is deleted, so it still holds the id p3
        // when it is opened.
        QVERIFY(test::waitSettled(patients().deleteItem("p3")));
        QVERIFY(test::runQueued());
        openAppointment(appointments().get("a4"));
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<AppointmentDetails>();
        TagInputWidget* input = details->patientPicker()->input();
        QVERIFY(input->tags().isEmpty());
        QVERIFY(input->isFieldShown());
        QVERIFY(input->field()->isVisibleTo(details));
        QVERIFY(!details->newPatientButton()->isVisibleTo(details));
        // Showing no chip must not empty the field: the copy keeps p3 until another patient is
        // chosen, and so the button stays hidden.
        QCOMPARE(shown.copy().patientID, std::optional<QString>("p3"));
        // Shown again anew, as each showing builds the tab.
        shown.showTab(1);
        shown.showTab(0);
        details = shown.tab<AppointmentDetails>();
        QVERIFY(!details->newPatientButton()->isVisibleTo(details));
        input = details->patientPicker()->input();
        input->field()->setFocus();
        QTest::keyClicks(input->field(), "Amina");
        // Typing a name alone chooses nobody, even where it matches a patient. The id changes only
        // when a suggestion is selected.
        QCOMPARE(chipLabels(input).size(), 0);
        input->onSuggestionSelected({"p1", "Amina Haddad"});
        QCOMPARE(shown.copy().patientID, std::optional<QString>("p1"));
        details = shown.tab<AppointmentDetails>();
        QCOMPARE(chipLabels(details->patientPicker()->input()), QStringList{"Amina Haddad"});
        shown.pressSave();
        // An accepted save closes the panel, so an empty panel list is the sign that it is
        // finished and that the store can be read.
        QTRY_VERIFY(routes().panels().isEmpty());
        QCOMPARE(appointments().find("a4")->patientID, std::optional<QString>("p1"));
    }

    // Taken together the rows give one rule: warn when at least one chosen doctor is known and
    // none of the known ones is on duty that day. On a Saturday "week" with "weekend" gives no
    // warning, while "ghost" with "week" does, because the unknown doctor counts for nothing.
    void theDutyDayWarning_data() {
        QTest::addColumn<QStringList>("doctorIds");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<bool>("warned");
        QTest::newRow("on duty that day") << QStringList{"week"} << 5 << false;
        QTest::newRow("off that day") << QStringList{"week"} << 6 << true;
        QTest::newRow("no duty days") << QStringList{"never"} << 1 << true;
        QTest::newRow("an unknown doctor") << QStringList{"ghost"} << 6 << false;
        QTest::newRow("no doctor") << QStringList() << 6 << false;
        QTest::newRow("another doctor on duty") << QStringList{"week", "weekend"} << 6 << false;
        QTest::newRow("an unknown doctor beside one off") << QStringList{"ghost", "week"} << 6 << true;
    }
    void theDutyDayWarning() {
        QFETCH(QStringList, doctorIds);
        QFETCH(int, weekday);
        QFETCH(bool, warned);
        const QStringList week{"monday", "tuesday", "wednesday", "thursday", "friday"};
        QVERIFY(stored(doctors().set(doctor("week", "Dr Week", week))));
        QVERIFY(stored(doctors().set(doctor("weekend", "Dr Weekend", {"saturday", "sunday"}))));
        QVERIFY(stored(doctors().set(doctor("never", "Dr Never", {}))));
        // Opened without being stored, since the store would refuse some of these combinations;
        // the warning only informs and works on the copy.
        Appointment a = visit("w1", ahead(weekday));
        a.operatorsIDs = doctorIds;
        openAppointment(a);
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<AppointmentDetails>();
        InfoBar* warning = details->availabilityWarning();
        QCOMPARE(warning->isVisibleTo(details), warned);
        QCOMPARE(warning->severity(), InfoBar::Severity::warning);
        QCOMPARE(warning->title(), QString("Attention"));
        QCOMPARE(warning->message(),
                 QString("One of the selected doctors might not be available on the selected date."));
        // The rest runs for the two rows with "week" alone. The date goes to Saturday (warned),
        // Friday (not), Sunday (warned), and then removing the doctor ends the warning though the
        // date is still a Sunday.
        if (doctorIds != QStringList{"week"}) return;
        // It follows the date and the doctors.
        _dialogs->dateAnswer = ahead(6).date();
        QVERIFY(test::waitSettled(details->datePicker()->pick()));
        QVERIFY(warning->isVisibleTo(details));
        _dialogs->dateAnswer = ahead(5).date();
        QVERIFY(test::waitSettled(details->datePicker()->pick()));
        QVERIFY(!warning->isVisibleTo(details));
        _dialogs->dateAnswer = ahead(7).date();
        QVERIFY(test::waitSettled(details->datePicker()->pick()));
        QVERIFY(warning->isVisibleTo(details));
        TagInputWidget* chosen = details->operatorsPicker()->input();
        chosen->removeTag(chosen->tags().first());
        QVERIFY(shown.copy().operatorsIDs.isEmpty());
        QVERIFY(!warning->isVisibleTo(details));
    }

    // Each picker keeps the part it does not edit; seconds become 0, also
    // when the dialog is dismissed.
    void theDateAndTimeShareOneDate_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<QDateTime>("expected");
        // The 45 seconds and 123 milliseconds are there to be lost: without them a picker that
        // kept the seconds would pass unnoticed.
        const QDateTime start = ahead(2, QTime(14, 30, 45, 123));
        const QDate otherDay = start.date().addDays(9);
        QTest::newRow("a day picked") << "date" << false << QDateTime(otherDay, QTime(14, 30));
        QTest::newRow("a time picked") << "time" << false << QDateTime(start.date(), QTime(9, 5));
        QTest::newRow("the day dialog dismissed") << "date" << true << QDateTime(start.date(), QTime(14, 30));
        QTest::newRow("the time dialog dismissed") << "time" << true << QDateTime(start.date(), QTime(14, 30));
    }
    void theDateAndTimeShareOneDate() {
        QFETCH(QString, dialog);
        QFETCH(bool, dismissed);
        QFETCH(QDateTime, expected);
        // Built with the same call as in the data function, because the expected values of the
        // rows were derived from that start.
        const QDateTime start = ahead(2, QTime(14, 30, 45, 123));
        openAppointment(visit("t1", start));
        Shown shown(routes().frontPanel());
        QCOMPARE(shown.copy().date, start);
        auto* details = shown.tab<AppointmentDetails>();
        // A dismissed row sets no answers and relies on the fresh dialogs that cleanup left.
        // Otherwise both answers are set though one picker is used, so a picker that touched the
        // other part would show up in the result.
        if (!dismissed) {
            _dialogs->dateAnswer = start.date().addDays(9);
            _dialogs->timeAnswer = QTime(9, 5);
        }
        DateTimePicker* picker = dialog == "date" ? details->datePicker() : details->timePicker();
        QVERIFY(test::waitSettled(picker->pick()));
        QCOMPARE(shown.copy().date, expected);
        if (dialog == "time") {
            // The time dialog is offered hours and minutes only, already without the 45 seconds.
            QCOMPARE(_dialogs->initialTime, QTime(14, 30));
            // Then a day: the picked time stays.
            _dialogs->dateAnswer = start.date().addDays(1);
            QVERIFY(test::waitSettled(details->datePicker()->pick()));
            // For the picked time 9:05 stays with the next day, and for the dismissed one 14:30
            // does, so the second picker reads the date the first one left.
            QCOMPARE(shown.copy().date, QDateTime(start.date().addDays(1), expected.time()));
        }
    }

    // "New Patient" opens a new patient's panel in front; the patient it
    // saves becomes the appointment's. A patient panel closed unsaved, or an
    // appointment panel closed first, changes no appointment.
    void aNewPatientFromTheAppointment_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << "saved";
        QTest::newRow("patient panel closed unsaved") << "unsaved";
        QTest::newRow("appointment panel closed first") << "appointment closed";
    }
    // All three ways begin alike, with an appointment panel and, in front of it, the patient panel
    // opened from it. They differ in which is closed first and whether the patient is saved.
    void aNewPatientFromTheAppointment() {
        QFETCH(QString, how);
        DoctorsScreen().addAppointment("d1");
        const std::shared_ptr<Panel> appointmentPanel = routes().frontPanel();
        // Held by pointer so that one of the rows can destroy the view before it closes the panel
        // underneath.
        auto shown = std::make_unique<Shown>(appointmentPanel);
        auto* details = shown->tab<AppointmentDetails>();
        QVERIFY(details->newPatientButton()->isVisibleTo(details));
        details->newPatientButton()->click();
        QCOMPARE(routes().panels().size(), 2);
        const std::shared_ptr<Panel> patientPanel = routes().frontPanel();
        QCOMPARE(patientPanel->identifier, QString("new+patients"));
        // A new record has its id before it is saved. It is noted here because it is what the
        // appointment must receive later.
        const QString newId = patientPanel->recordId();
        const int patientsBefore = patients().docs().size();
        if (how == "unsaved") {
            routes().closePanel(newId);
            QVERIFY(test::runQueued());
            QCOMPARE(routes().frontPanel(), appointmentPanel);
            QVERIFY(!shown->copy().patientID);
            QCOMPARE(patients().docs().size(), patientsBefore);
            return;
        }
        if (how == "appointment closed") {
            // The view goes before its panel is closed, so that it does not outlive what it shows.
            shown.reset();
            routes().closePanel(appointmentPanel->recordId());
            QVERIFY(test::runQueued());
        }
        Shown patientShown(patientPanel);
        type(patientShown.tab<PatientDetails>()->nameField(), "Lina Moreau");
        QVERIFY(patientShown.save());
        QVERIFY(test::runQueued());
        QVERIFY(patients().has(newId));
        QCOMPARE(patients().find(newId)->title(), QString("Lina Moreau"));
        if (how == "appointment closed") {
            QVERIFY(routes().panels().isEmpty());
            // The shared pointer keeps the closed panel's model alive, which makes it possible to
            // check that the late save did not write the new patient into it.
            QVERIFY(!appointmentPanel->model<Appointment>()->patientID);
            return;
        }
        // Once the patient is saved its panel closes and the appointment's panel is in front
        // again, now holding the new id.
        QCOMPARE(routes().frontPanel(), appointmentPanel);
        QCOMPARE(shown->copy().patientID, std::optional<QString>(newId));
        details = shown->tab<AppointmentDetails>();
        QCOMPARE(chipLabels(details->patientPicker()->input()), QStringList{"Lina Moreau"});
        QVERIFY(!details->newPatientButton()->isVisibleTo(details));
    }

    // Every refusal of the store reaches the error dialog with its sentence,
    // and the panel stays open with the edits.
    void aRefusedSaveShowsTheStoresSentence_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("message");
        QTest::newRow("no patient") << "patient" << "Please select a patient before saving this appointment.";
        QTest::newRow("no doctor") << "doctor" << "Please select at least one doctor for this appointment.";
        QTest::newRow("a tooth twice")
            << "tooth" << "Each tooth can only be referenced once in an appointment. Remove duplicates for tooth 11.";
        QTest::newRow("done without a tooth")
            << "done" << "Please document at least one treated tooth before marking this appointment as done.";
        QTest::newRow("in the past") << "past" << "Appointment time must be in the future unless it is marked as done.";
        QTest::newRow("off duty") << "duty" << "Selected date is outside the duty days of the assigned doctor(s).";
        QTest::newRow("a conflict")
            << "conflict" << "Time slot conflict: Doctor or patient has an appointment within 60 minutes of this time";
    }
    // Starts from an appointment the store would accept, with a known patient, a doctor on duty
    // every day and a date next week, and breaks one rule per row. That way the sentence shown can
    // be traced to that rule.
    void aRefusedSaveShowsTheStoresSentence() {
        QFETCH(QString, rule);
        QFETCH(QString, message);
        Appointment a = visit("r1", ahead(3));
        if (rule == "patient") a.patientID.reset();
        // The list is not empty but holds a blank id, which has to count as no doctor.
        if (rule == "doctor") a.operatorsIDs = {" "};
        if (rule == "tooth") a.toothEntries = {AppointmentToothEntry("11"), AppointmentToothEntry("11")};
        if (rule == "done") a.isDone = true;
        if (rule == "past") a.date = clock::now().addSecs(-3600);
        if (rule == "duty") {
            QVERIFY(stored(doctors().set(doctor("d1", "Dr Karim Saidi", {"monday"}))));
            // Weekday 2 is a Tuesday, while the doctor has just been stored again with Monday as
            // the only duty day.
            a.date = ahead(2);
        }
        if (rule == "conflict") {
            // Half an hour after the tested appointment and so within the 60 minutes. The two
            // share the doctor but not the patient, which shows that one shared person is enough
            // for a conflict.
            Appointment other = visit("r0", a.date.addSecs(30 * 60));
            other.patientID = "someone else";
            QVERIFY(stored(appointments().set(other)));
        }
        openAppointment(a);
        Shown shown(routes().frontPanel());
        // An edit made before the refused save, so that its survival in the copy can be checked
        // afterwards.
        shown.tab<AppointmentDetails>()->preOpNotes()->setPlainText("Check the crown");
        shown.pressSave();
        QTRY_VERIFY(shown.screen->openDialog());
        QVERIFY2(shown.dialogTexts().contains(message), qPrintable(shown.dialogTexts().join(" | ")));
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(shown.copy().preOpNotes, QString("Check the crown"));
        // The appointment was opened unstored, so after a refusal the store must not know it at
        // all.
        QVERIFY(!appointments().has("r1"));
    }

    void aSavedAppointmentIsStored() {
        PatientsScreen().addAppointment("p1");
        Shown shown(routes().frontPanel());
        auto* details = shown.tab<AppointmentDetails>();
        // The patient came as a preset; the doctor, the date and the time are set through the
        // panel's own inputs, so the stored record shows that each of them writes to the same
        // copy.
        details->operatorsPicker()->input()->onSuggestionSelected({"d1", "Dr Karim Saidi"});
        _dialogs->dateAnswer = ahead(4).date();
        QVERIFY(test::waitSettled(details->datePicker()->pick()));
        _dialogs->timeAnswer = QTime(11, 15);
        QVERIFY(test::waitSettled(details->timePicker()->pick()));
        details->preOpNotes()->setPlainText("First visit");
        // Taken before saving, because the working copy belongs to the panel, which an accepted
        // save closes.
        const QString id = shown.copy().id;
        QVERIFY(shown.save());
        const Appointment* saved = appointments().find(id);
        QVERIFY(saved);
        QCOMPARE(saved->patientID, std::optional<QString>("p1"));
        QCOMPARE(saved->operatorsIDs, QStringList{"d1"});
        // The day and the time were picked one after the other, so both are there only if each
        // picker kept the other's part. The seconds are 0.
        QCOMPARE(saved->date, QDateTime(ahead(4).date(), QTime(11, 15)));
        QCOMPARE(saved->preOpNotes, QString("First visit"));
        // Opened again, it has its own panel, titled with the patient.
        openAppointment(appointments().get(id));
        // The identifier is now the record's id instead of the one shared by new appointments, so
        // it no longer stands in the way of opening another new one.
        QCOMPARE(routes().frontPanel()->identifier, id);
        QCOMPARE(routes().frontPanel()->title, std::optional<QString>("Amina Haddad"));
    }

    // Typing a price also sets the paid amount while it was 0 at opening and
    // the paid box has not been typed in; letters do not get in; any edit
    // marks the appointment done.
    void thePaidAmountFollowsThePrice() {
        openAppointment(visit("o1", ahead(2)));
        Shown shown(routes().frontPanel());
        shown.showTab(1);
        auto* tab = shown.tab<OperativeDetails>();
        QVERIFY(tab);
        QCOMPARE(tab->priceBox()->text(), QString("0"));
        QCOMPARE(tab->paidBox()->text(), QString("0"));
        QVERIFY(tab->paidFollowsPrice());
        QVERIFY(!tab->doneBox()->isChecked());
        QVERIFY(tab->findChild<QLabel*>("priceInLabel")->text() == "Price in USD");
        QVERIFY(tab->findChild<QLabel*>("paidInLabel")->text() == "Paid in USD");

        // Puts the cursor behind the "0" the box starts with. The letters are dropped and the
        // digits added, which gives "0150" in the box and 150 as the amount.
        tab->priceBox()->end(false);
        type(tab->priceBox(), "1a5b0");
        QCOMPARE(tab->priceBox()->text(), QString("0150"));
        QCOMPARE(shown.copy().price, 150.0);
        QCOMPARE(shown.copy().paid, 150.0);
        QCOMPARE(tab->paidBox()->text(), QString("150"));
        QVERIFY(shown.copy().isDone);
        QVERIFY(tab->doneBox()->isChecked());

        tab->priceBox()->selectAll();
        // An emptied price counts as 0 in the copy, and the paid amount follows it down as it
        // followed it up.
        QTest::keyClick(tab->priceBox(), Qt::Key_Backspace);
        QCOMPARE(shown.copy().price, 0.0);
        QCOMPARE(shown.copy().paid, 0.0);
        QCOMPARE(tab->paidBox()->text(), QString("0"));

        // One keystroke in the paid box ends the following.
        tab->paidBox()->selectAll();
        // The "x" is filtered out and the 7 replaces the selected 0. This real change by the user
        // is what ends the following, as the line with paidFollowsPrice() confirms.
        type(tab->paidBox(), "x7");
        QCOMPARE(tab->paidBox()->text(), QString("7"));
        QCOMPARE(shown.copy().paid, 7.0);
        QVERIFY(!tab->paidFollowsPrice());
        // The box was emptied above, so this gives 300 and not a longer number. The paid amount
        // stays at the 7 typed by hand.
        type(tab->priceBox(), "300");
        QCOMPARE(shown.copy().price, 300.0);
        QCOMPARE(shown.copy().paid, 7.0);
        QCOMPARE(tab->paidBox()->text(), QString("7"));

        // The done box clears it; typing notes sets it again.
        tab->doneBox()->click();
        QVERIFY(!shown.copy().isDone);
        tab->notesBox()->setFocus();
        QTest::keyClicks(tab->notesBox(), "Sutures");
        QCOMPARE(shown.copy().postOpNotes, QString("Sutures"));
        QVERIFY(shown.copy().isDone);
        QVERIFY(tab->doneBox()->isChecked());
    }

    // Whether the paid amount follows is decided again at each showing.
    void theFollowingIsDecidedAtEachShowing() {
        openAppointment(visit("o2", ahead(2)));
        Shown shown(routes().frontPanel());
        shown.showTab(1);
        type(shown.tab<OperativeDetails>()->priceBox(), "80");
        QCOMPARE(shown.copy().paid, 80.0);
        shown.showTab(0);
        shown.showTab(1);
        // The tab is built again when it is shown, and by now the copy has 80 paid. As that is not
        // 0, the following is off, although the user never touched the paid box.
        auto* tab = shown.tab<OperativeDetails>();
        QVERIFY(!tab->paidFollowsPrice());
        QCOMPARE(tab->priceBox()->text(), QString("80"));
        // The typed 0 is added behind the shown "80", which makes 800.
        type(tab->priceBox(), "0");
        QCOMPARE(shown.copy().price, 800.0);
        QCOMPARE(shown.copy().paid, 80.0);

        // One new appointment's panel at a time.
        routes().panels.set({});
        // Partly paid from the start: 200 of 300. The following must be off at the first showing,
        // or the first key in the price box would overwrite a payment already recorded.
        Appointment owing = visit("o3", ahead(3));
        owing.price = 300;
        owing.paid = 200;
        openAppointment(owing);
        Shown other(routes().frontPanel());
        other.showTab(1);
        tab = other.tab<OperativeDetails>();
        QVERIFY(!tab->paidFollowsPrice());
        // Added behind "300", hence 3005; the paid 200 does not move.
        type(tab->priceBox(), "5");
        QCOMPARE(other.copy().price, 3005.0);
        QCOMPARE(other.copy().paid, 200.0);
    }

    // The print button shows while there are lines and a printer, and
    // prints the working copy; typed words are kept joined by "-".
    void thePrescriptionLines_data() {
        QTest::addColumn<bool>("printer");
        QTest::newRow("no printer installed") << false;
        QTest::newRow("a printer") << true;
    }
    void thePrescriptionLines() {
        QFETCH(bool, printer);
        auto recording = std::make_shared<RecordingPrinter>();
        // Lives until the end of the row, so the printer does not stay installed for later cases.
        // In the row without one, the NoPrescriptionPrinter of the class stays in place.
        std::optional<test::InstalledSeam<PrescriptionPrinter>> installed;
        if (printer) installed.emplace(prescriptionPrinterSeam(), recording);
        // An earlier appointment has to be in the store, because the suggestion chosen below comes
        // from its prescription line.
        Appointment before = visit("x0", ahead(1));
        before.prescriptions = {"Amoxicillin 500mg"};
        QVERIFY(stored(appointments().set(before)));
        openAppointment(visit("x1", ahead(2)));
        Shown shown(routes().frontPanel());
        shown.showTab(1);
        auto* tab = shown.tab<OperativeDetails>();
        QVERIFY(!tab->printButton()->isVisibleTo(tab));
        TagInputWidget* lines = tab->prescriptions();
        lines->onTextChanged("amox");
        QCOMPARE(lines->offeredSuggestions().last().label, QString("Amoxicillin 500mg"));
        // A line chosen from the suggestions keeps its spaces, while a typed one is joined. The
        // list therefore holds "Amoxicillin 500mg" next to "Ibuprofen-400mg".
        lines->onSuggestionSelected(lines->offeredSuggestions().last());
        lines->onSuggestionSelected({TagInputWidget::valueOfTypedText("Ibuprofen 400mg"), "Ibuprofen 400mg"});
        QCOMPARE(shown.copy().prescriptions, (QStringList{"Amoxicillin 500mg", "Ibuprofen-400mg"}));
        QVERIFY(shown.copy().isDone);
        QCOMPARE(tab->printButton()->isVisibleTo(tab), printer);
        if (printer) {
            tab->printButton()->click();
            // One click gives one print call with both lines. The appointment has not been saved,
            // so they can only come from the working copy.
            QCOMPARE(recording->printed, (QList<QStringList>{{"Amoxicillin 500mg", "Ibuprofen-400mg"}}));
        }
        // The list is read anew for each removal, as the second line becomes the first once the
        // first is gone.
        lines->removeTag(lines->tags().first());
        lines->removeTag(lines->tags().first());
        QVERIFY(shown.copy().prescriptions.isEmpty());
        QVERIFY(!tab->printButton()->isVisibleTo(tab));
    }

    void theGalleryNeedsAStoredAppointment_data() {
        QTest::addColumn<bool>("camera");
        QTest::newRow("no camera here") << false;
        QTest::newRow("a camera") << true;
    }
    void theGalleryNeedsAStoredAppointment() {
        QFETCH(bool, camera);
        // Set before the panel opens, because the footer decides on the camera button when it is
        // built; without a camera the button does not exist at all.
        _picker->camera = camera;
        auto shown = galleryOf(visit("g1", ahead(2)));
        QVERIFY(shown);
        QCOMPARE(shown->panel().tabIndex(), 3);
        auto* gallery = shown->tab<AppointmentGallery>();
        QVERIFY(gallery);
        QVERIFY(gallery->emptyBar());
        QCOMPARE(gallery->emptyBar()->title(), QString("Empty gallery"));
        QCOMPARE(gallery->emptyBar()->message(), QString("No photos has been uploaded yet."));
        auto* footer = shown->tab<AppointmentGalleryFooter>();
        QVERIFY(footer);
        QCOMPARE(footer->cameraButton() != nullptr, camera);
        footer->linkButton()->click();
        QVERIFY(footer->importDialog());
        // Nothing has been entered yet, so the import button may be missing or disabled, but not
        // ready to be pressed.
        QVERIFY(!footer->importDialog()->findChild<QPushButton*>("importButton") ||
                !footer->importDialog()->findChild<QPushButton*>("importButton")->isEnabled());
        footer->importDialog()->reject();
        if (!camera) return;
        _picker->cameraAnswer = {picture("camera.jpg")};
        footer->cameraButton()->click();
        // The steps are awaited one by one: the photo reaches the copy, then the store holds the
        // same list, and then the panel is no longer busy. Only after that is it meaningful to ask
        // for unsaved changes.
        QTRY_COMPARE(shown->copy().imgs.size(), 1);
        QTRY_COMPARE(appointments().find("g1")->imgs, shown->copy().imgs);
        QTRY_VERIFY(!shown->panel().busy());
        shown->screen->checkForChanges();
        QVERIFY(!shown->panel().modified());
    }

    // Each upload is saved at once, with the other tabs' edits.
    void threeUploadsGiveThreeSaves() {
        auto shown = galleryOf(visit("g2", ahead(2)));
        QVERIFY(shown);
        // An edit that nobody saves explicitly. It must reach the store with the first photo,
        // because a photo's save writes the whole working copy.
        shown->copy().price = 90;
        int saves = 0;
        QList<int> grown;
        // Counts the changes the store announces for this one record. The subscription must stay
        // in scope for as long as the counting is needed.
        Subscription counting = appointments().observableDict.stream().listen([&saves](const DictEvents& events) {
            for (const auto& event : events)
                if (event.id == "g2" && event.type == DictEventType::modify) ++saves;
        });
        // The panel signals on its tab index after each photo. Noting the number of photos at each
        // signal shows that they arrive one at a time, and not all three at the end.
        Subscription growing = shown->panel().tabIndex.stream().listen([&grown, &shown](const int&) {
            grown << int(shown->copy().imgs.size());
        });
        _picker->answer = {picture("one.jpg", Qt::red), picture("two.jpg", Qt::green), picture("three.jpg", Qt::blue)};
        shown->tab<AppointmentGalleryFooter>()->uploadButton()->click();
        QTRY_VERIFY(!shown->panel().busy() && shown->copy().imgs.size() == 3);
        QVERIFY(test::runQueued());
        // The picker was asked once, for the full 50, as the appointment held no photo yet.
        QCOMPARE(_picker->limits, QList<int>{50});
        QCOMPARE(saves, 3);
        // Just the first three signals are compared, so further ones after the uploads do no harm.
        QCOMPARE(grown.mid(0, 3), (QList<int>{1, 2, 3}));
        const Appointment* saved = appointments().find("g2");
        QCOMPARE(saved->imgs, shown->copy().imgs);
        QCOMPARE(saved->price, 90.0);
        shown->screen->checkForChanges();
        QVERIFY(!shown->panel().modified());
        auto* gallery = shown->tab<AppointmentGallery>();
        QVERIFY(gallery->grid());
        QCOMPARE(gallery->grid()->tiles().size(), 3);
        // Each stored name must have both its files: the copied picture in the appointment's
        // folder and the thumbnail in the shared one.
        for (const QString& name : saved->imgs) {
            QVERIFY(QFile::exists(photoFolder("g2") + "/" + name));
            QVERIFY(QFile::exists(thumbnailOf(name)));
        }
    }

    void theUploadAsksForWhatIsLeft_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<QList<int>>("asked");
        // At most 50 photos are held: with 48 the picker is asked for 50 - 48 = 2, and with 50 it
        // is not opened, so no request is recorded.
        QTest::newRow("48 photos") << 48 << QList<int>{2};
        QTest::newRow("50 photos") << 50 << QList<int>();
    }
    void theUploadAsksForWhatIsLeft() {
        QFETCH(int, held);
        QFETCH(QList<int>, asked);
        Appointment a = visit("g3", ahead(2));
        // Names without files are enough here, since only their number counts.
        for (int i = 0; i < held; ++i) a.imgs << QString("held%1.jpg").arg(i);
        auto shown = galleryOf(a);
        QVERIFY(shown);
        shown->tab<AppointmentGalleryFooter>()->uploadButton()->click();
        QVERIFY(test::runQueued());
        QCOMPARE(_picker->limits, asked);
    }

    // A file that cannot be copied is logged and skipped; nothing of it
    // stays in the folder, and the others are stored.
    void aPhotoThatCannotBeCopied() {
        auto shown = galleryOf(visit("g4", ahead(2)));
        QVERIFY(shown);
        test::LogCapture log;
        // The missing file comes first, so the second is stored only if the upload goes on after a
        // failure.
        _picker->answer = {paths::documentsDir() + "/missing.jpg", picture("kept.jpg")};
        shown->tab<AppointmentGalleryFooter>()->uploadButton()->click();
        QTRY_VERIFY(!shown->panel().busy() && shown->copy().imgs.size() == 1);
        QVERIFY(test::runQueued());
        bool reported = false;
        for (const QString& line : log.plainMessages()) reported = reported || line.contains("Error saving image");
        QVERIFY(reported);
        // Compares the whole folder with the copy's list, which rules out a partly copied file
        // left beside the good one.
        QCOMPARE(QDir(photoFolder("g4")).entryList(QDir::Files), shown->copy().imgs);
        QCOMPARE(appointments().find("g4")->imgs, shown->copy().imgs);
        for (const QString& name : QDir(paths::documentsDir() + "/kalvo_files/thumbnails").entryList(QDir::Files))
            QVERIFY2(!name.contains("missing"), qPrintable(name));
    }

    // An upload or a camera photo whose save the store refuses: the
    // store's sentence is shown, the copy and the stored record hold no new
    // photo, the grid shows none, and no copied file or thumbnail stays.
    void aRefusedUploadAddsNothing_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("picked");
        QTest::addColumn<QString>("message");
        const QString past = "Appointment time must be in the future unless it is marked as done.";
        const QString duty = "Selected date is outside the duty days of the assigned doctor(s).";
        QTest::newRow("in the past, one photo") << "past" << "upload" << 1 << past;
        QTest::newRow("in the past, three photos") << "past" << "upload" << 3 << past;
        QTest::newRow("off duty, two photos") << "duty" << "upload" << 2 << duty;
        QTest::newRow("in the past, the camera") << "past" << "camera" << 1 << past;
        QTest::newRow("off duty, the camera") << "duty" << "camera" << 1 << duty;
    }
    // The photo is acceptable in itself; what the store refuses is another edit in the same copy.
    // The save fails as a whole, and the files that were copied for it have to go again.
    void aRefusedUploadAddsNothing() {
        QFETCH(QString, rule);
        QFETCH(QString, source);
        QFETCH(int, picked);
        QFETCH(QString, message);
        _picker->camera = source == "camera";
        Appointment a = visit("g7", ahead(2));
        // Only a name, with no file behind it. It must survive in the copy and in the store, while
        // the photo folder is still expected to be empty at the end.
        a.imgs = {"earlier.jpg"};
        auto shown = galleryOf(a);
        QVERIFY(shown);
        // The edit the store refuses rides on the photo's save.
        if (rule == "past") shown->copy().date = clock::now().addDays(-2);
        if (rule == "duty") {
            // The appointment falls on a Tuesday and the new doctor works on Mondays only. The
            // copy is changed after the panel has opened, because the store would not have
            // accepted such a record in the first place.
            QVERIFY(stored(doctors().set(doctor("d2", "Dr Monday", {"monday"}))));
            shown->copy().operatorsIDs = {"d2"};
        }
        QStringList files;
        for (int i = 0; i < picked; ++i) files << picture(QString("refused%1.jpg").arg(i), QColor(40 * i, 90, 200));
        const QString thumbnails = paths::documentsDir() + "/kalvo_files/thumbnails";
        // Taken as a baseline, since the thumbnail folder is shared and may hold files of earlier
        // cases.
        const QStringList thumbnailsBefore = QDir(thumbnails).entryList(QDir::Files);
        auto* footer = shown->tab<AppointmentGalleryFooter>();
        if (source == "camera") {
            _picker->cameraAnswer = files;
            QVERIFY(footer->cameraButton());
            footer->cameraButton()->click();
        } else {
            _picker->answer = files;
            footer->uploadButton()->click();
        }
        QTRY_VERIFY(!errorDialogTexts(shown->screen.get()).isEmpty());
        QTRY_VERIFY(!shown->panel().busy());
        QVERIFY(test::runQueued());
        QVERIFY2(errorDialogTexts(shown->screen.get()).contains(message),
                 qPrintable(errorDialogTexts(shown->screen.get()).join(" | ")));
        QCOMPARE(shown->copy().imgs, QStringList{"earlier.jpg"});
        QCOMPARE(appointments().find("g7")->imgs, QStringList{"earlier.jpg"});
        // Polled for rather than read once, because the copied files may be removed only after the
        // dialog has appeared.
        QTRY_COMPARE(QDir(photoFolder("g7")).entryList(QDir::Files), QStringList());
        QTRY_COMPARE(QDir(thumbnails).entryList(QDir::Files), thumbnailsBefore);
        auto* gallery = shown->tab<AppointmentGallery>();
        QVERIFY(gallery->grid());
        // The one tile left is for the earlier photo; a refused one must not linger in the grid.
        QCOMPARE(gallery->grid()->tiles().size(), 1);
    }

    // Deleting a photo: the record without it is saved first and the file
    // and its thumbnail go only then; a refused save removes nothing and
    // says why.
    void deletingAPhoto_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("the save accepted") << false;
        QTest::newRow("the save refused") << true;
    }
    // Uploads a real photo first, so that a file and a thumbnail exist to be deleted, and then
    // presses the delete button on its tile.
    void deletingAPhoto() {
        QFETCH(bool, refused);
        auto shown = galleryOf(visit("g5", ahead(2)));
        QVERIFY(shown);
        _picker->answer = {picture("only.jpg")};
        shown->tab<AppointmentGalleryFooter>()->uploadButton()->click();
        QTRY_VERIFY(!shown->panel().busy() && shown->copy().imgs.size() == 1);
        const QString name = shown->copy().imgs.first();
        const QString file = photoFolder("g5") + "/" + name;
        // The upload must be complete on disk before the deletion starts, otherwise a missing file
        // would prove nothing.
        QTRY_VERIFY(QFile::exists(file) && QFile::exists(thumbnailOf(name)));
        // Refused: a date in the past for an appointment not done.
        if (refused) shown->copy().date = clock::now().addDays(-2);
        QList<bool> fileWhenStored;
        // Looks at the disk at the very moment the store announces the change. A true means that
        // the record was saved while the file was still there, which is the order to keep: were
        // the file removed first, a refused save would leave a record naming a photo that no
        // longer exists.
        Subscription watching = appointments().observableDict.stream().listen([&](const DictEvents& events) {
            for (const auto& event : events)
                if (event.id == "g5") fileWhenStored << QFile::exists(file);
        });
        auto* gallery = shown->tab<AppointmentGallery>();
        QCOMPARE(gallery->grid()->tiles().size(), 1);
        QVERIFY(gallery->grid()->tiles().first()->deleteButton());
        gallery->grid()->tiles().first()->deleteButton()->click();
        QTRY_VERIFY(!shown->panel().busy());
        QVERIFY(test::runQueued());
        // Fetched again, because the gallery may have been built anew once the photo list changed.
        gallery = shown->tab<AppointmentGallery>();
        if (refused) {
            QVERIFY(QFile::exists(file));
            QVERIFY(QFile::exists(thumbnailOf(name)));
            QCOMPARE(shown->copy().imgs, QStringList{name});
            QCOMPARE(appointments().find("g5")->imgs, QStringList{name});
            // The store announced nothing for this record, so the refused change did not reach it
            // even for a moment.
            QVERIFY(fileWhenStored.isEmpty());
            QTRY_VERIFY(!errorDialogTexts(shown->screen.get()).isEmpty());
            QVERIFY(errorDialogTexts(shown->screen.get())
                        .contains("Appointment time must be in the future unless it is marked as done."));
            QVERIFY(gallery->grid());
            return;
        }
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(thumbnailOf(name)));
        QVERIFY(shown->copy().imgs.isEmpty());
        QVERIFY(appointments().find("g5")->imgs.isEmpty());
        // Exactly one change, and with the file still present; it was gone only afterwards, as
        // checked above.
        QCOMPARE(fileWhenStored, QList<bool>{true});
        QVERIFY(gallery->emptyBar());
        shown->screen->checkForChanges();
        QVERIFY(!shown->panel().modified());
    }

    // While a photo change runs the grid offers no delete.
    void theGridIsReadOnlyWhileBusy() {
        Appointment a = visit("g6", ahead(2));
        a.imgs = {"a.jpg", "b.jpg"};
        auto shown = galleryOf(a);
        QVERIFY(shown);
        auto* gallery = shown->tab<AppointmentGallery>();
        QVERIFY(gallery->grid()->tiles().first()->deleteButton());
        // Sets the flag by hand instead of starting an upload, which holds the busy state still
        // for as long as the checks need it.
        shown->panel().busy.set(true);
        QVERIFY(test::runQueued());
        QVERIFY(gallery->grid());
        QVERIFY(gallery->grid()->parameters().readOnly);
        shown->panel().busy.set(false);
        QVERIFY(test::runQueued());
        // The delete buttons must come back when the work is done, without the panel being opened
        // again.
        QVERIFY(!gallery->grid()->parameters().readOnly);
    }
};

KALVO_UI_TEST_MAIN(TestAppointmentPanel)
#include "test_appointment_panel.moc"
