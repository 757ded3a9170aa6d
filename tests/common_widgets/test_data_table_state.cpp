// The data table's logic: folding and filtering, the sort comparison and
// order, label keys, paging and selection.
#include <QHash>
#include <QRandomGenerator>
#include <atomic>
#include <memory>
#include <numeric>

#include "common_widgets/data_table/data_table_search.h"
#include "common_widgets/data_table/data_table_sort_key.h"
#include "common_widgets/data_table/data_table_state.h"
#include "core/parallel_chunks.h"
#include "support/test_main.h"
#include "utils/merge_sort.h"

using namespace kalvo;

namespace {

// Label keys made of nothing but zero-width spaces, told apart by their length alone. They sort
// after every ASCII key because U+200B is above the ASCII range, and nonNullLabels() is expected
// to leave them out while labels() keeps them.
const QString kTag1 = QString(QChar(0x200B));
const QString kTag2 = QString(2, QChar(0x200B));

// Fields not given here (archived, avatar) keep the defaults of the type, so two calls with the
// same arguments make equal items. The tests that hand over an equal list again depend on that.
DataTableItem item(const QString& id, const QString& title, DataTableLabels labels = {}) {
    DataTableItem i;
    i.id = id;
    i.title = title;
    i.labels = std::move(labels);
    return i;
}

// The rows are pointers to records the state holds. Copying the ids out gives a list that can
// still be compared after the state has been given other records.
QStringList ids(const QList<const DataTableItem*>& rows) {
    QStringList out;
    for (const auto* r : rows) out << r->id;
    return out;
}

// Every record in the order shown, page after page (the page size left at 500).
QStringList allPages(DataTableState& state) {
    // Choosing a size also goes back to page 0, even when the size is 500 already. Callers walk
    // the same state several times and depend on it: without the reset a second walk would start
    // on the last page, where the first one ended.
    state.choosePageSize(500);
    QStringList shown;
    for (qint64 page = 0; page < state.pageCount(); ++page) {
        shown << ids(state.sortedItems());
        // On the last page nextPage changes nothing, so the call in the last round does no harm
        // and the state is left on its last page. With 3000 records the loop runs six times and
        // ends at page 5.
        state.nextPage();
    }
    return shown;
}

// Records "r1".."rN" titled "Patient 001".. in that order.
std::vector<DataTableItem> numbered(int n) {
    // Padding the number to three digits makes title order the same as number order: "Patient 009"
    // comes before "Patient 010", where "Patient 9" would come after "Patient 10". This holds up
    // to 999, and the longest list made here has 400 records.
    std::vector<DataTableItem> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(item("r" + QString::number(i), QString("Patient %1").arg(i, 3, 10, QLatin1Char('0'))));
    return out;
}

// The records of the search cases.
std::vector<DataTableItem> searchFixture() {
    // Three spellings of one name stand next to records without labels and with a null value, so
    // one list serves the search by title, by value and by the JSON punctuation around the values.
    // The ids are what the expected lists name; changing a title or value here can change the
    // result of several rows in filtering_data.
    return {
        item("ali35", "Ali", {{"Age", "35"}, {"Gender", "Male"}}),
        item("ali40", "Ali", {{"Age", "40"}, {"Gender", "Male"}}),
        item("ahmad-hamza", QString::fromUtf8("أحمد"), {{"Age", "20"}}),
        item("ahmad-bare", QString::fromUtf8("احمد"), {{"Age", "21"}}),
        item("ahmad-below", QString::fromUtf8("إحمد"), {}),
        item("nolabels", "Zed"),
        item("nullvalue", "Nul", {{"Last visit", std::nullopt}}),
    };
}

}  // namespace

// Qt Test runs the private slots in turn; a slot with a partner ending in _data runs once for each
// row the partner adds. The class has no fields, so nothing passes from one slot to the next: a
// test that needs a table state builds its own and drives it without any widget. Where a fast path
// is tested, a second state or a plain sort of the same data gives the expected result.
class TestDataTableState : public QObject {
    Q_OBJECT
private slots:
    void fold_data();
    void fold();
    void labelValuesJson_data();
    void labelValuesJson();
    void filtering_data();
    void filtering();
    void filteredKeepsItemsOrder();
    void parseNumber_data();
    void parseNumber();
    void removeNonNumbers_data();
    void removeNonNumbers();
    void compareKeys_data();
    void compareKeys();
    void sortByLabel_data();
    void sortByLabel();
    void sortByMonthComparesYearOnly();
    void sortByTitleIgnoresCase();
    void labelsSortedAndFollowTheRecords();
    void theSortKeyStaysWhenNewKeysComeIn();
    void paging_data();
    void paging();
    void pageSizeResetsPageSearchDoesNot();
    void nextAndPrevStopAtTheEnds();
    void pageCount_data();
    void pageCount();
    void selectionKeepsOrderAndSurvives();
    void toggleTwiceUnselects();
    void startingAgainLooksLikeANewTable();
    void operationsRequestRedraw();
    void mergeSortIsStable();
    void mergeSortSurvivesInconsistentComparison();
    void longListSortsAsOneMergeSort_data();
    void longListSortsAsOneMergeSort();
    void aNewListOfTheSameRecordsSortsAsAWholeSortWould_data();
    void aNewListOfTheSameRecordsSortsAsAWholeSortWould();
    void aListChangedInPlaceShowsAsANewTableWould_data();
    void aListChangedInPlaceShowsAsANewTableWould();
    void rowsMadeWhenReadShowAsWholeItemsWould_data();
    void rowsMadeWhenReadShowAsWholeItemsWould();
    void aRecordRenamedBeforeItsRowIsMadeSortsByItsNewTitle();
    void recordsNotHeldAreRefusedWhole();
    void anEqualListKeepsTheRecordsHeld();
};

// Case is lowered and an alef with a hamza above or below becomes a bare alef, so the usual
// spellings of a name meet in one form. Text already in that form must come out as it went in.
void TestDataTableState::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("upper") << "ALI Hassan" << "ali hassan";
    QTest::newRow("hamza above") << QString::fromUtf8("أحمد") << QString::fromUtf8("احمد");
    QTest::newRow("hamza below") << QString::fromUtf8("إسلام") << QString::fromUtf8("اسلام");
    QTest::newRow("bare alef kept") << QString::fromUtf8("احمد") << QString::fromUtf8("احمد");
    // An alef with madda is not among the letters that lose their mark: the fold must leave it as
    // it is.
    QTest::newRow("madda kept") << QString::fromUtf8("آمنة") << QString::fromUtf8("آمنة");
    // Lowering has to cover letters outside ASCII too, here É at the start of a word, while the ü
    // that is already lower stays.
    QTest::newRow("non-latin upper") << QString::fromUtf8("ÉLODIE Müller") << QString::fromUtf8("élodie müller");
    QTest::newRow("empty") << "" << "";
}

void TestDataTableState::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(dataTableSearch::fold(text), folded);
}

// The text holds the values alone, in list order, without the keys and without spaces after the
// commas. The search runs over this text, so its exact form decides what a search for a quote, a
// bracket or "null" finds.
void TestDataTableState::labelValuesJson_data() {
    QTest::addColumn<DataTableLabels>("labels");
    QTest::addColumn<QString>("json");
    QTest::newRow("none") << DataTableLabels{} << "[]";
    QTest::newRow("texts and null") << DataTableLabels{{"a", "x"}, {"b", std::nullopt}, {"c", "y"}} << R"(["x",null,"y"])";
    QTest::newRow("escapes") << DataTableLabels{{"a", QString("q\"b\\n\nt\t\x01")}} << R"(["q\"b\\n\nt\t\u0001"])";
    // Neither the slash nor the letters outside ASCII are escaped. An escaped letter would no
    // longer match the same letter typed into the search.
    QTest::newRow("non-ascii as is") << DataTableLabels{{"a", QString::fromUtf8("é/ع")}} << QString::fromUtf8(R"(["é/ع"])");
}

void TestDataTableState::labelValuesJson() {
    QFETCH(DataTableLabels, labels);
    QFETCH(QString, json);
    QCOMPARE(dataTableSearch::labelValuesJson(labels), json);
}

