// The patient export: the exact lines for each set of ticked fields, ids
// that resolve to no patient, and what the dialog shows.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>

#include "common_widgets/info_bar.h"
#include "features/patients/export_patients_dialog.h"
#include "support/store_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

// `birth` is a year, from which the export works out the age, and `gender` is a number that the
// export writes as it is.
Patient patient(const QString& id, const QString& name, const QString& phone, int birth, int gender) {
    Patient p;
    p.id = id;
    p.setTitle(name);
    p.phone = phone;
    p.birth = birth;
    p.gender = gender;
    return p;
}

}  // namespace

// The stores start once and are emptied before each case. Records go straight into each store's
// `observableDict` instead of through a save, so there is no write to wait for, only the queue to
// run.
class TestExportPatients : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TemporaryHome> _home;
    // Birth years are set relative to this, so p1 is 40 and p2 is 7 in whatever year the tests
    // run.
    int _year = 0;

private slots:
    // The home comes first so that the stores start inside the temporary one.
    void initTestCase() {
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::StoreSet::startProgramStores());
        _year = clock::now().date().year();
    }
    void cleanupTestCase() { _home.reset(); }
    void init() {
        test::StoreSet::clearProgramStores();
        // The three patients differ where the format is delicate: p1 has every field, p2 has no
        // phone and p3 has a comma in the name.
        patients().observableDict.set(patient("p1", "Test One", "123", _year - 40, 0));
        patients().observableDict.set(patient("p2", "Test Two", "", _year - 7, 1));
        patients().observableDict.set(patient("p3", "Doe, Jane", "0555", _year - 30, 0));
        // Paid amounts count only for done appointments.
        Appointment done;
        done.id = "a1";
        done.patientID = "p1";
        done.price = 200;
        done.paid = 150;
        done.isDone = true;
        // A copy of a1 that differs in its id, its done state and the paid sum. If open visits
        // counted, the total for p1 would be 220.0 instead of 150.0.
        Appointment open = done;
        open.id = "a2";
        open.isDone = false;
        open.paid = 70;
        appointments().observableDict.set(done);
        appointments().observableDict.set(open);
        QVERIFY(test::runQueued());
    }

    void linesFollowTheTickedFields_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<bool>>("flags");  // name, phone, age, gender, total payments
        QTest::addColumn<QString>("text");
        // The same ticks the dialog starts with, name and phone.
        const QList<bool> defaults{true, true, false, false, false};
        QTest::newRow("one patient, defaults") << QStringList{"p1"} << defaults << "Test One,123";
        QTest::newRow("empty phone keeps its comma") << QStringList{"p2"} << defaults << "Test Two,";
        QTest::newRow("a comma in a name is written as it is")
            << QStringList{"p3"} << defaults << "Doe, Jane,0555";
        QTest::newRow("all fields")
            << QStringList{"p1"} << QList<bool>{true, true, true, true, true} << "Test One,123,40,0,150.0";
        QTest::newRow("name only") << QStringList{"p1", "p2"} << QList<bool>{true, false, false, false, false}
                                   << "Test One\nTest Two";
        // p2 comes first here: its empty phone makes an empty first line, and the break before
        // "123" remains.
        QTest::newRow("phone only") << QStringList{"p2", "p1"} << QList<bool>{false, true, false, false, false}
                                    << "\n123";
        QTest::newRow("age only") << QStringList{"p1", "p2"} << QList<bool>{false, false, true, false, false}
                                  << "40\n7";
        QTest::newRow("gender only") << QStringList{"p1", "p2"} << QList<bool>{false, false, false, true, false}
                                     << "0\n1";
        // Sums are written with one decimal, and a patient without appointments gets "0.0", not an
        // empty field.
        QTest::newRow("total payments only") << QStringList{"p1", "p2"}
                                             << QList<bool>{false, false, false, false, true} << "150.0\n0.0";
        // Each patient still takes a line when no field is ticked. Three empty lines joined by two
        // breaks give the expected text.
        QTest::newRow("no field, three patients") << QStringList{"p1", "p2", "p3"}
                                                  << QList<bool>{false, false, false, false, false} << "\n\n";
        QTest::newRow("unknown ids dropped, order kept")
            << QStringList{"p3", "nobody", "p1"} << defaults << "Doe, Jane,0555\nTest One,123";
    }
    void linesFollowTheTickedFields() {
        QFETCH(QStringList, ids);
        QFETCH(QList<bool>, flags);
        QFETCH(QString, text);
        ExportPatientsDialog dialog(ids, nullptr);
        const QList<QCheckBox*> boxes = dialog.checkBoxes();
        // Checked before the loop, which indexes five boxes; their order is that of the flags.
        QCOMPARE(boxes.size(), 5);
        // Every box is set, also to false, because two of them start ticked.
        for (int i = 0; i < 5; ++i) boxes[i]->setChecked(flags[i]);
        QCOMPARE(dialog.exportData(), text);
        // On screen a blank line stands between two patients.
        QString shown = text;
        // exportData() keeps single breaks while the box shows them doubled: "40\n7" is displayed
        // as "40\n\n7".
        shown.replace("\n", "\n\n");
        QCOMPARE(dialog.textBox()->toPlainText(), shown);
    }

    void startsWithNameAndPhoneTicked() {
        ExportPatientsDialog dialog({"p1"}, nullptr);
        QList<bool> ticked;
        for (QCheckBox* box : dialog.checkBoxes()) ticked << box->isChecked();
        QCOMPARE(ticked, (QList<bool>{true, true, false, false, false}));
        QCOMPARE(dialog.checkBoxes()[4]->text(), QString("Total payments"));
    }

    void editsInTheBoxAreDroppedAtTheNextChange() {
        ExportPatientsDialog dialog({"p1"}, nullptr);
        dialog.textBox()->setPlainText("typed over");
        // The age box starts unticked, so this is a real change and makes the dialog write its
        // text anew. Setting a box to the state it already has would emit no toggle.
        dialog.checkBoxes()[2]->setChecked(true);
        QCOMPARE(dialog.textBox()->toPlainText(), QString("Test One,123,40"));
    }

    void emptyTextShowsThePlaceholder() {
        ExportPatientsDialog dialog({"p1"}, nullptr);
        // One patient is used on purpose: with several, the breaks between their empty lines would
        // remain and the text would not be empty.
        for (QCheckBox* box : dialog.checkBoxes()) box->setChecked(false);
        QCOMPARE(dialog.textBox()->toPlainText(), QString());
        QCOMPARE(dialog.textBox()->placeholderText(), QString("no data"));
    }

    void nothingResolvedShowsOnlyTheWarning_data() {
        // An empty list and a list of unknown ids must lead to the same dialog.
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no ids") << QStringList{};
        QTest::newRow("no id resolves") << QStringList{"x", "y"};
    }
    void nothingResolvedShowsOnlyTheWarning() {
        QFETCH(QStringList, ids);
        ExportPatientsDialog dialog(ids, nullptr);
        auto* bar = dialog.findChild<InfoBar*>("exportNoPatients");
        QVERIFY(bar);
        QCOMPARE(bar->title(), QString("No patients selected"));
        // textBox() is null in this state, so callers have to test it before use. The searches
        // below confirm that the widgets were not created at all, rather than merely hidden.
        QVERIFY(!dialog.textBox());
        QVERIFY(dialog.findChildren<QCheckBox*>().isEmpty());
        QVERIFY(!dialog.findChild<QPlainTextEdit*>());
    }
};

KALVO_UI_TEST_MAIN(TestExportPatients)
#include "test_export_patients.moc"
