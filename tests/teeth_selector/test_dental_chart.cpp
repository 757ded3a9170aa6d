// The patient's dental chart: which dentitions show at first, picking a tooth
// and its note card, saving and closing, marks, and where the card sits.
#include <QCheckBox>
#include <QMap>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QPushButton>

#include "common_widgets/theme.h"
#include "services/localization/localization.h"
#include "support/ui_test_main.h"
#include "teeth_selector/dental_chart.h"
#include "teeth_selector/teeth_selector.h"
#include "teeth_selector/tooth_note_card.h"
#include "teeth_selector/tooth_note_pointer.h"
#include "teeth_selector/tooth_view.h"

using namespace kalvo;

namespace {

// The two fills the tests compare with fillOf(): this one is expected on a selected tooth and on
// one that has a note, even an empty one.
const QColor marked = QColor::fromRgba(0xFFD83B01);
// Expected on a tooth that is neither selected nor noted.
const QColor grey = QColor::fromRgba(0xFF9E9E9E);

// A patient kept in memory, so a test can set the age and notes beforehand and read afterwards
// what the chart wrote.
class FakePatient : public DentalChartPatient {
public:
    int years = 30;
    // Tooth number to note. A key with an empty string still counts as a noted tooth; only a
    // missing key means no note.
    QMap<QString, QString> teeth;

    int age() const override { return years; }
    QStringList notedTeeth() const override { return teeth.keys(); }
    // The contains() check is needed because QMap::value() gives an empty string for a missing key
    // too, which would make "no note" look like an empty note.
    std::optional<QString> toothNote(const QString& id) const override {
        if (!teeth.contains(id)) return std::nullopt;
        return teeth.value(id);
    }
    // Replaces an earlier note and keeps an empty one as an entry instead of removing the key.
    void setToothNote(const QString& id, const QString& note) override { teeth.insert(id, note); }
};

// One chart over its own patient. The patient is declared first, so it is destroyed last and
// outlives the chart built on it.
struct Shown {
    FakePatient patient;
    std::unique_ptr<DentalChart> chart;

    // Set the patient's age and notes before this call, since the chart chooses its first
    // dentitions from them. The other helpers reach through `chart`, which is null until then.
    void open(QSize size = {520, 720}) {
        chart = std::make_unique<DentalChart>(patient);
        chart->resize(size);
        chart->show();
    }
    // Ask for it anew after each pick: picking a tooth puts a new TeethSelector in place, so a
    // pointer kept from before goes stale.
    TeethSelector* selector() const { return chart->teethSelector(); }
    // Takes the centre of the tooth's rectangle in the selector's own coordinates and maps it to
    // widget pixels, so the click goes through the same mouse handling as a user's.
    void clickTooth(const QString& id) {
        TeethSelector* s = selector();
        QTest::mouseClick(s, Qt::LeftButton, {}, s->toWidget(s->teeth().tooth(id).rect.center()).toPoint());
    }
    ToothNoteCard* card() const { return chart->noteCard(); }
    QTextEdit* noteBox() const { return card()->noteBox(); }
    // Appends to the text already there: the cursor goes to the end first, so " badly" typed after
    // "Chipped" gives "Chipped badly".
    void type(const QString& text) {
        noteBox()->setFocus();
        noteBox()->moveCursor(QTextCursor::End);
        QTest::keyClicks(noteBox(), text);
    }
    // Finds the button by object name. When it is missing, QVERIFY records the failure and by
    // default returns from this helper only, so the calling test goes on.
    void press(const char* name) {
        auto* button = card()->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY(button);
        button->click();
    }
    QColor fillOf(const QString& id) const { return selector()->toothView(id)->targetLook().fill; }
};

}  // namespace

// Each test builds its own Shown, so patients and charts never carry over; the language is the
// state they share.
class TestDentalChart : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this after every test and every data row, failed ones included, so a language set
    // by cardSidesFollowTheJaw() does not reach the tests that compare English texts.
    void cleanup() { locale().setCurrentIndex(0); }
    void primaryTeethAtFirst_data();
    void primaryTeethAtFirst();
    void switchesShowAndHideDentitions();
    void pickingToothWithNoteOpensItsCard();
    void closeLeavesTheNoteAlone();
    void clickingSelectedToothAgainReloadsItsNote();
    void saveWritesIntoThePatientEvenWhenEmpty();
    void selectedToothIsMarkedWithoutNote();
    void hidingSelectedDentitionKeepsTheCard();
    void cardSidesFollowTheJaw_data();
    void cardSidesFollowTheJaw();
    void tooltipsNameTeethInTheirWords();
};