// Expected ids are given in the order of searchFixture(), since a filter drops records and does
// not reorder them. A search is taken as words that must all be found, in any part of the title
// and label values together.
void TestDataTableState::filtering_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"ali35", "ali40", "ahmad-hamza", "ahmad-bare", "ahmad-below", "nolabels", "nullvalue"};
    const QStringList ahmads{"ahmad-hamza", "ahmad-bare", "ahmad-below"};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("one space") << " " << all;
    QTest::newRow("spaces only") << "   " << all;
    // "ali" is found in the titles of both Ali records, but "35" only in the values of one, so a
    // record is found by words from different places. The capitals show that the search term is
    // folded as the records are.
    QTest::newRow("title and value, any case") << "ALI 35" << QStringList{"ali35"};
    QTest::newRow("double space between words") << "ali  35" << QStringList{"ali35"};
    // The values are folded like the titles: "Male" is found by "male". The record ids and the
    // label keys play no part.
    QTest::newRow("value only") << "male" << QStringList{"ali35", "ali40"};
    QTest::newRow("hamza spelling finds all") << QString::fromUtf8("أحمد") << ahmads;
    QTest::newRow("bare spelling finds all") << QString::fromUtf8("احمد") << ahmads;
    QTest::newRow("below spelling finds all") << QString::fromUtf8("إحمد") << ahmads;
    // The JSON text of text values holds quotes; records without text values do not.
    QTest::newRow("double quote") << "\"" << QStringList{"ali35", "ali40", "ahmad-hamza", "ahmad-bare"};
    // The title "Nul" has one l, so the match cannot come from it. It comes from the missing
    // value, which the JSON text spells as null.
    QTest::newRow("null") << "null" << QStringList{"nullvalue"};
    // An empty label list is written as "[]", which no record with labels contains: theirs has at
    // least one value between the brackets.
    QTest::newRow("brackets of the list") << "[]" << QStringList{"ahmad-below", "nolabels"};
    // Title and values are joined with nothing between them: "Zed" without labels is searched as
    // "zed[]", and so "zed[" is found.
    QTest::newRow("title runs into the list") << "zed[" << QStringList{"nolabels"};
    QTest::newRow("no match") << "xyz" << QStringList{};
}

// Both ways of asking are checked, the rows themselves and the count alone, since the two must
// agree for any search.
void TestDataTableState::filtering() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    DataTableState state;
    state.setItems(searchFixture());
    state.setSearchTerm(search);
    QCOMPARE(ids(state.filteredItems()), expected);
    QCOMPARE(state.filteredCount(), expected.size());
}

// All three names hold an "a", so the search drops none and what is left to see is the order:
// filteredItems() gives the list order, sortedItems() the title order.
void TestDataTableState::filteredKeepsItemsOrder() {
    DataTableState state;
    state.setItems({item("c", "Carl"), item("a", "Anna"), item("b", "Berta")});
    state.setSearchTerm("a");
    QCOMPARE(ids(state.filteredItems()), (QStringList{"c", "a", "b"}));
    QCOMPARE(ids(state.sortedItems()), (QStringList{"a", "b", "c"}));
    // A new list is filtered afresh with the same search.
    state.setItems({item("d", "Dora"), item("e", "Emil")});
    // "Dora" has an "a" and "Emil" has none. Had the matches of the list before been kept, both or
    // neither could show.
    QCOMPARE(ids(state.filteredItems()), QStringList{"d"});
}

// Accepted are an optional sign, digits with an optional point, and an optional exponent, with
// white space around them. The whole text must be a number; a number followed by words is refused.
// For refused texts the value column is a filler that parseNumber() does not read.
void TestDataTableState::parseNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "10" << true << 10.0;
    QTest::newRow("sign") << "-3" << true << -3.0;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("decimal") << "2.5" << true << 2.5;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    // A point may stand first or last as long as there is a digit on one side of it; a point by
    // itself is refused further down.
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("negative exponent") << "25E-1" << true << 2.5;
    QTest::newRow("white space") << " \t42 " << true << 42.0;
    // A number too large for a double still counts as a number and becomes infinity, so it sorts
    // after the finite numbers instead of being treated as text.
    QTest::newRow("overflow") << "1e999" << true << std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("inner space") << "1 2" << false << 0.0;
    // The comma is not read as a decimal sign in any form. Amounts written this way are therefore
    // compared as text, as compareKeys_data shows.
    QTest::newRow("decimal comma") << "75,50" << false << 0.0;
    QTest::newRow("words") << "3 days ago" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    // Although an overflowing number gives infinity, the word for it does not parse, so a label
    // that happens to hold the word stays text.
    QTest::newRow("infinity word") << "Infinity" << false << 0.0;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢") << false << 0.0;
}

// QCOMPARE leaves the slot when it fails, so past the first check the result has a value exactly
// when the row says it parses, and reading it in the second is sound.
void TestDataTableState::parseNumber() {
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(double, value);
    const auto parsed = DataTableSortKey::parseNumber(text);
    QCOMPARE(parsed.has_value(), parses);
    if (parses) QCOMPARE(*parsed, value);
}

// What is not a digit is cut from both ends, up to the first and after the last digit; whatever
// lies between them stays. "a1b2c" loses the a and the c and keeps "1b2". Text without a digit
// comes back unchanged, not empty.
void TestDataTableState::removeNonNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("days ago") << "12 days ago" << "12";
    QTest::newRow("month") << "Mar 2024" << "2024";
    QTest::newRow("hash") << "#7" << "7";
    // The comma lies between digits and stays, so the result is still not a number for
    // parseNumber(), which refuses "75,50".
    QTest::newRow("currency with comma") << "USD 75,50" << "75,50";
    QTest::newRow("inner text kept") << "a1b2c" << "1b2";
    QTest::newRow("no digit unchanged") << "Male" << "Male";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("digits only") << "123" << "123";
}

void TestDataTableState::removeNonNumbers() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(DataTableSortKey::removeNonNumbers(text), result);
}

// The sign column is the exact result of comparing a with b: -1, 0 or 1. Keys that hold a number
// once the text around it is cut compare by that number, an empty key comes before the rest, and
// other keys compare as text.
void TestDataTableState::compareKeys_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // As text "10" would come first, because "1" is below "9". The row holds only if both are
    // compared as numbers.
    QTest::newRow("9 before 10") << "9" << "10" << -1;
    QTest::newRow("3 days before 12 days") << "3 days ago" << "12 days ago" << -1;
    QTest::newRow("number against inner number") << "9" << "10 days" << -1;
    QTest::newRow("empty before number") << "" << "5" << -1;
    QTest::newRow("empty before text") << "" << "Male" << -1;
    QTest::newRow("empty equals empty") << "" << "" << 0;
    // The two zeros are equal as doubles, yet the order puts the negative one first. Replacing the
    // comparison by plain < and > would turn this row into a tie.
    QTest::newRow("negative zero before zero") << "-0" << "0" << -1;
    QTest::newRow("equal numbers") << "2.0" << "2" << 0;
    // Cutting the text around the digits leaves 2024 on both sides, so the month has no say and
    // the two keys tie.
    QTest::newRow("same year") << "Mar 2024" << "Jan 2024" << 0;
    QTest::newRow("year order") << "Dec 2023" << "Jan 2024" << -1;
    // By amount 75,50 is more than 8,00, but neither parses because of the comma. As text the
    // first difference is "7" against "8", so the larger amount comes first.
    QTest::newRow("decimal comma as text") << "USD 75,50" << "USD 8,00" << -1;
    // Labels are not folded for sorting, unlike titles: "Z" is 0x5A and "a" is 0x61, so every
    // ASCII capital comes before every small letter.
    QTest::newRow("text by code unit, upper first") << "Zed" << "alpha" << -1;
    QTest::newRow("text reversed") << "Male" << "Female" << 1;
}

void TestDataTableState::compareKeys() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // Asking both ways round checks that swapping the keys turns the sign. A merge sort asks in
    // whichever direction its runs meet, so an answer that differed by side would make the order
    // depend on where the records stood.
    QCOMPARE(DataTableSortKey(a).compare(DataTableSortKey(b)), sign);
    QCOMPARE(DataTableSortKey(b).compare(DataTableSortKey(a)), -sign);
}

// The record without a value is first when ascending and last when descending. A missing value is
// simply the lowest one and is not held at one end of the table.
void TestDataTableState::sortByLabel_data() {
    QTest::addColumn<qint64>("direction");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("numbers ascending") << qint64(1) << "Age" << QStringList{"none", "nine", "ten", "hundred"};
    QTest::newRow("numbers descending") << qint64(-1) << "Age" << QStringList{"hundred", "ten", "nine", "none"};
    QTest::newRow("days ascending") << qint64(1) << "Last visit" << QStringList{"none", "nine", "ten", "hundred"};
    QTest::newRow("days descending") << qint64(-1) << "Last visit" << QStringList{"hundred", "ten", "nine", "none"};
}

void TestDataTableState::sortByLabel() {
    QFETCH(qint64, direction);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    DataTableState state(direction);
    // The list order (10, 100, none, 9) differs from every expected order, so a sort that did
    // nothing would fail. The record "none" covers two cases at once: its "Age" is there but null,
    // and its "Last visit" key is missing altogether. Both must sort as empty.
    state.setItems({
        item("ten", "A", {{"Age", "10"}, {"Last visit", "12 days ago"}}),
        item("hundred", "B", {{"Age", "100"}, {"Last visit", "120 days ago"}}),
        item("none", "C", {{"Age", std::nullopt}}),  // no visit; no age value
        item("nine", "D", {{"Age", "9"}, {"Last visit", "3 days ago"}}),
    });
    // A sort is chosen by a position in nonNullLabels(), not by the key itself, so the key is
    // looked up first. Here "Age" is 0 and "Last visit" is 1.
    const qint64 position = state.nonNullLabels().indexOf(key);
    QVERIFY(position >= 0);
    state.setSortBy(position);
    QCOMPARE(ids(state.sortedItems()), expected);
}

