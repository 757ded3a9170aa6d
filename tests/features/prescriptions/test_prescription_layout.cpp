// The prescription layout without widgets: how the editor and printing read
// a stored layout (and where they differ), the exact text the editor saves,
// the editor's edits with their limits and when each is saved, and what
// each block of an appointment's printed prescription says and where.
#include "core/settings/local_settings.h"
#include "features/prescriptions/prescription_content.h"
#include "features/prescriptions/prescription_layout.h"
#include "features/prescriptions/prescription_layout_editing.h"
#include "support/fake_clock.h"
#include "support/fake_record_context.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
namespace layout = prescription_layout;

namespace {

// A function: the library's constant may not be made yet when this file's are.
QString defaults() { return LocalSettings::kDefaultPrescriptionLayoutV2; }

// Reduces a list to its type names, keeping order and duplicates, so one comparison checks count
// and order together. A block without a type adds an empty string.
QStringList typesOf(const PrescriptionBlocks& blocks) {
    QStringList types;
    for (const auto& b : blocks) types << b.type();
    return types;
}

// The order matters as much as the names: tests pick default blocks by index, so 0 is the patient,
// 2 the date and 4 the signature, and a block appended to the defaults gets index 5.
const QStringList kDefaultTypes{"patient", "doctor", "date", "prescriptions", "signature"};

}  // namespace

// The tests share one temporary home and one settings object. They prepare a stored text, run the
// reading, editing or printing code on it, and compare the blocks or the exact saved text.
// Expected values are in three units: layouts hold millimetres, drags are given in pixels at 2 per
// millimetre, and printed boxes are in points at 72 per 25.4 mm.
class TestPrescriptionLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TemporaryHome> _home;

    // Each PrescriptionLayoutEditing here is given this same object, so what an edit saves can be
    // read back from it straight away.
    static LocalSettings& settings() { return localSettings(); }
    // Stores `text` as the layout, as another program version might have.
    static void store(const QString& text) {
        // The field is assigned before notifyAndPersist, which must find the new text in place.
        settings().prescriptionLayoutV2 = text;
        settings().notifyAndPersist();
    }