// Primary teeth are expected under the age of 14, or at a higher age once a primary tooth has an
// entry. So 13 gives true and 14 false without notes, while at 30 a note on 83 gives true and
// notes on 11 and 36 give false.
void TestDentalChart::primaryTeethAtFirst_data() {
    QTest::addColumn<int>("age");
    QTest::addColumn<QStringList>("noted");
    QTest::addColumn<bool>("primary");
    QTest::newRow("13, no notes") << 13 << QStringList() << true;
    QTest::newRow("13, permanent notes") << 13 << QStringList{"11"} << true;
    QTest::newRow("14, no notes") << 14 << QStringList() << false;
    QTest::newRow("30, permanent notes only") << 30 << QStringList{"11", "36"} << false;
    QTest::newRow("30, empty note on 55") << 30 << QStringList{"55"} << true;
    QTest::newRow("30, note on 83") << 30 << QStringList{"21", "83"} << true;
}

void TestDentalChart::primaryTeethAtFirst() {
    QFETCH(int, age);
    QFETCH(QStringList, noted);
    QFETCH(bool, primary);
    Shown shown;
    shown.patient.years = age;
    // Tooth 55 gets an empty note, which shows that the entry alone brings the primary teeth up,
    // whatever its text.
    for (const QString& id : noted) shown.patient.teeth.insert(id, id == "55" ? "" : "note");
    shown.open();
    QCOMPARE(shown.chart->showsPrimary(), primary);
    QCOMPARE(shown.chart->primarySwitch()->isChecked(), primary);
    // One upper and one lower primary tooth, so both jaws are checked.
    QCOMPARE(shown.selector()->isToothShown("55"), primary);
    QCOMPARE(shown.selector()->isToothShown("75"), primary);
    // Permanent teeth are expected in every row, at each age and with any notes.
    QVERIFY(shown.chart->showsPermanent());
    QVERIFY(shown.selector()->isToothShown("11"));
    QVERIFY(shown.card()->isHidden());
}

void TestDentalChart::switchesShowAndHideDentitions() {
    Shown shown;
    shown.open();
    QCOMPARE(shown.chart->permanentSwitch()->text(), QStringLiteral("Show Permanent"));
    QCOMPARE(shown.chart->primarySwitch()->text(), QStringLiteral("Show Primary"));
    // At the default age of 30 without notes the chart starts with permanent teeth only, so this
    // click turns the primary ones on and the next click turns the permanent ones off, each
    // without touching the other set.
    shown.chart->primarySwitch()->click();
    QVERIFY(shown.selector()->isToothShown("51"));
    shown.chart->permanentSwitch()->click();
    QVERIFY(!shown.selector()->isToothShown("11"));
    QVERIFY(shown.selector()->isToothShown("51"));
}

void TestDentalChart::pickingToothWithNoteOpensItsCard() {
    Shown shown;
    shown.patient.teeth = {{"36", "Root canal 2023"}};
    shown.open();
    // The click point comes from the selector's geometry, so the window has to be up before a
    // tooth is clicked.
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth("36");
    QCOMPARE(shown.chart->selectedTooth(), QStringLiteral("36"));
    QVERIFY(shown.card()->isVisible());
    QCOMPARE(shown.noteBox()->toPlainText(), QStringLiteral("Root canal 2023"));
    QCOMPARE(shown.noteBox()->placeholderText(), QStringLiteral("Write notes here..."));
    QCOMPARE(shown.card()->title(), QStringLiteral("Permanent Lower Left First Molar"));
    QCOMPARE(shown.card()->findChild<QPushButton*>("toothNoteSave")->text(), QStringLiteral("Save"));
    // The chart is new after the pick: nothing is selected inside it.
    QVERIFY(shown.selector()->teeth().selectedIds().isEmpty());
}

void TestDentalChart::closeLeavesTheNoteAlone() {
    Shown shown;
    shown.patient.teeth = {{"36", "Root canal"}};
    shown.open();
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth("36");
    // The box now differs from the stored note; closing must drop this text and also end the
    // selection.
    shown.type(" and more");
    shown.press("toothNoteClose");
    QVERIFY(shown.card()->isHidden());
    QVERIFY(shown.chart->selectedTooth().isEmpty());
    QCOMPARE(shown.patient.teeth.value("36"), QStringLiteral("Root canal"));
}

void TestDentalChart::clickingSelectedToothAgainReloadsItsNote() {
    Shown shown;
    shown.patient.teeth = {{"11", "Chipped"}};
    shown.open();
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth("11");
    shown.type(" badly");
    QCOMPARE(shown.noteBox()->toPlainText(), QStringLiteral("Chipped badly"));
    // The replaced selector stays a child of the chart until the event loop deletes it.
    // QTRY_VERIFY turns the loop until one is left, so the second click meets a settled chart.
    QTRY_VERIFY(shown.chart->findChildren<TeethSelector*>().size() == 1);  // the old chart is gone
    // A second click on the selected tooth does not unselect it: the card stays open, and the
    // unsaved "Chipped badly" gives way to the stored "Chipped".
    shown.clickTooth("11");
    QCOMPARE(shown.chart->selectedTooth(), QStringLiteral("11"));
    QVERIFY(shown.card()->isVisible());
    QCOMPARE(shown.noteBox()->toPlainText(), QStringLiteral("Chipped"));
}