void TestDataTableState::sortByMonthComparesYearOnly() {
    DataTableState state;
    state.setItems({
        item("mar24", "A", {{"month", "Mar 2024"}}),
        item("dec23", "B", {{"month", "Dec 2023"}}),
        item("jan24", "C", {{"month", "Jan 2024"}}),
    });
    // "month" is the one key these records have, so it is at position 0.
    state.setSortBy(0);
    // Same-year records compare equal and keep their list order.
    QCOMPARE(ids(state.sortedItems()), (QStringList{"dec23", "mar24", "jan24"}));
}

// By plain code units the order would be "ANNA", "Carla", "bob", as capitals come first. Ignoring
// case puts "bob" before "Carla".
void TestDataTableState::sortByTitleIgnoresCase() {
    DataTableState state;
    state.setItems({item("b", "bob"), item("c", "Carla"), item("a", "ANNA")});
    QCOMPARE(ids(state.sortedItems()), (QStringList{"a", "b", "c"}));
    // The state starts ascending when no direction is given, so one toggle gives the reverse
    // order.
    state.toggleSortDirection();
    QCOMPARE(ids(state.sortedItems()), (QStringList{"c", "b", "a"}));
    // Choosing a sort keeps the direction.
    state.setSortBy(std::nullopt);
    QCOMPARE(state.sortDirection(), qint64(-1));
    // Passing no position means the title sort, which sortBy() reports as kSortByTitle and not as
    // an empty value.
    QCOMPARE(state.sortBy(), DataTableState::kSortByTitle);
}

void TestDataTableState::labelsSortedAndFollowTheRecords() {
    DataTableState state;
    state.setItems({
        item("p1", "A", {{"Gender", "Male"}, {kTag1, "vip"}, {"Age", "3"}}),
        item("p2", "B", {{"Last visit", "today"}, {kTag2, "x"}, {kTag1, "y"}, {"age", "lower"}}),
    });
    // setItems does not collect the label keys. They are gathered when labels() or nonNullLabels()
    // is first read, and until then there is no cache.
    QVERIFY(!state.labelCache());
    // The keys of all records together, each once, by code unit: capitals before small letters, so
    // "Age" and "age" stay two keys at opposite ends. The zero-width keys follow, the shorter one
    // first.
    const QStringList expected{"Age", "Gender", "Last visit", "age", kTag1, kTag2};
    QCOMPARE(state.labels(), expected);
    QCOMPARE(state.nonNullLabels(), (QStringList{"Age", "Gender", "Last visit", "age"}));
    QVERIFY(state.labelCache());
    // Read again over the same records: the same list.
    QCOMPARE(&state.labels(), &state.labels());

    // Records with keys not seen before (a new tag's pill) bring them at once.
    const QString kTag3(3, QChar(0x200B));
    // The second list replaces the keys and does not add to them: "Gender", "Last visit", "age"
    // and the two-space tag are gone with the records that had them, while "Zeta" and the
    // three-space tag appear.
    state.setItems({item("p3", "C", {{"Zeta", "1"}, {kTag3, "t"}}), item("p1", "A", {{"Age", "3"}, {kTag1, "vip"}})});
    QCOMPARE(state.labels(), (QStringList{"Age", "Zeta", kTag1, kTag3}));
    QCOMPARE(state.nonNullLabels(), (QStringList{"Age", "Zeta"}));

    // A list first drawn without records (a new clinic's receipts) gets the
    // keys of the first record added.
    DataTableState empty;
    QVERIFY(empty.labels().isEmpty());
    QVERIFY(empty.nonNullLabels().isEmpty());
    empty.setItems({item("e1", "2024-03-01", {{"Month", "Mar 2024"}, {"Paid", "Due"}})});
    QCOMPARE(empty.labels(), (QStringList{"Month", "Paid"}));
    QCOMPARE(empty.nonNullLabels(), (QStringList{"Month", "Paid"}));
}

void TestDataTableState::theSortKeyStaysWhenNewKeysComeIn() {
    DataTableState state;
    state.setItems({item("a", "A", {{"Gender", "Male"}, {"Visits", "5"}}),
                    item("b", "B", {{"Gender", "Female"}, {"Visits", "1"}})});
    QCOMPARE(state.nonNullLabels(), (QStringList{"Gender", "Visits"}));
    // Position 1 is "Visits" while the keys are "Gender" and "Visits".
    state.setSortBy(1);
    QCOMPARE(ids(state.sortedItems()), (QStringList{"b", "a"}));
    // "Age" sorts before "Visits": the position moves, the key stays.
    state.setItems({item("a", "A", {{"Age", "1"}, {"Gender", "Male"}, {"Visits", "5"}}),
                    item("b", "B", {{"Age", "2"}, {"Gender", "Female"}, {"Visits", "1"}}),
                    item("c", "C", {{"Age", "3"}, {"Gender", "Male"}, {"Visits", "0"}})});
    QCOMPARE(state.nonNullLabels(), (QStringList{"Age", "Gender", "Visits"}));
    QCOMPARE(ids(state.sortedItems()), (QStringList{"c", "b", "a"}));
    // The position itself moves from 1 to 2 with its key. Left at 1 it would now mean "Gender",
    // and the rows would be b, a, c instead of c, b, a.
    QCOMPARE(state.sortBy(), qint64(2));
    // The key gone: back to the title sort.
    state.setItems({item("b", "B", {{"Age", "2"}}), item("a", "A", {{"Age", "1"}})});
    QCOMPARE(ids(state.sortedItems()), (QStringList{"a", "b"}));
    QCOMPARE(state.sortBy(), DataTableState::kSortByTitle);
}

// The expected range is counted among the records found, from 1. Pages are counted from 0, so one
// step forward at 50 to a page shows 51 to 100.
void TestDataTableState::paging_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("perPage");
    QTest::addColumn<int>("pagesForward");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("firstShown");  // 1-based record number; 0 when nothing is shown
    QTest::addColumn<int>("lastShown");
    QTest::newRow("first page") << 120 << qint64(50) << 0 << "" << 1 << 50;
    QTest::newRow("second page") << 120 << qint64(50) << 1 << "" << 51 << 100;
    QTest::newRow("last page is short") << 120 << qint64(50) << 2 << "" << 101 << 120;
    QTest::newRow("exact pages") << 100 << qint64(50) << 1 << "" << 51 << 100;
    QTest::newRow("fewer than a page") << 7 << qint64(10) << 0 << "" << 1 << 7;
    QTest::newRow("empty") << 0 << qint64(50) << 0 << "" << 0 << 0;
    // Page 6 (records 51-60) stays while the search narrows to 12 matches
    // (14, 114, 140-149): the last 10 of them show.
    QTest::newRow("past the end shows the last rows") << 150 << qint64(10) << 5 << "14" << 3 << 12;
    // With a single match there are fewer rows than a page holds, so going back a full page from
    // the end must stop at the first match.
    QTest::newRow("past the end, fewer than a page") << 150 << qint64(10) << 5 << "149" << 1 << 1;
}

void TestDataTableState::paging() {
    QFETCH(int, count);
    QFETCH(qint64, perPage);
    QFETCH(int, pagesForward);
    QFETCH(QString, search);
    QFETCH(int, firstShown);
    QFETCH(int, lastShown);
    DataTableState state;
    state.setItems(numbered(count));
    state.choosePageSize(perPage);
    for (int i = 0; i < pagesForward; ++i) state.nextPage();
    // Confirms that the steps really led to the wanted page. nextPage stops at the last page, so a
    // row asking for too many steps fails here instead of testing another page than it names.
    QCOMPARE(state.page(), qint64(pagesForward));
    state.setSearchTerm(search);
    QCOMPARE(state.page(), qint64(pagesForward));

    // For these records the list order is also the title order, so the filtered list can serve as
    // the reference for what a sorted page must begin and end with.
    const auto filtered = state.filteredItems();
    const auto rows = state.sortedItems();
    // The end of the test for an empty table: first() and last() below need a list that has at
    // least one row.
    if (firstShown == 0) {
        QVERIFY(rows.isEmpty());
        return;
    }
    QCOMPARE(rows.size(), lastShown - firstShown + 1);
    QCOMPARE(rows.first()->id, filtered.at(firstShown - 1)->id);
    QCOMPARE(rows.last()->id, filtered.at(lastShown - 1)->id);
}

void TestDataTableState::pageSizeResetsPageSearchDoesNot() {
    DataTableState state;
    state.setItems(numbered(120));
    state.nextPage();
    state.nextPage();
    QCOMPARE(state.page(), qint64(2));
    // The word is in all 120 titles, so the page is still within the list, and its staying at 2 is
    // a matter of the search not touching it.
    state.setSearchTerm("patient");
    QCOMPARE(state.page(), qint64(2));
    state.choosePageSize(20);
    QCOMPARE(state.page(), qint64(0));
    QCOMPARE(state.perPage(), qint64(20));
    state.nextPage();
    // No value, as when a size menu is closed without a choice, changes neither the size nor the
    // page: page 1 stays, where a chosen size would have gone back to 0.
    state.choosePageSize(std::nullopt);
    QCOMPARE(state.page(), qint64(1));
    QCOMPARE(state.perPage(), qint64(20));
    // A size of 0 is refused and the size before it stays. Page counts and row ranges depend on
    // the size being at least 1.
    state.choosePageSize(0);
    QCOMPARE(state.perPage(), qint64(20));
}