private slots:
    void initTestCase() {
        // The home is made before the first use of the settings here, and the wait for ready()
        // keeps a load still under way from mixing with what init stores.
        _home = std::make_unique<test::TemporaryHome>();
        QVERIFY(test::waitSettled(settings().ready()));
    }
    // Waits for the writes the tests started while _home still exists, since that member goes only
    // with the test object.
    void cleanupTestCase() { QVERIFY(test::waitSettled(settings().writesDone())); }
    void init() {
        // Qt Test calls init before each data row as well as each plain test. Several tests
        // compare against defaults() without storing anything first, so they depend on this.
        store(defaults());
        settings().setPrescriptionBackgroundImage(QString());
    }

    // The editor takes a list whole or not at all. The third column tells a real layout apart from
    // one that had to be replaced by the defaults.
    void theEditorReadsAListOfObjectsOrTheDefaults_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("not JSON") << "[{\"type\":" << kDefaultTypes << true;
        QTest::newRow("empty text") << "" << kDefaultTypes << true;
        // An empty list is a valid layout without blocks, so it does not fall back, while the
        // empty text above is no JSON and does.
        QTest::newRow("an empty list") << "[]" << QStringList() << false;
        // One wrong element spoils the whole list: the good date block is not rescued, and the
        // five defaults come back instead of one block.
        QTest::newRow("a list holding a non-object") << R"([{"type":"date"},3])" << kDefaultTypes << true;
        QTest::newRow("an object") << R"({"type":"date"})" << kDefaultTypes << true;
        // Nothing is filtered for the editor: a disabled block, an unknown type and an object
        // without a type all stay, in their places.
        QTest::newRow("a list of objects, kept as it is")
            << R"([{"type":"signature","enabled":false},{"type":"odd"},{}])" << QStringList{"signature", "odd", ""}
            << false;
    }
    void theEditorReadsAListOfObjectsOrTheDefaults() {
        QFETCH(QString, stored);
        QFETCH(QStringList, types);
        QFETCH(bool, fallsBack);
        QCOMPARE(typesOf(layout::forEditor(stored)), types);
        // Checked on the same text as forEditor, because the two answers must agree on when the
        // defaults stand in.
        QCOMPARE(layout::editorFallsBack(stored), fallsBack);
    }

    // Printing takes the enabled blocks of a list, the defaults for text that
    // is no JSON or a list with a non-object, and nothing for another value.
    void printingReadsTheEnabledBlocks_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("not JSON") << "nonsense" << kDefaultTypes;
        QTest::newRow("a list holding a non-object") << R"([{"type":"date","enabled":true},"x"])" << kDefaultTypes;
        // Here printing and the editor differ: the editor shows the defaults for a lone object,
        // while printing gets no blocks, even though this one is enabled.
        QTest::newRow("an object") << R"({"type":"date","enabled":true})" << QStringList();
        QTest::newRow("a number") << "12" << QStringList();
        QTest::newRow("an empty list") << "[]" << QStringList();
        // Only the boolean true counts as enabled. The doctor has no such key and the patient has
        // the number 1, so two of the five blocks remain.
        QTest::newRow("only the enabled ones, in order")
            << R"([{"type":"signature","enabled":true},{"type":"date","enabled":false},)"
               R"({"type":"doctor"},{"type":"patient","enabled":1},{"type":"date","enabled":true}])"
            << QStringList{"signature", "date"};
        // A valid list with nothing enabled prints nothing; it does not bring the defaults back.
        QTest::newRow("a disabled block alone") << R"([{"type":"date","enabled":false}])" << QStringList();
    }
    void printingReadsTheEnabledBlocks() {
        QFETCH(QString, stored);
        QFETCH(QStringList, types);
        QCOMPARE(typesOf(layout::forPrinting(stored)), types);
    }

    // Keys in the fixed order, whole numbers with their fraction part.
    void theSavedTextIsExact_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        // The defaults must survive reading and saving character for character, since other tests
        // undo an edit and then compare the saved text with defaults().
        QTest::newRow("the defaults") << defaults() << defaults();
        // The stored keys run in reverse, and each whole number gains a fraction, so 110 is saved
        // as 110.0.
        QTest::newRow("keys put in order, numbers given a fraction")
            << R"([{"text":"Hi","width":110,"fontSize":11,"y":150,"x":20,"enabled":true,"type":"customText"}])"
            << R"([{"type":"customText","enabled":true,"x":20.0,"y":150.0,"fontSize":11.0,"width":110.0,"text":"Hi"}])";
        // Unknown keys are kept, and their numbers get a fraction too: 7 becomes 7.0. Missing
        // known keys such as y are not filled in.
        QTest::newRow("other keys kept after the known ones")
            << R"([{"note":"n","type":"date","x":12.5,"extra":7}])"
            << R"([{"type":"date","x":12.5,"note":"n","extra":7.0}])";
        // The editor carries such a value through unchanged, but printing an enabled block with a
        // text for x throws.
        QTest::newRow("a text where a number belongs kept as it is")
            << R"([{"type":"date","x":"left"}])" << R"([{"type":"date","x":"left"}])";
        QTest::newRow("an empty list") << "[]" << "[]";
    }
    void theSavedTextIsExact() {
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        QCOMPARE(layout::encode(layout::forEditor(stored)), saved);
    }

    void aNewCustomTextBlock() {
        // The start position of 20 and 150 mm is 40 and 300 pixels on the editor's sheet.
        QCOMPARE(layout::encode({layout::newCustomText()}),
                 QString(R"([{"type":"customText","enabled":true,"x":20.0,"y":150.0,"fontSize":11.0,)"
                         R"("width":110.0,"text":"Custom Text"}])"));
    }

    // What is stored stays until the first change, and every change saves
    // the whole list.
    void aFallbackIsSavedOnlyAtTheFirstChange() {
        store("not json");
        PrescriptionLayoutEditing editing(settings());
        QCOMPARE(typesOf(editing.blocks()), kDefaultTypes);
        QCOMPARE(settings().prescriptionLayoutV2, QString("not json"));
        editing.select(2);
        // setX acts on the selected block, here the date, and saves at once. The text that was no
        // JSON is then replaced by all five default blocks, with this one value changed.
        editing.setX(30);
        // The type is part of the searched text because other default blocks also have x 20.0, and
        // replace changes every match.
        QCOMPARE(settings().prescriptionLayoutV2,
                 QString(defaults()).replace(R"("type":"date","enabled":true,"x":20.0)",
                                            R"("type":"date","enabled":true,"x":30.0)"));
    }

    // Dragging stops short of the sheet's edges: 0 to 246 pixels across and
    // 0 to 400 down; the boxes take the sheet's own 148 and 210 mm.
    void dragsAndBoxesStopAtTheirLimits_data() {
        // The delta is in pixels and the results in millimetres. The small move goes from 40, 80
        // to 50, 60 pixels, which is 25 and 30 mm.
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The patient block starts at 40, 80 pixels.
        QTest::newRow("a small move") << QPointF(10, -20) << 25.0 << 30.0;
        QTest::newRow("past the left and the top") << QPointF(-500, -500) << 0.0 << 0.0;
        // The stops are 246 and 400 pixels, and half of each gives 123 and 200 mm.
        QTest::newRow("past the right and the bottom") << QPointF(1000, 1000) << 123.0 << 200.0;
        // 40 + 206 = 246 and 80 + 320 = 400, so this lands exactly on the limits without being
        // cut.
        QTest::newRow("to the last pixel") << QPointF(206, 320) << 123.0 << 200.0;
        // 245 and 399 pixels give 122.5 and 199.5 mm: positions keep half millimetres and are not
        // rounded to whole ones.
        QTest::newRow("one short of it") << QPointF(205, 319) << 122.5 << 199.5;
    }
    void dragsAndBoxesStopAtTheirLimits() {
        QFETCH(QPointF, delta);
        QFETCH(double, x);
        QFETCH(double, y);
        PrescriptionLayoutEditing editing(settings());
        // dragBy names its block by index, so it needs no selection, and the check below shows
        // that it makes none.
        editing.dragBy(0, delta);
        QCOMPARE(*editing.blocks()[0].number("x"), x);
        QCOMPARE(*editing.blocks()[0].number("y"), y);
        QCOMPARE(editing.selection(), std::optional<int>());
        // Not saved until the drag ends.
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        editing.endDrag();
        // Reads the saved text back and compares whole blocks, so a value lost or changed in
        // saving would show, not only x and y.
        QCOMPARE(layout::forEditor(settings().prescriptionLayoutV2), editing.blocks());
    }
    void typedPositionsAreLimitedToTheSheet_data() {
        QTest::addColumn<double>("typedX");
        QTest::addColumn<double>("typedY");
        QTest::addColumn<QString>("saved");
        QTest::newRow("inside") << 33.5 << 44.0 << R"("x":33.5,"y":44.0)";
        // Each axis has its own limit. A drag would have stopped earlier, at 123 and 200 mm.
        QTest::newRow("300 across, 300 down") << 300.0 << 300.0 << R"("x":148.0,"y":210.0)";
        QTest::newRow("below zero") << -5.0 << -1.0 << R"("x":0.0,"y":0.0)";
    }
    void typedPositionsAreLimitedToTheSheet() {
        QFETCH(double, typedX);
        QFETCH(double, typedY);
        QFETCH(QString, saved);
        PrescriptionLayoutEditing editing(settings());
        editing.select(0);
        editing.setX(typedX);
        editing.setY(typedY);
        // The patient is the first block and the key order is fixed, so the start of the saved
        // text shows both values at once.
        QVERIFY2(settings().prescriptionLayoutV2.startsWith(R"([{"type":"patient","enabled":true,)" + saved),
                 qPrintable(settings().prescriptionLayoutV2));
    }

    void theFontSizeIsSavedWhenTheSliderIsReleased() {
        PrescriptionLayoutEditing editing(settings());
        editing.select(1);
        // Unlike setX, this changes only the blocks in memory; the stored text stays as it was
        // until commitFontSize.
        editing.setFontSize(18);
        QCOMPARE(*editing.selectedBlock()->number("fontSize"), 18.0);
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        editing.commitFontSize();
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"doctor","enabled":true,"x":20.0,"y":60.0,"fontSize":18.0)"));
    }

    // A switched-off block stays selected and can be switched on again.
    void switchingABlockOffAndOn() {
        PrescriptionLayoutEditing editing(settings());
        editing.select(3);
        // Switching off changes only the flag and saves at once. The block keeps its index and
        // position, which is why switching it on again gives the default text exactly.
        editing.setEnabled(false);
        QVERIFY(!editing.blocks()[3].isEnabled());
        QVERIFY(settings().prescriptionLayoutV2.contains(R"("type":"prescriptions","enabled":false)"));
        QVERIFY(editing.selectedBlock());
        editing.setEnabled(true);
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
    }

    void customTextIsAddedEditedAndDeleted() {
        PrescriptionLayoutEditing editing(settings());
        editing.select(0);
        editing.addCustomText();
        // Adding appends at the end and leaves the selection at 0, so the new block has to be
        // selected by its index, 5, before it can be edited.
        QCOMPARE(editing.selection(), std::optional<int>(0));
        QCOMPARE(typesOf(editing.blocks()), kDefaultTypes + QStringList{"customText"});
        editing.select(5);
        editing.setText(QString::fromUtf8("Clinic \u0639\u064A\u0627\u062F\u0629\nline 2"));
        // Stored as UTF-8, the line break escaped.
        QVERIFY(settings().prescriptionLayoutV2.endsWith(QString::fromUtf8("\"text\":\"Clinic \u0639\u064A\u0627\u062F\u0629\\nline 2\"}]")));
        // Deleting also clears the selection, so a later edit cannot land on another block that
        // took over the index.
        editing.deleteSelected();
        QCOMPARE(editing.selection(), std::optional<int>());
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
    }

    // A reset brings the defaults back and drops custom text; the selection
    // and the background stay, and a selection past the end shows nothing.
    void resetKeepsTheSelectionAndTheBackground() {
        // Six blocks are needed so that index 5 is valid now and one past the end of the five
        // defaults after the reset. The bare blocks will do, because the editor accepts objects
        // with missing keys.
        store(R"([{"type":"customText","enabled":true,"x":1,"y":2,"fontSize":11,"width":110,"text":"a"},)"
              R"({"type":"customText"},{"type":"customText"},{"type":"customText"},{"type":"customText"},)"
              R"({"type":"customText"}])");
        settings().setPrescriptionBackgroundImage("/pictures/letterhead.png");
        PrescriptionLayoutEditing editing(settings());
        QCOMPARE(editing.background(), QString("/pictures/letterhead.png"));
        editing.select(5);
        QVERIFY(editing.selectedBlock());
        editing.resetToDefault();
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        QCOMPARE(editing.selection(), std::optional<int>(5));
        // The selection is a plain index that the reset leaves alone, so selectedBlock() has to
        // check it against the current list and return nothing for 5 of 5.
        QVERIFY(!editing.selectedBlock());
        // Nothing to act on past the end.
        editing.setX(5);
        editing.deleteSelected();
        QCOMPARE(settings().prescriptionLayoutV2, defaults());
        QCOMPARE(settings().prescriptionBackgroundImage, QString("/pictures/letterhead.png"));
        editing.removeBackground();
        QCOMPARE(settings().prescriptionBackgroundImage, QString());
    }

    // The default layout for a patient born in 1990, printed in 2025, with
    // two doctors and two lines: every box 311.81 points wide at 56.69 from
    // the left.
    void theDefaultLayoutPrinted() {
        // The age depends on today's date. With the clock held in 2025 and a birth year of 1990 it
        // is 35 in whatever year the test runs.
        test::InstalledSeam<Clock> clock(clockSeam(),
                                         std::make_shared<test::FakeClock>(QDateTime(QDate(2025, 3, 4), QTime(9, 0))));
        test::FakeRecordContext records;
        Patient patient;
        patient.id = "p1";
        patient.setTitle(QString::fromUtf8("\u0633\u0627\u0631\u0629 Ali"));
        patient.birth = 1990;
        records.add(patient);
        // The doctors are added as d1, d2 but named in the appointment as d2, d1, so the printed
        // line shows whose order is followed.
        for (const char* id : {"d1", "d2"}) {
            Doctor d;
            d.id = id;
            d.setTitle(QString("Dr ") + id);
            records.add(d);
        }
        Appointment a;
        a.patientID = "p1";
        // An ID without a record is passed over and leaves no gap or stray comma: the line reads
        // "Dr d2, Dr d1".
        a.operatorsIDs = {"d2", "missing", "d1"};
        a.date = QDateTime(QDate(2025, 2, 7), QTime(10, 30));
        // The hyphen in the first line is printed as a space; a line without one is printed as it
        // is.
        a.prescriptions = {"Amoxicillin-500mg", "Rinse"};

        const auto blocks =
            prescription_content::blocksFor(layout::forPrinting(defaults()), PrescriptionFacts::of(a, "MM/dd/yyyy"));
        QCOMPARE(int(blocks.size()), 5);
        // Tops in millimetres, in block order. The patient's 40 mm becomes 40 * 72 / 25.4, about
        // 113.39 points.
        const double tops[] = {40, 60, 75, 100, 180};
        for (int i = 0; i < 5; ++i) {
            // Compared in hundredths of a point: 20 mm is 56.69 points, hence 5669, and the width
            // of 110 mm is 311.81, hence 31181.
            QCOMPARE(qRound(blocks[i].cornerPt.x() * 100), 5669);
            QCOMPARE(blocks[i].cornerPt.y(), tops[i] * 72 / 25.4);
            QCOMPARE(qRound(blocks[i].widthPt * 100), 31181);
        }
        QCOMPARE(blocks[0].text, QString::fromUtf8("Patient: \u0633\u0627\u0631\u0629 Ali  |  Age: 35"));
        QCOMPARE(blocks[1].text, QString("Doctor: Dr d2, Dr d1"));
        QCOMPARE(blocks[2].text, QString("Date: 02/07/2025"));
        QCOMPARE(blocks[3].kind, PrintedBlock::Kind::prescriptions);
        QCOMPARE(blocks[3].rows, (QStringList{"Amoxicillin 500mg", "Rinse"}));
        QCOMPARE(blocks[3].fontSize, 12.0);
        QCOMPARE(blocks[4].kind, PrintedBlock::Kind::signature);
    }

    // Blocks with nothing to say are left out; the date and the signature
    // are always there.
    void blocksWithNothingToSay_data() {
        QTest::addColumn<QString>("patientID");
        QTest::addColumn<QStringList>("doctors");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("printed");
        // Lists the expected blocks in layout order. It names one custom text although the test
        // adds two, because the one with an empty text must not print.
        const QStringList all{"patient", "doctor", "date", "prescriptions", "signature", "customText"};
        QTest::newRow("everything") << "p1" << QStringList{"d1"} << QStringList{"x"} << all;
        QTest::newRow("no patient") << "" << QStringList{"d1"} << QStringList{"x"}
                                    << QStringList{"doctor", "date", "prescriptions", "signature", "customText"};
        QTest::newRow("an unknown patient") << "nobody" << QStringList{"d1"} << QStringList{"x"}
                                            << QStringList{"doctor", "date", "prescriptions", "signature", "customText"};
        QTest::newRow("no doctor found") << "p1" << QStringList{"gone"} << QStringList{"x"}
                                         << QStringList{"patient", "date", "prescriptions", "signature", "customText"};
        QTest::newRow("no prescription lines") << "p1" << QStringList{"d1"} << QStringList()
                                               << QStringList{"patient", "doctor", "date", "signature", "customText"};
        // Without any records the date, the signature and the custom text remain, as none of them
        // needs a patient, a doctor or a prescription line.
        QTest::newRow("nothing at all") << "" << QStringList() << QStringList()
                                        << QStringList{"date", "signature", "customText"};
    }
    void blocksWithNothingToSay() {
        QFETCH(QString, patientID);
        QFETCH(QStringList, doctors);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, printed);
        test::FakeRecordContext records;
        Patient p;
        p.id = "p1";
        p.setTitle("Sam");
        records.add(p);
        Doctor d;
        d.id = "d1";
        d.setTitle("Dr One");
        records.add(d);
        Appointment a;
        // For the rows without a patient the field is left untouched, not set to an empty string.
        if (!patientID.isEmpty()) a.patientID = patientID;
        a.operatorsIDs = doctors;
        a.prescriptions = lines;
        PrescriptionBlocks blocks = layout::defaults();
        blocks.push_back(layout::newCustomText());
        Json emptyText = layout::newCustomText().json();
        emptyText["text"] = "";
        // If this block were printed, it would add an empty name to kinds and the comparison would
        // fail.
        blocks.emplace_back(emptyText);
        // A type the printer does not know must be left out without an error. Its position and
        // font size are proper numbers, so they cannot be what stops it.
        blocks.emplace_back(Json{{"type", "clinic"}, {"x", 1}, {"y", 1}, {"fontSize", 9}});
        QStringList kinds;
        for (const PrintedBlock& b : prescription_content::blocksFor(blocks, PrescriptionFacts::of(a, "dd/MM/yyyy"))) {
            switch (b.kind) {
            case PrintedBlock::Kind::prescriptions: kinds << "prescriptions"; break;
            case PrintedBlock::Kind::signature: kinds << "signature"; break;
            // A line block is named by the text before its first colon, so "Patient: Sam" gives
            // "patient". The custom text has no colon and gives "custom text", which is renamed
            // below.
            case PrintedBlock::Kind::line: kinds << b.text.section(':', 0, 0).toLower(); break;
            }
        }
        // The custom text reads "Custom Text".
        kinds.replaceInStrings("custom text", "customText");
        QCOMPARE(kinds, printed);
    }

    // A block whose position or size is no number ends the whole print; a
    // missing width is 110 mm.
    void blocksThatCannotBePrinted_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fails");
        QTest::newRow("x is a text") << R"([{"type":"date","enabled":true,"x":"1","y":1,"fontSize":9}])" << true;
        QTest::newRow("y is missing") << R"([{"type":"date","enabled":true,"x":1,"fontSize":9}])" << true;
        QTest::newRow("no font size") << R"([{"type":"date","enabled":true,"x":1,"y":1}])" << true;
        // A width may be missing but not wrong: only its absence brings in the 110 mm.
        QTest::newRow("width is a text") << R"([{"type":"date","enabled":true,"x":1,"y":1,"fontSize":9,"width":"w"}])"
                                         << true;
        QTest::newRow("no width") << R"([{"type":"date","enabled":true,"x":1,"y":1,"fontSize":9}])" << false;
        // forPrinting drops the disabled block before its numbers are read, so neither the text in
        // x nor the missing y matters.
        QTest::newRow("a disabled bad block") << R"([{"type":"date","enabled":false,"x":"1"}])" << false;
    }
    void blocksThatCannotBePrinted() {
        QFETCH(QString, stored);
        QFETCH(bool, fails);
        // Stays outside the try: reading must accept these layouts, and the error may come only
        // from blocksFor.
        const PrescriptionBlocks blocks = layout::forPrinting(stored);
        try {
            // Empty facts are enough because every row uses a date block, which prints without a
            // patient or doctors.
            const auto printed = prescription_content::blocksFor(blocks, PrescriptionFacts());
            QVERIFY(!fails);
            // Checks the default width of about 311.81 points for the row without one; for the
            // disabled block the list is empty and the loop does nothing.
            for (const auto& b : printed) QCOMPARE(b.widthPt, 110 * 72 / 25.4);
        } catch (const PrescriptionLayoutError&) {
            QVERIFY(fails);
        }
    }
};

// This test needs no widgets, so it uses the core main and not the UI one. The class is declared
// in a .cpp file, so the .moc file has to be included after it for its slots to be found.
KALVO_CORE_TEST_MAIN(TestPrescriptionLayout)
#include "test_prescription_layout.moc"
