// Chip input: what the suggestion list offers for typed text in strict and
// free inputs, the chip limit, and chip removal.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "support/ui_test_main.h"

using namespace kalvo;


namespace {

// Keeps the order of the items, so comparing the result also checks their order.
QStringList valuesOf(const TagInputItems& items) {
    QStringList out;
    for (const auto& i : items) out << i.value;
    return out;
}

QStringList labelsOf(const TagInputItems& items) {
    QStringList out;
    for (const auto& i : items) out << i.label;
    return out;
}

// Types as the suggestion box does: the field's text, then the event.
void type(TagInputWidget& input, const QString& text) {
    // The field is filled first, so its text and the argument already agree when onTextChanged
    // runs.
    input.field()->setText(text);
    input.onTextChanged(text);
}

// Tests rely on both order and index: kDrugs[1] is Ibuprofen, and an unfiltered list is expected
// as d1, d2, d3.
const TagInputItems kDrugs = {{"d1", "Amoxicillin"}, {"d2", "Ibuprofen"}, {"d3", "Root Canal Kit"}};

// With KALVO_SCREENSHOT_DIR set, the input and its open list in one picture.
void saveWithList(TagInputWidget& input, const QString& name) {
    const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
    // Without the variable nothing is grabbed or written, so ordinary runs leave no files behind.
    if (dir.isEmpty()) return;
    QWidget* list = input.suggestionList();
    const QPixmap top = input.grab();
    const QPixmap bottom = list->grab();
    QPixmap both(qMax(top.width(), bottom.width()), top.height() + bottom.height());
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, top);
    // The list is drawn under the input, moved right to where the field starts, much as it appears
    // on screen.
    painter.drawPixmap(input.field()->mapTo(&input, QPoint(0, 0)).x(), top.height(), bottom);
    // The painter must let go of the pixmap before it is saved.
    painter.end();
    both.save(dir + "/" + name);
}

}  // namespace