// A table shown again as new: whatever was searched, chosen, sorted and
// paged, it shows what a new table over the same records shows.
void TestDataTableState::startingAgainLooksLikeANewTable() {
    std::vector<DataTableItem> records = numbered(120);
    for (size_t i = 0; i < records.size(); ++i) records[i].labels = {{"Age", QString::number(i % 7)}};
    // Made with descending as its starting direction, so that the direction after the reset can be
    // told from a fixed ascending default. The toggle below turns it to ascending first.
    DataTableState used(-1);
    used.setItems(records);
    used.choosePageSize(20);
    used.nextPage();
    used.setSortBy(0);
    used.toggleSortDirection();
    used.itemSelectToggle("r5", true);
    used.setSearchTerm("patient 1");
    int redraws = 0;
    // Set after the preparations, so the counter sees the redraws of startAgain() alone. The whole
    // reset must ask for a single one, although it undoes search, selection, sort, size and page.
    used.setOnChanged([&redraws] { ++redraws; });

    used.startAgain();
    DataTableState fresh(-1);
    fresh.setItems(records);
    QCOMPARE(redraws, 1);
    QCOMPARE(used.searchTerm(), QString());
    QCOMPARE(used.selectedIds(), QStringList());
    QVERIFY(!used.isSelected("r5"));
    QCOMPARE(used.sortBy(), fresh.sortBy());
    // The direction goes back to the one given to the constructor.
    QCOMPARE(used.sortDirection(), qint64(-1));
    QCOMPARE(used.page(), qint64(0));
    QCOMPARE(used.perPage(), DataTableState::kInitialPerPage);
    // The records stay; what goes is the search, which would leave fewer than 120 of them.
    QCOMPARE(used.filteredCount(), qsizetype(120));
    QCOMPARE(ids(used.sortedItems()), ids(fresh.sortedItems()));
}

void TestDataTableState::nextAndPrevStopAtTheEnds() {
    DataTableState state;
    state.setItems(numbered(120));
    // On the first page going back does nothing, so the page cannot become negative.
    state.prevPage();
    QCOMPARE(state.page(), qint64(0));
    state.nextPage();
    state.nextPage();
    QCOMPARE(state.page(), qint64(2));
    state.nextPage();
    QCOMPARE(state.page(), qint64(2));
    // At the initial size of 50 the pages of 120 records begin at r1, r51 and r101, and page 2 is
    // the last.
    QCOMPARE(ids(state.sortedItems()).first(), QString("r101"));

    // With 120 records at page 5 (reached before a list change) the rows
    // are the records 71 to 120 and nextPage changes nothing.
    DataTableState far;
    far.setItems(numbered(400));
    for (int i = 0; i < 5; ++i) far.nextPage();
    far.setItems(numbered(120));
    // A shorter list does not pull the page number back. The rows are limited when they are read:
    // page 5 would begin past the end, so the last 50 are taken, which passes over 120 - 50 = 70
    // records and begins at r71.
    QCOMPARE(far.page(), qint64(5));
    const auto rows = far.sortedItems();
    QCOMPARE(rows.size(), 50);
    QCOMPARE(rows.first()->id, QString("r71"));
    QCOMPARE(rows.last()->id, QString("r120"));
    far.nextPage();
    QCOMPARE(far.page(), qint64(5));
}

// The count is rounded up: 51 records at 50 need a second page for the one left over. An empty
// list has no page at all, so a loop over the pages, as in allPages(), does not run for it.
void TestDataTableState::pageCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("perPage");
    QTest::addColumn<qint64>("pages");
    QTest::newRow("none") << 0 << qint64(50) << qint64(0);
    QTest::newRow("one") << 1 << qint64(50) << qint64(1);
    QTest::newRow("full") << 50 << qint64(50) << qint64(1);
    QTest::newRow("one over") << 51 << qint64(50) << qint64(2);
    QTest::newRow("twelve at ten") << 12 << qint64(10) << qint64(2);
    QTest::newRow("twelve at twenty") << 12 << qint64(20) << qint64(1);
}

void TestDataTableState::pageCount() {
    QFETCH(int, count);
    QFETCH(qint64, perPage);
    QFETCH(qint64, pages);
    DataTableState state;
    state.setItems(numbered(count));
    state.choosePageSize(perPage);
    QCOMPARE(state.pageCount(), pages);
}

// The selection is a list of ids in the order they were chosen, not in the order of the table. It
// is kept apart from the records, so no paging, search or change of list may alter it.
void TestDataTableState::selectionKeepsOrderAndSurvives() {
    DataTableState state;
    state.setItems(numbered(120));
    state.itemSelectToggle("r3", true);
    state.nextPage();
    // Record 60 is on the second page (51 to 100), while r1 and r3 are not shown now. Selecting
    // goes by id and does not need the record to be on the page.
    state.itemSelectToggle("r60", true);
    state.itemSelectToggle("r1", true);
    state.itemSelectToggle("r3", true);  // already selected: stays in its place
    state.nextPage();
    state.prevPage();
    QCOMPARE(state.selectedIds(), (QStringList{"r3", "r60", "r1"}));

    // Filtered out, on another page, gone from the list: still selected.
    state.setSearchTerm("patient 06");
    QCOMPARE(state.selectedIds(), (QStringList{"r3", "r60", "r1"}));
    // Of the ten records left r60 is not one, yet it stays selected until it is unselected by name
    // below.
    state.setItems(numbered(10));
    state.choosePageSize(10);
    QCOMPARE(state.selectedIds(), (QStringList{"r3", "r60", "r1"}));
    QVERIFY(state.isSelected("r60"));

    // No value is taken as unselected, like false. The ids left keep their order.
    state.itemSelectToggle("r60", std::nullopt);
    QCOMPARE(state.selectedIds(), (QStringList{"r3", "r1"}));
}

void TestDataTableState::toggleTwiceUnselects() {
    DataTableState state;
    state.setItems(numbered(3));
    state.itemSelectToggle("r2", true);
    state.itemSelectToggle("r2", false);
    // The id must be gone from the list and from the single question alike; selectedIds() and
    // isSelected() have to agree.
    QVERIFY(state.selectedIds().isEmpty());
    QVERIFY(!state.isSelected("r2"));
}

// Eight calls, eight redraws. Choosing the title sort counts although it is the sort in use
// already. The 60 records make two pages, so both page steps really move.
void TestDataTableState::operationsRequestRedraw() {
    DataTableState state;
    state.setItems(numbered(60));
    int redraws = 0;
    // Set after setItems, so handing over the list is not part of the count.
    state.setOnChanged([&redraws] { ++redraws; });
    state.setSearchTerm("x");
    state.setSearchTerm("");
    state.itemSelectToggle("r1", true);
    state.setSortBy(std::nullopt);
    state.toggleSortDirection();
    state.nextPage();
    state.prevPage();
    state.choosePageSize(10);
    QCOMPARE(redraws, 8);
}

void TestDataTableState::mergeSortIsStable() {
    std::vector<std::pair<int, int>> values;
    // 7919 leaves 2 when divided by 13, so the first numbers run 0, 2, 4 and on and repeat every
    // 13 entries. That gives 15 or 16 ties of each value, spread over the whole list. The second
    // number is the starting place, by which the order within a tie is checked.
    for (int i = 0; i < 200; ++i) values.push_back({(i * 7919) % 13, i});
    mergeSort(values, [](const auto& a, const auto& b) { return a.first - b.first; });
    for (size_t i = 1; i < values.size(); ++i) {
        // QVERIFY leaves the slot on the first pair out of order. Neighbours are enough to check:
        // if each pair is in order, so is the list.
        QVERIFY(values[i - 1].first <= values[i].first);
        if (values[i - 1].first == values[i].first) QVERIFY(values[i - 1].second < values[i].second);
    }
}