void TestDentalChart::saveWritesIntoThePatientEvenWhenEmpty() {
    Shown shown;
    shown.open();
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth("24");
    shown.type("Crown");
    shown.press("toothNoteSave");
    QCOMPARE(shown.patient.teeth.value("24"), QStringLiteral("Crown"));
    QVERIFY(shown.card()->isHidden());

    // Nothing is typed for 25, so Save has an empty note to write.
    shown.clickTooth("25");
    shown.press("toothNoteSave");
    // This check proves the write; the value comparison after it would also pass for a missing
    // key.
    QVERIFY(shown.patient.teeth.contains("25"));
    QCOMPARE(shown.patient.teeth.value("25"), QString());
    QCOMPARE(shown.fillOf("25"), marked);
    QCOMPARE(shown.fillOf("24"), marked);
    // Tooth 26 was never picked, so saving its neighbours must leave it unmarked.
    QCOMPARE(shown.fillOf("26"), grey);
}

void TestDentalChart::selectedToothIsMarkedWithoutNote() {
    Shown shown;
    shown.open();
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    QCOMPARE(shown.fillOf("47"), grey);
    shown.clickTooth("47");
    QCOMPARE(shown.fillOf("47"), marked);
    // The patient still has no entry, so the mark came from the selection alone and picking wrote
    // nothing.
    QVERIFY(!shown.patient.teeth.contains("47"));
}

void TestDentalChart::hidingSelectedDentitionKeepsTheCard() {
    Shown shown;
    shown.open();
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth("21");
    shown.type("Sensitive");
    // Hides the teeth the selected 21 belongs to while its note is still unsaved; the card must
    // keep the typed text.
    shown.chart->permanentSwitch()->click();
    QVERIFY(!shown.selector()->isToothShown("21"));
    QVERIFY(shown.card()->isVisible());
    QCOMPARE(shown.noteBox()->toPlainText(), QStringLiteral("Sensitive"));
}

void TestDentalChart::cardSidesFollowTheJaw_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("lower");
    // Two rows for each language index, ten in all, with the index in the row name to keep names
    // distinct, as in "4 upper 13".
    for (int language : {0, 1, 2, 3, 4}) {
        const QByteArray tag = QByteArray::number(language);
        QTest::newRow(tag + " lower 46") << language << "46" << true;
        QTest::newRow(tag + " upper 13") << language << "13" << false;
    }
}

// The left edges and the width are expected to be the same in every language; only the jaw decides
// the vertical place and which way the pointer points.
void TestDentalChart::cardSidesFollowTheJaw() {
    QFETCH(int, language);
    QFETCH(QString, id);
    QFETCH(bool, lower);
    locale().setCurrentIndex(language);
    Shown shown;
    // The size is spelled out because the distances from the bottom edge below count on a height
    // of 720.
    shown.open({520, 720});
    QVERIFY(QTest::qWaitForWindowExposed(shown.chart.get()));
    shown.clickTooth(id);
    const QRect card = shown.card()->geometry();
    const QRect pointer = shown.chart->notePointer()->geometry();
    QCOMPARE(card.left(), 20);
    QCOMPARE(card.width(), 300);
    QCOMPARE(pointer.left(), 120);
    QCOMPARE(shown.chart->notePointer()->pointsDown(), lower);
    if (lower) {
        // Over the chart, so the lower teeth stay in view.
        QCOMPARE(card.top(), 100);
        QCOMPARE(pointer.top(), 200);
    } else {
        // For an upper tooth the card is measured from the bottom: one 200 high would have its top
        // at 420, since 720 - (420 + 200) = 100. The sum top + height is used because
        // QRect::bottom() is one less.
        QCOMPARE(720 - (card.top() + card.height()), 100);
        QCOMPARE(720 - (pointer.top() + pointer.height()), 200);
    }
}

void TestDentalChart::tooltipsNameTeethInTheirWords() {
    Shown shown;
    shown.open();
    const auto& notation = shown.selector()->parameters().notation;
    // Ends the test here when no notation is set, before it is called.
    QVERIFY(notation);
    QCOMPARE(notation("54"), QStringLiteral("Primary Upper Right First Molar"));
    // The expected colour follows the theme the test happens to run under, so the check holds in
    // light and dark.
    QCOMPARE(shown.selector()->parameters().tooltipColor.rgba(),
             Theme::isDark() ? 0xFF2C2C2Cu : 0xFFF9F9F9u);
}

KALVO_UI_TEST_MAIN(TestDentalChart)
#include "test_dental_chart.moc"
