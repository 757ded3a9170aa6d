// The patient and doctor pickers over the stores: chips from ids (an unknown
// id gives an empty label), what they report, and suggestions that follow
// the doctors store.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "core/settings/show_archived.h"
#include "features/doctors/operators_picker.h"
#include "features/patients/patient_picker.h"
#include "support/store_fixture.h"
#include "support/fake_record_openers.h"
#include "support/installed_seam.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// Keeps the order of the chips or suggestions, and an item without a name stays in the list as an
// empty string, so the comparisons below cover order and count too.
QStringList labelsOf(const TagInputItems& items) {
    QStringList out;
    for (const auto& i : items) out << i.label;
    return out;
}

}  // namespace

class TestRecordPickers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    // Must stay above _installedOpeners: members are built in the order they are declared, and the
    // next one is given this pointer.
    std::shared_ptr<test::FakeRecordOpeners> _openers = std::make_shared<test::FakeRecordOpeners>();
    test::InstalledSeam<RecordOpeners> _installedOpeners{recordOpenersSeam(), _openers};
private slots:
    void initTestCase() {
        // The temporary home comes first, so that the stores start in it and not in the user's own
        // folders.
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::StoreSet::startProgramStores());
    }
    void cleanupTestCase() { _home.reset(); }
    void init() {
        // The stores are shared by all tests of this program, so they are emptied and filled again
        // each time; one test archives doctors, which must not reach the next.
        test::StoreSet::clearProgramStores();
        for (auto [id, name] : {std::pair{"p1", "Sara"}, std::pair{"p2", "Yacine"}}) {
            Patient p;
            p.id = id;
            p.setTitle(name);
            patients().observableDict.set(p);
        }
        for (auto [id, name] : {std::pair{"d1", "Dr Amel"}, std::pair{"d2", "Dr Karim"}}) {
            Doctor d;
            d.id = id;
            d.setTitle(name);
            doctors().observableDict.set(d);
        }
        // Lets queued change notices run now, so they do not arrive in the middle of a test, after
        // its picker is built.
        QVERIFY(test::runQueued());
    }
    // Assigns to the object, not to the pointer, because the installed seam was given this same
    // object. This also drops handlers that refer to a finished test's local variables.
    void cleanup() { *_openers = {}; }

    void patientPickerShowsAndReportsOnePatient() {
        QList<std::optional<QString>> reports;
        PatientPicker picker(QString("p2"), [&](const std::optional<QString>& id) { reports << id; });
        QCOMPARE(picker.objectName(), QString("fieldAppointmentPatient"));
        TagInputWidget* input = picker.input();
        QCOMPARE(labelsOf(input->tags()), QStringList{"Yacine"});
        // One patient is the limit: while a chip is there the typing box is hidden, and removing
        // the chip brings it back.
        QVERIFY(!input->isFieldShown());
        input->removeTag(input->tags()[0]);
        // Exactly one report, an empty optional for the removal. Building the picker with p2 must
        // not have reported anything.
        QCOMPARE(reports, (QList<std::optional<QString>>{std::nullopt}));
        QVERIFY(input->isFieldShown());
        // Yacine is offered again once the chip is gone, since only patients already chosen are
        // held back.
        QCOMPARE(labelsOf(input->offeredSuggestions()), (QStringList{"Sara", "Yacine"}));
        input->onSuggestionSelected(input->offeredSuggestions()[0]);
        QCOMPARE(reports.last(), std::optional<QString>("p1"));
        QCOMPARE(input->field()->placeholderText(), QString("Select patient"));
    }

    // A patient deleted since, or an empty id: no chip, and the box is
    // there to choose a patient in.
    void anUnknownPatientIdLeavesTheBoxToChooseIn_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("a deleted patient") << "gone";
        QTest::newRow("an empty id") << "";
    }
    void anUnknownPatientIdLeavesTheBoxToChooseIn() {
        QFETCH(QString, id);
        QList<std::optional<QString>> reports;
        PatientPicker picker(id, [&](const std::optional<QString>& chosen) { reports << chosen; });
        TagInputWidget* input = picker.input();
        QVERIFY(input->tags().isEmpty());
        QVERIFY(input->isFieldShown());
        // Showing an id that cannot be found is not a change. A report here would alter the
        // appointment merely because it was opened.
        QVERIFY(reports.isEmpty());
        QCOMPARE(labelsOf(input->offeredSuggestions()), (QStringList{"Sara", "Yacine"}));
        input->onSuggestionSelected(input->offeredSuggestions()[1]);
        QCOMPARE(reports, (QList<std::optional<QString>>{std::optional<QString>("p2")}));
        QCOMPARE(labelsOf(input->tags()), QStringList{"Yacine"});
    }

    void noPatientIdGivesNoChip() {
        PatientPicker picker(std::nullopt, {});
        QVERIFY(picker.input()->tags().isEmpty());
    }

    void operatorsPickerReportsIdsInChipOrder() {
        QList<QStringList> reports;
        OperatorsPicker picker({"d2", "nobody"}, [&](const QStringList& ids) { reports << ids; });
        QCOMPARE(picker.objectName(), QString("fieldOperators"));
        TagInputWidget* input = picker.input();
        // Unlike the patient picker, this one keeps a chip for an id it does not know, with an
        // empty label. The id so stays in the reported list and is not lost when another doctor is
        // added.
        QCOMPARE(labelsOf(input->tags()), (QStringList{"Dr Karim", ""}));
        QCOMPARE(labelsOf(input->offeredSuggestions()), QStringList{"Dr Amel"});
        input->onSuggestionSelected(input->offeredSuggestions()[0]);
        // A new choice goes to the end, after the ids that were there before, the unknown one
        // included.
        QCOMPARE(reports.last(), (QStringList{"d2", "nobody", "d1"}));
        // The item passed has an empty label while the chip reads "Dr Karim", so this holds only
        // if removal goes by id.
        input->removeTag({"d2", ""});
        QCOMPARE(reports.last(), (QStringList{"nobody", "d1"}));
    }

    void anArchivedDoctorKeepsItsChipButIsNoLongerOffered() {
        OperatorsPicker picker({"d1"}, {});
        TagInputWidget* input = picker.input();
        // With d1 already chosen, d2 is the only doctor left to offer, so archiving it should
        // empty the suggestions.
        doctors().archive("d2");
        QVERIFY(test::runQueued());
        // The new suggestions reach the list at the next typing.
        input->onTextChanged(QString());
        QVERIFY(input->offeredSuggestions().isEmpty());
        // Archiving a doctor who is already chosen must not touch the chip, or old records would
        // lose their operator.
        doctors().archive("d1");
        QVERIFY(test::runQueued());
        QCOMPARE(labelsOf(input->tags()), QStringList{"Dr Amel"});
    }

    void tappingAChipOpensItsRecord() {
        QStringList opened;
        // The handlers write down which record they are given, or "new" when they get none, so the
        // list shows both the kind and the order of the calls.
        _openers->patient = [&](const std::optional<Patient>& p) { opened << "patient:" + (p ? p->id : "new"); };
        _openers->doctor = [&](const std::optional<Doctor>& d) { opened << "doctor:" + (d ? d->id : "new"); };
        OperatorsPicker doctorsPicker({"d1", "nobody"}, {});
        PatientPicker patientPicker(QString("p1"), {});
        // The pickers are shown so that their chips are visible and laid out before the simulated
        // clicks.
        doctorsPicker.show();
        patientPicker.show();
        for (TagChip* chip : doctorsPicker.input()->chips()) QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseClick(patientPicker.input()->chips()[0], Qt::LeftButton, {}, QPoint(3, 3));
        // The chip of the unknown id still answers a click, but with no doctor to open, hence
        // "doctor:new".
        QCOMPARE(opened, (QStringList{"doctor:d1", "doctor:new", "patient:p1"}));
    }
};

KALVO_UI_TEST_MAIN(TestRecordPickers)
#include "test_record_pickers.moc"