void TestDataTableState::mergeSortSurvivesInconsistentComparison() {
    // A comparison that answers at random is as inconsistent as it gets: the
    // sort must still end with every value exactly once.
    QRandomGenerator random(42);
    for (int size : {0, 1, 2, 3, 17, 64, 1000}) {
        std::vector<int> values(static_cast<size_t>(size));
        std::iota(values.begin(), values.end(), 0);
        // The answer is -1, 0 or 1 whatever the two values are, and may differ when the same pair
        // is asked again. No order can be expected of the result, only that it is a rearrangement
        // and that the sort ends.
        mergeSort(values, [&random](int, int) { return int(random.bounded(3)) - 1; });
        // A copy is put in order by a plain sort and must then read 0, 1, 2 and on. A value lost
        // or doubled by the merge would shift the numbers from there.
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < size; ++i) QCOMPARE(sorted[size_t(i)], i);
    }
    // The table's own mix of numeric and text keys.
    DataTableState state;
    std::vector<DataTableItem> items;
    // Plain numbers, numbers within text, text without digits and an empty value in one column, so
    // the comparison changes its ground from pair to pair.
    const QStringList values{"10", "abc", "9 days", "", "Mar 2024", "#7", "x1y", "-0", "0", "USD 75,50", "1e3"};
    for (int i = 0; i < 300; ++i)
        items.push_back(item(QString::number(i), "T", {{"k", values.at(i % values.size())}}));
    state.setItems(std::move(items));
    state.setSortBy(0);
    // One page takes all 300 rows, so the size of the page tells whether a record was lost.
    state.choosePageSize(500);
    QCOMPARE(state.sortedItems().size(), 300);
}

// The sizes are built from kMapChunk so that they fall on the borders between runs whatever its
// value: exactly one run, a run and one record, and several runs with some over. If it changes,
// the rows follow.
void TestDataTableState::longListSortsAsOneMergeSort_data() {
    QTest::addColumn<bool>("byLabel");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("direction");
    // "names"; "short": titles that differ within their first few code
    // units, or end there; "long": titles that share long beginnings, some
    // of them not ASCII.
    QTest::addColumn<QString>("titles");
    // Whether the items come read in one pass with their titles
    // (readDataTableRows) instead of as a list.
    QTest::addColumn<bool>("onePass");
    for (bool byLabel : {false, true}) {
        const char* by = byLabel ? "label" : "title";
        QTest::addRow("%s, one run", by) << byLabel << int(kMapChunk) << qint64(1) << "names" << false;
        QTest::addRow("%s, one past a run", by) << byLabel << int(kMapChunk) + 1 << qint64(1) << "names" << false;
        // Five whole runs and 333 records more: the runs do not pair off evenly and the last is
        // shorter, which the merging must cope with.
        QTest::addRow("%s, odd runs, descending", by)
            << byLabel << int(kMapChunk) * 5 + 333 << qint64(-1) << "names" << false;
        QTest::addRow("%s, 20,000", by) << byLabel << 20000 << qint64(1) << "names" << false;
    }
    QTest::addRow("short titles") << false << int(kMapChunk) * 3 + 7 << qint64(1) << "short" << false;
    QTest::addRow("short titles, descending") << false << int(kMapChunk) * 3 + 7 << qint64(-1) << "short" << false;
    QTest::addRow("long titles") << false << int(kMapChunk) * 3 + 7 << qint64(1) << "long" << false;
    QTest::addRow("long titles, descending") << false << int(kMapChunk) * 3 + 7 << qint64(-1) << "long" << false;
    // The same three kinds of titles again, with the titles handed over by readDataTableRows. The
    // result must not depend on the way the records came in.
    for (const char* titles : {"names", "short", "long"}) {
        QTest::addRow("%s, read in one pass", titles) << false << int(kMapChunk) * 3 + 7 << qint64(1) << titles << true;
        QTest::addRow("%s, read in one pass, descending", titles)
            << false << int(kMapChunk) * 3 + 7 << qint64(-1) << titles << true;
    }
    QTest::addRow("by label, read in one pass") << true << 20000 << qint64(1) << "names" << true;
}

// A long list is sorted on several threads; it must come out exactly as one
// merge sort over the whole list orders it: ties in list order, and the
// table's mix of numeric and text keys (not a consistent order) the same.
void TestDataTableState::longListSortsAsOneMergeSort() {
    QFETCH(bool, byLabel);
    QFETCH(int, count);
    QFETCH(qint64, direction);
    QFETCH(QString, titles);
    QFETCH(bool, onePass);
    const QStringList values{"10", "abc", "9 days", "", "Mar 2024", "#7", "x1y", "-0", "0", "USD 75,50", "1e3", "B"};
    // Chosen for the borders of a comparison by the first few code units. "a", then "a" with a
    // zero code unit after it, then "ab" is the right order, so a missing unit and a zero one must
    // not be taken as equal. The emoji begins with the surrogate 0xD83D and so comes before
    // U+FFFD, although its code point is higher.
    const QStringList shortOnes{"", "a", "ab", QString("a") + QChar(0), "abcd", "abcde", "abcdf",
                                QString("abc") + QChar(0) + "e", "abd", QString::fromUtf8("\u00e9"),
                                QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFFFDz"), "b", "zz"};
    // These differ late or in length alone, so the beginnings decide nothing and the full texts
    // must be compared. The two spellings with É and é lower to the same beginning, and the
    // shorter one comes first.
    const QStringList longOnes{"Abdelrahman Mohamed", "Abdelrahman Mohamedi", "Abdelrahman Mohamed Ali",
                               "Abdelrahman Moh", "Abdelrahman Mo", QString::fromUtf8("Abdelrahman Möhamed"),
                               QString::fromUtf8("\u0130brahim Abdelrahman"), "ibrahim abdelrahman",
                               QString::fromUtf8("\u00c9lodie Abdelrahman"), QString::fromUtf8("élodie abdelrahman z"),
                               QString("Abdelrahman Mohamed") + QChar(0), "Abdelrahman MohameD b"};
    QRandomGenerator random(7);
    std::vector<DataTableItem> items;
    std::vector<QString> lowered;
    std::vector<DataTableSortKey> keys;
    for (int i = 0; i < count; ++i) {
        const QStringList& some = titles == "short" ? shortOnes : longOnes;
        // At most 300 different names for a list of thousands gives long rows of ties, and with
        // them a test of whether list order is kept across the borders of the runs.
        const QString title = titles == "names" ? QStringLiteral("Name %1").arg(random.bounded(300))
                                                : some.at(int(random.bounded(some.size())));
        const QString value = values.at(int(random.bounded(values.size())));
        // About half the titles are in capitals. They tie with the same title in small letters, so
        // their order shows that the sort lowers both.
        const QString given = random.bounded(2) ? title.toUpper() : title;
        items.push_back(item(QString::number(i), given, {{"k", value}}));
        // The reference is built from the title as given, lowered once, and from the same label
        // value as the item. The three lists share their index with the items.
        lowered.push_back(given.toLower());
        keys.emplace_back(value);
    }
    std::vector<int> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 0);
    // The sign turns the result of each comparison; the sorted list is not reversed. A tie is 0
    // either way, so records 3 and 8 with the same title show as 3, 8 in both directions.
    // Reversing the list would give 8, 3.
    const int sign = int(direction);
    if (byLabel)
        mergeSort(expected, [&](int a, int b) { return sign * keys[size_t(a)].compare(keys[size_t(b)]); });
    else
        mergeSort(expected, [&](int a, int b) {
            return sign * QString::compare(lowered[size_t(a)], lowered[size_t(b)], Qt::CaseSensitive);
        });

    DataTableState state(direction);
    // The function passed to readDataTableRows refers to the local items, while setItems takes
    // them over by move. From here on the list must not be read; what is expected is held as
    // indexes.
    if (onePass)
        state.setRows(readDataTableRows(items.size(), false,
                                        [&items](size_t i, DataTableItem& read, QStringList&) { read = items[i]; }));
    else
        state.setItems(std::move(items));
    if (byLabel) state.setSortBy(0);
    state.choosePageSize(500);
    QStringList shown;
    for (qint64 page = 0; page < state.pageCount(); ++page) {
        shown << ids(state.sortedItems());
        state.nextPage();
    }
    // The id of a record is its index written as text, so the sorted indexes turn straight into
    // the ids to be shown.
    QStringList wanted;
    for (int i : expected) wanted << QString::number(i);
    QCOMPARE(shown, wanted);
}

// The last column says whether the change must show in the order. It guards the test itself: if a
// change had no effect, two states agreeing afterwards would prove nothing.
void TestDataTableState::aNewListOfTheSameRecordsSortsAsAWholeSortWould_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byLabel");
    QTest::addColumn<qint64>("direction");
    // Whether the shown order differs from the first list's.
    QTest::addColumn<bool>("moves");
    QTest::newRow("the same list again") << "none" << false << qint64(1) << false;
    QTest::newRow("one title changed") << "one" << false << qint64(1) << true;
    QTest::newRow("one title changed, descending") << "one" << false << qint64(-1) << true;
    QTest::newRow("titles changed to ties") << "ties" << false << qint64(1) << true;
    QTest::newRow("many titles changed") << "many" << false << qint64(-1) << true;
    QTest::newRow("a record added") << "added" << false << qint64(1) << true;
    QTest::newRow("two records changed places") << "swapped" << false << qint64(1) << true;
    QTest::newRow("the same list, by a label") << "none" << true << qint64(1) << false;
    QTest::newRow("one label changed") << "label" << true << qint64(1) << true;
    QTest::newRow("a title changed, by a label") << "one" << true << qint64(-1) << false;
}