// Most tests call the widget's methods directly and compare the offered items, the chips or the
// reported lists; a few send real clicks and keys. The settings are given by position:
// suggestions, starting chips, strict, chip limit, change callback, tap callback and a final text.
// A limit of 999 is far above the chips used, so it plays no part there.
class TestTagInput : public QObject {
    Q_OBJECT
private slots:
    void typedTextIsOfferedOnlyInFreeInputs_data() {
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("values");
        // The typed text keeps its blank in the label, while its value becomes root-canal;
        // suggestions containing the text follow it.
        QTest::newRow("free: new text first, blanks become dashes")
            << false << "root canal" << QStringList{"root canal", "Root Canal Kit"}
            << QStringList{"root-canal", "d3"};
        // The check for an exact match respects case, so the typed text and the suggestion are
        // both offered, although the search itself ignores case.
        QTest::newRow("free: a label in another case is no exact match")
            << false << "amoxicillin" << QStringList{"amoxicillin", "Amoxicillin"} << QStringList{"amoxicillin", "d1"};
        QTest::newRow("free: an exact label is not offered twice")
            << false << "Amoxicillin" << QStringList{"Amoxicillin"} << QStringList{"d1"};
        QTest::newRow("free: unknown text alone") << false << "gauze" << QStringList{"gauze"} << QStringList{"gauze"};
        QTest::newRow("strict: only suggestions") << true << "amox" << QStringList{"Amoxicillin"} << QStringList{"d1"};
        // The text is trimmed and compared without case, so "  IBU " finds Ibuprofen.
        QTest::newRow("strict: blanks around and case ignored")
            << true << "  IBU " << QStringList{"Ibuprofen"} << QStringList{"d2"};
        QTest::newRow("strict: nothing matches") << true << "gauze" << QStringList{} << QStringList{};
    }
    void typedTextIsOfferedOnlyInFreeInputs() {
        QFETCH(bool, strict);
        QFETCH(QString, typed);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, values);
        TagInputWidget input({kDrugs, {}, strict, 999, {}, {}, "pick"});
        type(input, typed);
        const TagInputItems offered = input.offeredSuggestions();
        // Labels and values are compared separately, because typed text can differ between the
        // two.
        QCOMPARE(labelsOf(offered), labels);
        QCOMPARE(valuesOf(offered), values);
    }

    void emptyListSaysNoResults() {
        TagInputWidget input({kDrugs, {}, true, 999, {}, {}, "pick"});
        input.show();
        type(input, "gauze");
        input.openSuggestionList();
        QAbstractItemView* list = input.suggestionList();
        // The empty result is shown as a row of its own, so the model counts 1 and not 0.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("No results found"));
        // The message row must not be selectable, or it could be picked like a suggestion.
        QVERIFY(!(list->model()->flags(list->model()->index(0, 0)) & Qt::ItemIsSelectable));
    }

    void chosenLabelsAreExcludedIgnoringCaseWhileTyping() {
        // The chip's value differs from the suggestion's; only the label ties them.
        TagInputWidget input({kDrugs, {{"typed-amox", "AMOXICILLIN"}}, false, 999, {}, {}, "pick"});
        type(input, "amox");
        // Amoxicillin is dropped because a chip has the same label in capitals. The typed "amox"
        // stays, since it is not the whole label of a chip.
        QCOMPARE(labelsOf(input.offeredSuggestions()), QStringList{"amox"});
        // With the field empty every suggestion is back, bar chosen values.
        type(input, "");
        // d1 returns because the chip's value is typed-amox; with no text typed, only values are
        // compared.
        QCOMPARE(valuesOf(input.offeredSuggestions()), (QStringList{"d1", "d2", "d3"}));
    }

    void chosenValuesAreNeverOffered() {
        TagInputWidget input({kDrugs, {{"d2", "Ibuprofen"}}, true, 999, {}, {}, "pick"});
        type(input, "");
        QCOMPARE(valuesOf(input.offeredSuggestions()), (QStringList{"d1", "d3"}));
    }

    void limitHidesTheFieldAndRemovingBringsItBack() {
        // Declared before the input, so the list outlives the callback that refers to it.
        QList<TagInputItems> reports;
        TagInputWidget input({kDrugs, {}, true, 1, [&](const TagInputItems& t) { reports << t; }, {}, "pick"});
        input.show();
        QVERIFY(input.isFieldShown());
        // The limit is 1, so this single choice fills the input and hides the field.
        input.onSuggestionSelected(kDrugs[1]);
        QVERIFY(!input.isFieldShown());
        QCOMPARE(reports.size(), 1);
        // The callback receives the complete new list of chips, not just the one added.
        QCOMPARE(valuesOf(reports.last()), QStringList{"d2"});
        QCOMPARE(input.field()->text(), QString());

        // The remove button is found by its object name, built from the chip's label and "_clear";
        // changing either breaks this lookup.
        auto* clear = input.findChild<QToolButton*>("Ibuprofen_clear");
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        // With no chips left the count is below the limit again, so the field comes back, and the
        // second report carries an empty list.
        QVERIFY(input.isFieldShown());
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports.last().isEmpty());
        QVERIFY(input.tags().isEmpty());
    }

    void removingAChipRemovesEveryChipOfItsValue() {
        QList<TagInputItems> reports;
        // Two chips share the value a under different labels; the starting list is taken as it is,
        // without merging them.
        TagInputWidget input({{}, {{"a", "A"}, {"b", "B"}, {"a", "A again"}}, false, 999,
                              [&](const TagInputItems& t) { reports << t; }, {}, ""});
        QCOMPARE(input.chips().size(), 3);
        // Only the value is compared: the label matches no chip, yet both chips with value a go.
        input.removeTag({"a", "whatever"});
        QCOMPARE(valuesOf(input.tags()), QStringList{"b"});
        // One report covers both removals, and building the input with its starting chips made
        // none.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(valuesOf(reports.last()), QStringList{"b"});
        QCOMPARE(input.chips().size(), 1);
    }

    void typingAndClickingARowAddsTheChipLast() {
        QList<TagInputItems> reports;
        TagInputWidget input({kDrugs, {{"d1", "Amoxicillin"}}, false, 999,
                              [&](const TagInputItems& t) { reports << t; }, {}, "pick"});
        // Tall enough that the list has the room a form gives it below the field.
        input.resize(300, 240);
        input.show();
        QVERIFY(QTest::qWaitForWindowExposed(&input));
        // Real key events go to the focused field here, unlike the type() helper, so the path from
        // keyboard to open list is tested too.
        input.field()->setFocus();
        QTest::keyClicks(input.field(), "ibu");
        // The list may open only after events have run, so the test waits for it.
        QTRY_VERIFY(input.isSuggestionListOpen());
        QAbstractItemView* list = input.suggestionList();
        QCOMPARE(list->model()->rowCount(), 2);  // "ibu" itself, then Ibuprofen
        QCOMPARE(list->model()->index(1, 0).data().toString(), QString("Ibuprofen"));
        saveWithList(input, "tag_input_suggestions.png");
        // visualRect is in viewport coordinates, so the click has to go to the viewport and not to
        // the list itself.
        const QRect row = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(reports.size(), 1);
        // d1 was there from the start and d2 is appended after it.
        QCOMPARE(valuesOf(reports.last()), (QStringList{"d1", "d2"}));
        QCOMPARE(input.field()->text(), QString());
        QVERIFY(input.isFieldShown());
    }

    void chipTapReportsTheChip() {
        QList<TagInputItem> taps;
        TagInputWidget input({{}, {{"p1", "Sara"}}, true, 1, {}, [&](const TagInputItem& i) { taps << i; }, ""});
        input.show();
        // value(0) gives null for an empty list, so a missing chip fails the next check instead of
        // crashing.
        TagChip* chip = input.chips().value(0);
        QVERIFY(chip);
        // Clicks close to the chip's corner; the last check makes sure that this tap reported the
        // chip without removing it.
        QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps[0].value, QString("p1"));
        QVERIFY(input.tags().size() == 1);
    }

    void newSuggestionsArriveAtTheNextTyping() {
        TagInputWidget input({kDrugs, {}, true, 999, {}, {}, ""});
        input.setSuggestions({{"n1", "Novocaine"}});
        // The offer still holds the three old entries: setSuggestions alone does not recompute it,
        // the next text change does.
        QCOMPARE(input.offeredSuggestions().size(), 3);
        type(input, "no");
        QCOMPARE(valuesOf(input.offeredSuggestions()), QStringList{"n1"});
    }
};

// As the class is declared in this .cpp, its moc code must be included below it.
KALVO_UI_TEST_MAIN(TestTagInput)
#include "test_tag_input.moc"