void TestDataTableState::aNewListOfTheSameRecordsSortsAsAWholeSortWould() {
    QFETCH(QString, change);
    QFETCH(bool, byLabel);
    QFETCH(qint64, direction);
    QFETCH(bool, moves);
    const QStringList values{"10", "abc", "9 days", "", "Mar 2024", "#7", "x1y", "-0", "0", "B"};
    QRandomGenerator random(11);
    // The generator is taken by reference and has a fixed seed, so the list is the same on each
    // run. About twenty records share each of the 300 names.
    auto list = [&](int count) {
        std::vector<DataTableItem> items;
        for (int i = 0; i < count; ++i)
            items.push_back(item(QString::number(i), QStringLiteral("Name %1").arg(random.bounded(300)),
                                 {{"k", values.at(int(random.bounded(values.size())))}}));
        return items;
    };
    const std::vector<DataTableItem> first = list(6000);
    std::vector<DataTableItem> second = first;
    if (change == "one") second[4321].title = "name 17";
    if (change == "ties") {
        // With record 100 this makes at least five equal titles, which must show in list order: 5,
        // 77, 100, 2048, 4095. Records 5 and 77 now stand before the one they copy.
        for (size_t i : {5u, 77u, 2048u, 4095u}) second[i].title = second[100].title;
    }
    if (change == "many") {
        // Every seventh record, 858 of 6000, gets one of fifty names. So large a share changes the
        // order in very many places at once.
        for (size_t i = 0; i < second.size(); i += 7) second[i].title = "Name " + QString::number(i % 50);
    }
    // Put in the middle, the new record shifts all those after it by one place, so comparing old
    // and new place by place finds far more differences than one. It has no labels either.
    if (change == "added") second.insert(second.begin() + 3000, item("new", "Name 5"));
    // The records are the same but two stand elsewhere. Their titles have not changed, so the
    // shown order can differ only among records with equal titles, where list order decides.
    if (change == "swapped") std::swap(second[10], second[5000]);
    if (change == "label") second[123].labels = {{"k", "-0"}};

    DataTableState kept(direction);
    // The sort is chosen before there is a list, when no key is known yet. Position 0 becomes "k"
    // once the records are in.
    if (byLabel) kept.setSortBy(0);
    kept.setItems(first);
    // Reading the pages sorts the first list. Without it the state would have no earlier order to
    // go by when the second list comes, and would do the same as the new one.
    const QStringList before = allPages(kept);
    kept.setItems(second);
    DataTableState fresh(direction);
    if (byLabel) fresh.setSortBy(0);
    fresh.setItems(second);
    const QStringList after = allPages(kept);
    QCOMPARE(after, allPages(fresh));
    QCOMPARE(after != before, moves);
}

// One kind of change per row, each named in the body below and tried under the sort it may upset.
// The positions in sortBy count the key "Only", which a single record has; when that goes, "Tag"
// and "Visits" move down by one.
void TestDataTableState::aListChangedInPlaceShowsAsANewTableWould_data() {
    QTest::addColumn<QString>("change");
    // -1 the title sort; 0 "Mixed", 1 "Only", 2 "Tag", 3 "Visits" (while "Only" is there).
    QTest::addColumn<qint64>("sortBy");
    QTest::addColumn<qint64>("direction");
    QTest::addColumn<QString>("search");
    // Sorted by this first, then back to sortBy, before the list changes.
    QTest::addColumn<qint64>("sortedBefore");
    const qint64 title = DataTableState::kSortByTitle;
    QTest::newRow("nothing changed") << "none" << title << qint64(1) << "" << title;
    QTest::newRow("one title") << "one title" << title << qint64(1) << "" << title;
    QTest::newRow("one title, descending") << "one title" << title << qint64(-1) << "" << title;
    QTest::newRow("titles to ties") << "ties" << title << qint64(1) << "" << title;
    QTest::newRow("many titles") << "many titles" << title << qint64(-1) << "" << title;
    QTest::newRow("one title, twice before a drawing") << "twice" << title << qint64(1) << "" << title;
    QTest::newRow("one number, by numbers") << "one visits" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("one number, by numbers, descending") << "one visits" << qint64(3) << qint64(-1) << "" << title;
    QTest::newRow("a number emptied, by numbers") << "visits emptied" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("a number to a text, by numbers") << "visits to text" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("a text back to a number, by numbers") << "visits back" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("one text, by texts") << "one tag" << qint64(2) << qint64(-1) << "" << title;
    QTest::newRow("one value, by mixed values") << "one mixed" << qint64(0) << qint64(1) << "" << title;
    QTest::newRow("a title, by numbers") << "one title" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("a key added") << "key added" << qint64(3) << qint64(1) << "" << title;
    // The one record with this key loses it, so the key sorted by no longer exists and the state
    // has to return to the title sort.
    QTest::newRow("the key sorted by gone") << "key gone" << qint64(1) << qint64(1) << "" << title;
    QTest::newRow("a key gone, by another") << "key gone" << qint64(3) << qint64(1) << "" << title;
    QTest::newRow("no longer found") << "unfound" << title << qint64(1) << "name 1" << title;
    QTest::newRow("found now") << "found" << title << qint64(1) << "name 1" << title;
    QTest::newRow("a label found now") << "tag found" << title << qint64(1) << "zz" << title;
    QTest::newRow("the selected record") << "selected" << title << qint64(1) << "" << title;
    QTest::newRow("back to the sort before") << "one title" << title << qint64(1) << "" << qint64(3);
    QTest::newRow("back to the sort before, by numbers") << "one visits" << qint64(3) << qint64(1) << "" << title;
}

// A new list of the same records in the same places takes over only those
// that differ; what it shows must be what a table given that list anew
// shows after the same choices: order, count, keys, sort and selection.
void TestDataTableState::aListChangedInPlaceShowsAsANewTableWould() {
    QFETCH(QString, change);
    QFETCH(qint64, sortBy);
    QFETCH(qint64, direction);
    QFETCH(QString, search);
    QFETCH(qint64, sortedBefore);
    const QStringList mixed{"10", "abc", "9 days", "", "Mar 2024", "#7", "-0", "0", "B"};
    QRandomGenerator random(5);
    std::vector<DataTableItem> first;
    for (int i = 0; i < 3000; ++i) {
        DataTableLabels labels{{"Mixed", mixed.at(int(random.bounded(mixed.size())))},
                               {"Tag", QStringLiteral("t%1").arg(random.bounded(40))},
                               {"Visits", QString::number(random.bounded(60))}};
        // Inserted second, so this record alone holds four labels, in the order of their keys. It
        // brings "Only" into the list as position 1, and removing label 1 of record 17 takes it
        // out again.
        if (i == 17) labels.insert(1, {"Only", "5"});
        first.push_back(item(QString::number(i), QStringLiteral("Name %1").arg(random.bounded(400)), labels));
    }
    // Gives the value itself and not a copy, so it can be assigned to. "Visits" is the last label
    // in all the records, also in the one with four, until "key added" appends another.
    auto visits = [](DataTableItem& record) -> std::optional<QString>& { return record.labels.back().value; };
    std::vector<DataTableItem> second = first;
    std::vector<DataTableItem> third;
    if (change == "one title" || change == "twice") second[2345].title = "name 17";
    if (change == "twice") {
        third = second;
        third[12].title = "Aaron";
    }
    if (change == "ties")
        for (size_t i : {5u, 77u, 2048u, 2999u}) second[i].title = second[100].title;
    if (change == "many titles")
        for (size_t i = 0; i < second.size(); i += 5) second[i].title = "Name " + QString::number(i % 50);
    if (change == "one visits") visits(second[444]) = "3";
    if (change == "visits emptied") visits(second[444]) = "";
    if (change == "visits to text") visits(second[444]) = "none";
    // Here the first list is the one with a text among the numbers, and the change takes it away.
    // The second list was copied before that edit, so it has to be copied again, or it would
    // differ from the first in another way than intended.
    if (change == "visits back") {
        visits(first[444]) = "none";
        second = first;
        visits(second[444]) = "12";
    }
    if (change == "one tag") second[999].labels[1].value = "t0";
    if (change == "one mixed") second[999].labels[0].value = "-0";
    if (change == "key added") second[321].labels.push_back({"Zeta", "z"});
    if (change == "key gone") second[17].labels.removeAt(1);
    if (change == "unfound" || change == "found") {
        // Finds the first record that is on the right side of the search and moves it to the
        // other: one that matches is retitled "Other", one that does not becomes "Name 1". The
        // word "name" is in the titles alone, so "Other" is not found even if a label holds a 1.
        for (size_t i = 0; i < first.size(); ++i) {
            if (dataTableSearch::matches(dataTableSearch::searchableText(first[i]), {"name", "1"}) ==
                (change == "unfound")) {
                second[i].title = change == "unfound" ? "Other" : "Name 1";
                break;
            }
        }
    }
    // No title or value has "zz" at first, so the search goes from no match to one, brought in by
    // a label and not by the title.
    if (change == "tag found") second[2999].labels[1].value = "zz";
    // Record 7 is one of the two that choose() selects. Its new title moves it in the order while
    // its selection must stay.
    if (change == "selected") second[7].title = "Zed";
    // The list both states must end with. It is a reference, so the lists have to outlive the
    // comparisons below and are passed on as copies.
    const std::vector<DataTableItem>& last = third.empty() ? second : third;

    // The same choices for each state, so that what may differ between them is only the way the
    // records came in. The position given has to be right for the keys the state holds at that
    // time.
    auto choose = [&](DataTableState& state, qint64 by) {
        state.setSortBy(by);
        state.setSearchTerm(search);
        state.itemSelectToggle("7", true);
        state.itemSelectToggle("100", true);
    };
    auto prepare = [&](DataTableState& state) {
        state.setItems(first);
        choose(state, sortBy);
        // Sorting and reading the pages by another key first means the list has been put in order
        // both ways before it changes. Whatever is kept of the other order has to follow the
        // change as well.
        if (sortedBefore != sortBy) {
            state.setSortBy(sortedBefore);
            allPages(state);
            state.setSortBy(sortBy);
        }
        return allPages(state);
    };
    // The same change handed over as the records that differ alone.
    auto differing = [](const std::vector<DataTableItem>& from, const std::vector<DataTableItem>& to) {
        // Compares place by place, so both lists must hold the same records in the same order; the
        // changes above keep to that. With nothing changed the result is empty, which
        // replaceItems() must accept.
        std::vector<DataTableItem> out;
        for (size_t i = 0; i < to.size(); ++i)
            if (!(from[i] == to[i])) out.push_back(to[i]);
        return out;
    };
    DataTableState kept(direction);
    const QStringList before = prepare(kept);
    DataTableState byRecords(direction);
    prepare(byRecords);
    QVERIFY(byRecords.replaceItems(differing(first, second)));
    if (!third.empty()) {
        allPages(byRecords);
        QVERIFY(byRecords.replaceItems(differing(second, third)));
    }
    // Remembered by name because the position can move: when "Only" goes, "Visits" changes from 3
    // to 2 while it is still the key sorted by. An empty name stands for the title sort.
    const QString sortedKey = sortBy < 0 ? QString() : kept.nonNullLabels().value(sortBy);
    kept.setItems(second);
    if (!third.empty()) {
        // The pages are read between the two changes, so the second one meets a state that has
        // already brought its order up to date with the first.
        allPages(kept);
        kept.setItems(third);
    }
    const QStringList after = allPages(kept);
    // The same key sorted by, but for the one gone (back to the title sort).
    const bool keyGone = change == "key gone" && sortBy == 1;
    QCOMPARE(kept.sortBy() < 0 ? QString() : kept.nonNullLabels().value(kept.sortBy()),
             keyGone ? QString() : sortedKey);
    DataTableState fresh(direction);
    fresh.setItems(last);
    // The position is taken from the kept state and not from the row, since the new state knows
    // the last list's keys alone. With "Only" gone, 3 would point past them where 2 is meant.
    choose(fresh, kept.sortBy());
    QCOMPARE(after, allPages(fresh));
    QCOMPARE(kept.filteredCount(), fresh.filteredCount());
    QCOMPARE(kept.labels(), fresh.labels());
    QCOMPARE(kept.sortBy(), fresh.sortBy());
    QCOMPARE(kept.selectedIds(), fresh.selectedIds());
    // The records handed over alone must lead to the same table as the full list, in rows, count,
    // keys and sort.
    QCOMPARE(allPages(byRecords), after);
    QCOMPARE(byRecords.filteredCount(), fresh.filteredCount());
    QCOMPARE(byRecords.labels(), fresh.labels());
    QCOMPARE(byRecords.sortBy(), fresh.sortBy());
    if (change == "none") QCOMPARE(after, before);
    // Going back to the other sort must show the changed records. A title changed while the table
    // was sorted by numbers has to be in its new place as soon as titles are sorted by again.
    if (sortedBefore != sortBy) {
        kept.setSortBy(sortedBefore);
        fresh.setSortBy(sortedBefore);
        byRecords.setSortBy(sortedBefore);
        QCOMPARE(allPages(kept), allPages(fresh));
        QCOMPARE(allPages(byRecords), allPages(fresh));
    }
}

void TestDataTableState::rowsMadeWhenReadShowAsWholeItemsWould_data() {
    // -1 the title sort; 0 "Mixed", 1 "Only", 2 "Tag", 3 "Visits".
    QTest::addColumn<qint64>("sortBy");
    QTest::addColumn<qint64>("direction");
    QTest::addColumn<QString>("search");
    // "none"; "records": a few records handed over whole; "keys": one of
    // them with a key no record had; "gone": the only record with a key
    // loses it.
    QTest::addColumn<QString>("change");
    // Whether the rows tell their label keys without being made whole.
    QTest::addColumn<bool>("keysOfHeads");
    // Whether the heads, their keys and their titles are read in one pass
    // over the records (readDataTableRows).
    QTest::addColumn<bool>("onePass");
    const qint64 title = DataTableState::kSortByTitle;
    // Three ways of handing over heads: with their keys in a separate list, without keys, and read
    // together with their keys in one pass. One pass without the keys is not among them.
    for (auto [keys, onePass] : {std::pair(true, false), std::pair(false, false), std::pair(true, true)}) {
        const char* by = onePass ? "read in one pass" : (keys ? "keys of heads" : "keys of items");
        QTest::addRow("title sort, %s", by) << title << qint64(1) << ""
                                            << "none" << keys << onePass;
        QTest::addRow("title sort, descending, %s", by) << title << qint64(-1) << ""
                                                        << "none" << keys << onePass;
        QTest::addRow("by numbers, %s", by) << qint64(3) << qint64(1) << ""
                                            << "none" << keys << onePass;
        QTest::addRow("by mixed values, descending, %s", by) << qint64(0) << qint64(-1) << ""
                                                             << "none" << keys << onePass;
        QTest::addRow("searched, %s", by) << title << qint64(1) << "name 1"
                                          << "none" << keys << onePass;
        // A head has no labels and no title holds "t3", so a match can only come from the whole
        // item: the tags t3 and t30 to t39.
        QTest::addRow("a label searched, %s", by) << title << qint64(1) << "t3"
                                                  << "none" << keys << onePass;
        QTest::addRow("records changed, %s", by) << title << qint64(1) << ""
                                                 << "records" << keys << onePass;
        QTest::addRow("records changed, by numbers, %s", by) << qint64(3) << qint64(-1) << ""
                                                             << "records" << keys << onePass;
        QTest::addRow("records changed, searched, %s", by) << title << qint64(1) << "name 2"
                                                           << "records" << keys << onePass;
        QTest::addRow("a key added, %s", by) << qint64(3) << qint64(1) << ""
                                             << "keys" << keys << onePass;
        // Position 1 is "Only", held by record 17 alone. Once that record is handed over without
        // it, both states must be back at the title sort.
        QTest::addRow("the key sorted by gone, %s", by) << qint64(1) << qint64(1) << ""
                                                        << "gone" << keys << onePass;
    }
}

// A list of heads made whole as they are read must show what the list of
// the whole items shows: rows, order, items, counts, keys and sort, also
// after records are handed over alone; and a page of the title sort makes
// that page's items alone.
void TestDataTableState::rowsMadeWhenReadShowAsWholeItemsWould() {
    QFETCH(qint64, sortBy);
    QFETCH(qint64, direction);
    QFETCH(QString, search);
    QFETCH(QString, change);
    QFETCH(bool, keysOfHeads);
    QFETCH(bool, onePass);
    const QStringList mixed{"10", "abc", "9 days", "", "Mar 2024", "#7", "-0", "0", "B"};
    QRandomGenerator random(11);
    // What the store holds: the rows read it when they are made.
    auto store = std::make_shared<QHash<QString, DataTableItem>>();
    std::vector<DataTableItem> whole;
    for (int i = 0; i < 3000; ++i) {
        DataTableLabels labels{{"Mixed", mixed.at(int(random.bounded(mixed.size())))},
                               {"Tag", QStringLiteral("t%1").arg(random.bounded(40))},
                               {"Visits", QString::number(random.bounded(60))}};
        if (i == 17) labels.insert(1, {"Only", "5"});
        DataTableItem record = item(QString::number(i), QStringLiteral("Name %1").arg(random.bounded(400)), labels);
        record.archived = i % 7 == 0;
        // The avatar and the labels are missing from the heads. Comparing whole rows therefore
        // shows whether an item was really made, which comparing ids and titles would not.
        if (i % 5 == 0) record.avatar = QStringLiteral("p%1.jpg").arg(i);
        whole.push_back(record);
        store->insert(record.id, record);
    }
    // Counts how many items are made. It is atomic so that the count also holds if rows are made
    // on more than one thread.
    auto made = std::make_shared<std::atomic<int>>(0);
    auto headOf = [](const DataTableItem& record) {
        DataTableItem head;
        head.id = record.id;
        head.title = record.title;
        head.archived = record.archived;
        return head;
    };
    DataTableRows rows;
    if (onePass) {
        rows = readDataTableRows(whole.size(), true, [&](size_t i, DataTableItem& head, QStringList& keys) {
            head = headOf(whole[i]);
            for (const DataTableLabel& label : whole[i].labels) keys << label.key;
        });
        QCOMPARE(rows.labelKeys.size(), whole.size());
        // The keys read in the pass must stay with their record and in the record's own order.
        // Record 17 with its fourth key would show a shift by one place.
        for (size_t i = 0; i < whole.size(); ++i) {
            QStringList keys;
            for (const DataTableLabel& label : whole[i].labels) keys << label.key;
            QCOMPARE(rows.labelKeys[i], keys);
        }
    } else {
        for (const DataTableItem& record : whole) rows.items.push_back(headOf(record));
    }
    // Set after the rows are filled, because the result of readDataTableRows is assigned over the
    // whole object. The item is read by id at the time of the call, so it reflects the store as it
    // is then and not as it was when the heads were listed.
    rows.make = [store, made](const DataTableItem& head) {
        ++*made;
        return store->value(head.id);
    };
    // One list of keys for each head, in the order of the heads. When the lists are left out, the
    // state can learn the keys only by making the items.
    if (keysOfHeads && !onePass) {
        for (const DataTableItem& head : rows.items) {
            QStringList keys;
            for (const DataTableLabel& label : store->value(head.id).labels) keys << label.key;
            rows.labelKeys.push_back(keys);
        }
    }
    DataTableState eager(direction);
    DataTableState lazy(direction);
    eager.setItems(whole);
    lazy.setRows(rows);
    // Both states get the same choices before any row is read. With heads, none of these calls may
    // make an item, which the count below depends on.
    for (DataTableState* state : {&eager, &lazy}) {
        state->setSortBy(sortBy);
        state->setSearchTerm(search);
        state->itemSelectToggle("7", true);
    }
    // Every row shown, whole, page after page.
    auto shown = [](DataTableState& state) {
        state.choosePageSize(500);
        // Copies of the whole items are kept, not the pointers, so the rows of all pages can be
        // compared field by field after the walk.
        std::vector<DataTableItem> out;
        for (qint64 page = 0; page < state.pageCount(); ++page) {
            for (const DataTableItem* row : state.sortedItems()) out.push_back(*row);
            state.nextPage();
        }
        return out;
    };
    // This has to come before shown(), which raises the page size and reads every row. Without a
    // search the title sort needs only what the heads hold.
    if (sortBy < 0 && search.isEmpty()) {
        QCOMPARE(lazy.sortedItems().size(), qsizetype(DataTableState::kInitialPerPage));
        QCOMPARE(lazy.nonNullLabels(), eager.nonNullLabels());
        // The first page makes 50 items. If the keys came with the heads that is all; if not,
        // reading the keys makes all 3000 as well, which gives 3050. The page's rows are counted
        // twice then, as the page was read first.
        QCOMPARE(made->load(), int(DataTableState::kInitialPerPage) + (keysOfHeads ? 0 : int(whole.size())));
    }
    QCOMPARE(lazy.labels(), eager.labels());
    QVERIFY(shown(lazy) == shown(eager));

    std::vector<DataTableItem> changed;
    // Edits a copy, puts it back into the store and notes it for replaceItems. Store and handed
    // record must be the same, or a row made again later would differ from the one replaced.
    auto changeRecord = [&](int i, auto edit) {
        DataTableItem record = store->value(QString::number(i));
        edit(record);
        store->insert(record.id, record);
        changed.push_back(record);
    };
    if (change == "records") {
        changeRecord(5, [](DataTableItem& r) { r.title = "Aaron"; });
        changeRecord(444, [](DataTableItem& r) { r.labels.back().value = "3"; });
        // The tag now holds both words of the search "name 2", so the record is found through a
        // label whatever number its title has.
        changeRecord(2999, [](DataTableItem& r) { r.labels[1].value = "name 2"; });
    }
    if (change == "keys") changeRecord(321, [](DataTableItem& r) { r.labels.push_back({"Zeta", "z"}); });
    if (change == "gone") changeRecord(17, [](DataTableItem& r) { r.labels.removeAt(1); });
    if (!changed.empty()) {
        QVERIFY(eager.replaceItems(changed));
        QVERIFY(lazy.replaceItems(changed));
    }
    QCOMPARE(lazy.sortBy(), eager.sortBy());
    QCOMPARE(lazy.filteredCount(), eager.filteredCount());
    QCOMPARE(lazy.labels(), eager.labels());
    QVERIFY(shown(lazy) == shown(eager));
    QCOMPARE(lazy.selectedIds(), eager.selectedIds());
    // Looked up by id and not through a page, so this holds also when the search has dropped the
    // record. The lazy state must give the whole item, with its labels, and not the head.
    QCOMPARE(*lazy.item("444"), *eager.item("444"));
    // The other way round, sorted from the records as they are now.
    eager.toggleSortDirection();
    lazy.toggleSortDirection();
    QVERIFY(shown(lazy) == shown(eager));
    // The full list in its own order, including rows the search kept off the pages: here too the
    // heads must not show through.
    QVERIFY(lazy.items() == eager.items());
}

// A head is made whole from the record as it is then: a record renamed
// since the list was read sorts by its new title once the titles are
// sorted again, whether they came read with the heads or not.
void TestDataTableState::aRecordRenamedBeforeItsRowIsMadeSortsByItsNewTitle() {
    for (bool onePass : {false, true}) {
        auto store = std::make_shared<QHash<QString, DataTableItem>>();
        std::vector<DataTableItem> records;
        for (int i = 0; i < 3000; ++i) {
            // Titles repeat after 700, so each is shared by four or five records. "Name 0" comes
            // first, and of those that have it record 0 stands first in the list.
            records.push_back(item(QString::number(i), QStringLiteral("Name %1").arg(i % 700)));
            store->insert(records.back().id, records.back());
        }
        DataTableRows rows;
        if (onePass)
            rows = readDataTableRows(records.size(), true,
                                     [&records](size_t i, DataTableItem& head, QStringList&) { head = records[i]; });
        else
            rows.items = records;
        // Assigned last, since the one-pass branch replaces the whole object. The function shares
        // the store, so the renaming below reaches rows that have not been made yet.
        rows.make = [store](const DataTableItem& head) { return store->value(head.id); };
        DataTableState lazy;
        lazy.setRows(std::move(rows));
        // Puts the titles in order by the names as first read, before the store changes, and makes
        // the first page. Record 2999 is not on it and remains a head until its page is read.
        QCOMPARE(lazy.sortedItems().first()->id, QString("0"));
        (*store)["2999"].title = "Aaron";
        (void)allPages(lazy);
        // Turning the direction makes the state sort the titles again, this time with the new name
        // of the record made meanwhile. The comparison state is made descending to match.
        lazy.toggleSortDirection();
        std::vector<DataTableItem> now;
        for (const DataTableItem& record : records) now.push_back(store->value(record.id));
        DataTableState fresh(-1);
        fresh.setItems(now);
        QCOMPARE(allPages(lazy), allPages(fresh));
        // "Aaron" comes before every "Name", so when descending it must be the very last row.
        QCOMPARE(allPages(lazy).last(), QString("2999"));
    }
}

// Records handed over alone must each be held: one that is not, or one
// given twice, changes nothing, and the list stays as it was.
void TestDataTableState::recordsNotHeldAreRefusedWhole() {
    // In both cases the first record given is a valid change to r3. If records were taken over one
    // by one, that change would already be in the list when the second one is refused.
    struct Case {
        const char* name;
        std::vector<DataTableItem> given;
    };
    const std::vector<Case> cases{
        {"one not held", {item("r3", "Changed"), item("elsewhere", "New")}},
        {"one given twice", {item("r3", "Changed"), item("r3", "Again")}},
    };
    for (const Case& c : cases) {
        DataTableState state;
        state.setItems(numbered(30));
        const QStringList before = allPages(state);
        QVERIFY2(!state.replaceItems(c.given), c.name);
        QCOMPARE(allPages(state), before);
        // Index 2 counts from 0, so this is r3 as first made, "Patient 003". Neither "Changed" nor
        // "Again" may have reached it.
        QCOMPARE(state.item("r3")->title, numbered(30)[2].title);
    }
}

// A list equal to the one held changes nothing: the records handed out
// stay valid and in place.
void TestDataTableState::anEqualListKeepsTheRecordsHeld() {
    DataTableState state;
    state.setItems(numbered(30));
    // Pointers to the records held. Comparing the two lists below compares addresses, so it passes
    // only if the records were left where they were, not if they were replaced by equal ones.
    const QList<const DataTableItem*> rows = state.sortedItems();
    state.setItems(numbered(30));
    QCOMPARE(state.sortedItems(), rows);
    QCOMPARE(rows.first()->id, QString("r1"));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// .moc has to be included at the end, after the class.
KALVO_CORE_TEST_MAIN(TestDataTableState)
#include "test_data_table_state.moc"
