// The base record and the readers and printers every record kind shares:
// base reading and its type errors, the sparse base JSON form, the row
// form's stamps, number and list printing, flags, lists and numeric text.
#include <QObject>
#include <QTest>
#include <optional>
#include <cmath>
#include <limits>

#include "core/json_readers.h"
#include "core/model.h"
#include "core/printed_form.h"
#include "core/record_error.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/record_reading.h"
#include "support/test_main.h"
#include "utils/clock.h"

using namespace kalvo;
using kalvo::test::dumped;
using kalvo::test::failureOf;

namespace {

// The smallest record kind: it adds no fields to Model, so what the tests read and print is the
// base alone.
class Plain : public Model {
public:
    static Plain fromJson(const Json& map) {
        Plain p;
        p.readBase(map);
        return p;
    }
};

// "~" stands for an escaped quote (JSON text inside JSON).
Json parsed(QString text) { return Json::parse(text.replace(QLatin1Char('~'), QStringLiteral("\\\"")).toStdString()); }


}  // namespace

// Most tests run over tables of rows. In them failureOf() turns the outcome of a read into a text:
// "" when it succeeds, "type" for a value of the wrong JSON kind, "format" for one that does not
// read as a number. When a row expects a failure, its expected value is a filler that is not
// compared.
class TestModelRecords : public QObject {
    Q_OBJECT

private slots:
    // The fake clock reads a local variable of rowFormStampsTheRecord, so it has to leave the seam
    // before other code asks for the time. Cleanup runs even when a check there fails and returns
    // early.
    void cleanup() { _clock.reset(); }

    void newRecordHasOnlyAFreshId() {
        const Plain a = Plain::fromJson(Json::object());
        const Plain b = Plain::fromJson(Json::object());
        QCOMPARE(a.id.size(), 15);
        QVERIFY(a.id != b.id);
        // Ids are made of lower-case letters and digits, 36 possible characters in each of the 15
        // places.
        for (QChar c : a.id) QVERIFY(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789").contains(c));
        QVERIFY(!a.archived.has_value());
        QCOMPARE(a.title(), QString());
        QVERIFY(!a.createdAt && !a.updatedAt);
        // Fields without a value are left out of the JSON form, neither null nor empty, so a new
        // record prints its id and nothing else.
        QCOMPARE(dumped(a.toJson()), QString(R"({"id":")" + a.id + R"("})"));
    }

    void baseReading_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failure");
        // The input names the title first and the output names it last: the printed order is fixed
        // and does not follow the input.
        QTest::newRow("all keys") << R"({"title":"Ann","id":"r1","updated_at":20,"created_at":10,"archived":false})"
                                  << R"({"id":"r1","created_at":10,"updated_at":20,"archived":false,"title":"Ann"})"
                                  << "";
        // A null counts as a missing key, even for fields that refuse other wrong kinds.
        QTest::newRow("nulls keep defaults") << R"({"id":"r1","title":null,"archived":null,"created_at":null})"
                                             << R"({"id":"r1"})" << "";
        QTest::newRow("archived 1") << R"({"id":"r1","archived":1})" << R"({"id":"r1","archived":true})" << "";
        QTest::newRow("archived 0") << R"({"id":"r1","archived":0})" << R"({"id":"r1","archived":false})" << "";
        // A text for archived is passed over and the field stays unset. The title and the stamps
        // are stricter and fail on a wrong kind, as the rows below show.
        QTest::newRow("archived as text") << R"({"id":"r1","archived":"true"})" << R"({"id":"r1"})" << "";
        // Fractions are cut towards zero, so -5.7 becomes -5 and not -6.
        QTest::newRow("fraction truncated") << R"({"id":"r1","created_at":1700000000123.9,"updated_at":-5.7})"
                                            << R"({"id":"r1","created_at":1700000000123,"updated_at":-5})" << "";
        QTest::newRow("id not text") << R"({"id":7})" << "" << "type";
        QTest::newRow("title not text") << R"({"id":"r1","title":["x"]})" << "" << "type";
        QTest::newRow("stamp as text") << R"({"id":"r1","created_at":"10"})" << "" << "type";
        QTest::newRow("stamp as flag") << R"({"id":"r1","updated_at":true})" << "" << "type";
    }
    void baseReading() {
        QFETCH(QString, input);
        QFETCH(QString, json);
        QFETCH(QString, failure);
        Plain p;
        // The assignment happens inside the lambda, so a failed read leaves p as it was made, and
        // nothing more is checked for that row.
        QCOMPARE(failureOf([&] { p = Plain::fromJson(parsed(input)); }), failure);
        if (failure.isEmpty()) {
            QCOMPARE(dumped(p.toJson()), json);
            // The JSON form reads back to the same record.
            QVERIFY(Plain::fromJson(p.toJson()) == p);
        }
    }

    void rowFormStampsTheRecord() {
        qint64 nowMs = 1700000000000;
        // The lambda holds nowMs by reference, so raising the variable later moves the clock
        // without installing another one.
        _clock.emplace(clockSeam(), std::make_shared<test::FakeClock>(
                                        std::function<QDateTime()>([&] { return QDateTime::fromMSecsSinceEpoch(nowMs); })));
        Plain p = Plain::fromJson(parsed(R"({"id":"r1","title":"T"})"));
        // The first row form finds no stamps and sets both to the current time.
        QCOMPARE(dumped(p.toDatabaseJson()),
                 QString(R"({"id":"r1","created_at":1700000000000,"updated_at":1700000000000,"title":"T"})"));
        nowMs += 5000;
        const Json second = p.toDatabaseJson();
        // toDatabaseJson() changes the record itself as well as its output. On the second call,
        // five seconds later, created_at keeps its first value and updated_at moves on from
        // 1700000000000 to 1700000005000.
        QCOMPARE(*p.createdAt, 1700000000000);
        QCOMPARE(*p.updatedAt, 1700000005000);
        QCOMPARE(second["created_at"].get<qint64>(), 1700000000000);
        QCOMPARE(second["updated_at"].get<qint64>(), 1700000005000);
        // The JSON form now carries the stamps too.
        QCOMPARE(dumped(p.toJson()),
                 QString(R"({"id":"r1","created_at":1700000000000,"updated_at":1700000005000,"title":"T"})"));
    }

    // The rows mark the borders of the printed form. From 0.000001 up to below 1e21 a number
    // prints plainly, and a whole one gets ".0". Outside that range it prints with an exponent,
    // where 1e21 gets no ".0" and a positive exponent shows its plus sign.
    void numbersPrint_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("printed");
        QTest::newRow("whole") << 150.0 << "150.0";
        QTest::newRow("million") << 1500000.0 << "1500000.0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("shortest") << 0.1 << "0.1";
        // The digits are the fewest that read back to the same double. The sum of 0.1 and 0.2 is
        // not the double nearest to 0.3, so it needs seventeen of them.
        QTest::newRow("sum shows its digits") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -3.0 << "-3.0";
        QTest::newRow("negative fraction") << -0.25 << "-0.25";
        QTest::newRow("negative exponent") << -1.5e-7 << "-1.5e-7";
        // The sign of a negative zero is kept, although -0.0 == 0.0 holds in C++.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("small plain") << 0.000001 << "0.000001";
        QTest::newRow("small exponent") << 1.5e-7 << "1.5e-7";
        QTest::newRow("large plain") << 1e20 << "100000000000000000000.0";
        QTest::newRow("large exponent") << 1e21 << "1e+21";
        QTest::newRow("large with digits") << 1.25e22 << "1.25e+22";
        QTest::newRow("not a number") << std::nan("") << "NaN";
        QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void numbersPrint() {
        QFETCH(double, value);
        QFETCH(QString, printed);
        QCOMPARE(printNumber(value), printed);
    }

    void listsPrint() {
        QCOMPARE(printedList({}), QString("[]"));
        // A list with one empty text prints like an empty list, so the printed form cannot tell
        // the two apart.
        QCOMPARE(printedList({""}), QString("[]"));
        QCOMPARE(printedList({"a", "b"}), QString("[a, b]"));
    }

    // Where the value decides the lenient result, the fallback is its opposite, so a reader that
    // merely returned the fallback would fail the row. In the rows "missing", "null", "text no"
    // and "list" the fallback is the expected result. The strict reader takes real flags and
    // numbers and gives nothing for texts, even "1".
    void flags_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("lenient");
        QTest::addColumn<int>("strict");  // -1: none
        QTest::newRow("missing") << "" << true << true << -1;
        QTest::newRow("null") << "null" << true << true << -1;
        QTest::newRow("flag") << "false" << true << false << 0;
        QTest::newRow("number 2") << "2" << false << true << 1;
        QTest::newRow("number 0") << "0" << true << false << 0;
        QTest::newRow("fraction") << "0.5" << false << true << 1;
        QTest::newRow("TRUE") << R"("TRUE")" << false << true << -1;
        QTest::newRow("text 1") << R"("1")" << false << true << -1;
        QTest::newRow("text False") << R"("False")" << true << false << -1;
        QTest::newRow("text 0") << R"("0")" << true << false << -1;
        QTest::newRow("text no") << R"("no")" << true << true << -1;
        QTest::newRow("list") << "[1]" << false << false << -1;
    }
    void flags() {
        QFETCH(QString, value);
        QFETCH(bool, fallback);
        QFETCH(bool, lenient);
        QFETCH(int, strict);
        const Json v = value.isEmpty() ? Json() : parsed(value);
        // An empty column stands for a key that is not there and is passed as a null pointer. The
        // "null" row passes a pointer to a JSON null instead, and both must act alike.
        const Json* at = value.isEmpty() ? nullptr : &v;
        QCOMPARE(readFlag(at, fallback), lenient);
        const auto s = readStrictFlag(at);
        // Folds the optional flag into one int: -1 for none, 0 for false, 1 for true.
        QCOMPARE(s ? int(*s) : -1, strict);
    }

    void numericText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("failure");
        QTest::newRow("whole number") << "40" << 40.0 << "";
        QTest::newRow("real") << "12.25" << 12.25 << "";
        QTest::newRow("text") << R"("12.5")" << 12.5 << "";
        // Blanks around the number are ignored, but a text with no number in it fails, as the
        // "empty text" row shows.
        QTest::newRow("text with blanks") << R"(" 7 ")" << 7.0 << "";
        // Exponents are accepted in texts: -3e2 is -3 times 100, so -300.
        QTest::newRow("negative text") << R"("-3e2")" << -300.0 << "";
        QTest::newRow("not a number") << R"("abc")" << 0.0 << "format";
        QTest::newRow("empty text") << R"("")" << 0.0 << "format";
        // Common parsers such as strtod accept "inf". It is refused here, so a price cannot become
        // infinite through a text.
        QTest::newRow("infinite text") << R"("inf")" << 0.0 << "format";
        // A flag is not taken for 0 or 1. Flags and lists fail as "format", the same as unreadable
        // text, and not as "type".
        QTest::newRow("flag") << "true" << 0.0 << "format";
        QTest::newRow("list") << "[1]" << 0.0 << "format";
    }
    void numericText() {
        QFETCH(QString, value);
        QFETCH(double, number);
        QFETCH(QString, failure);
        double read = 0;
        QCOMPARE(failureOf([&] { read = readNumericText(parsed(value), "price"); }), failure);
        if (failure.isEmpty()) QCOMPARE(read, number);
    }

    // "none" and "[]" differ: the first is an unset optional, because the value was no list of
    // texts, the second a list that was read and is empty.
    void textLists_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("list");  // printed; "none" when not read
        QTest::addColumn<QString>("failure");
        QTest::newRow("list") << R"(["a","b"])" << "[a, b]" << "";
        QTest::newRow("JSON text") << R"("[~a~,~b~]")" << "[a, b]" << "";
        QTest::newRow("empty JSON text") << R"("[]")" << "[]" << "";
        QTest::newRow("plain text") << R"("a")" << "none" << "";
        QTest::newRow("text of numbers") << R"("[1,2]")" << "none" << "";
        QTest::newRow("text of a map") << R"("{}")" << "none" << "";
        QTest::newRow("number") << "5" << "none" << "";
        QTest::newRow("map") << R"({"a":"b"})" << "none" << "";
        // A real JSON list with a wrong element fails, whereas the same mistake inside a JSON
        // text, as in "text of numbers", just gives none.
        QTest::newRow("list holding a number") << R"(["a",1])" << "" << "type";
        // Texts read past the quick path for plain lists give the same.
        QTest::newRow("JSON text with spaces") << "\" [ ~a~ ,\\n ~b~ ] \"" << "[a, b]" << "";
        QTest::newRow("JSON text with an escape") << "\"[~a\\\\~b~,~c\\\\u0041~]\"" << "[a\"b, cA]" << "";
        QTest::newRow("JSON text in Arabic") << R"("[~أحمد~,~b~]")" << "[أحمد, b]" << "";
        // The empty element is kept and still counts, which the comma in "[, b]" shows.
        QTest::newRow("JSON text with an empty text") << R"("[~~,~b~]")" << "[, b]" << "";
        // From here on the text starts like a list but is malformed or holds something other than
        // texts. It is passed over quietly, not reported as a failure.
        QTest::newRow("JSON text and more") << R"("[~a~] x")" << "none" << "";
        QTest::newRow("unclosed JSON text") << "\"[~a~\"" << "none" << "";
        QTest::newRow("unclosed text in JSON text") << R"("[~a]")" << "none" << "";
        QTest::newRow("JSON text with a trailing comma") << R"("[~a~,]")" << "none" << "";
        QTest::newRow("JSON text of a nested list") << R"("[[~a~]]")" << "none" << "";
    }
    void textLists() {
        QFETCH(QString, value);
        QFETCH(QString, list);
        QFETCH(QString, failure);
        std::optional<QStringList> read;
        QCOMPARE(failureOf([&] { read = readTextList(parsed(value), "tags"); }), failure);
        if (failure.isEmpty()) QCOMPARE(read ? printedList(*read) : QString("none"), list);
    }

    // A peer's JSON is read only within the depth bound; brackets inside
    // strings and escaped quotes do not count, and nothing deep is built.
    void peerJsonDepth_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("fault");
        // Puts all openers before all closers: nested(3, '[', ']') gives [[[]]], whose depth is 3.
        const auto nested = [](int depth, char open, char close) {
            return QByteArray(depth, open) + QByteArray(depth, close);
        };
        using F = PeerJson::Fault;
        QTest::newRow("flat object") << QByteArray(R"({"a":1})") << int(F::none);
        // The bound is inclusive: 64 levels are read and 65 are refused.
        QTest::newRow("64 arrays") << nested(64, '[', ']') << int(F::none);
        QTest::newRow("65 arrays") << nested(65, '[', ']') << int(F::tooDeep);
        QTest::newRow("100,000 arrays") << nested(100000, '[', ']') << int(F::tooDeep);
        QTest::newRow("60,000 in a key's value")
            << (QByteArray(R"({"username":)") + nested(60000, '[', ']') + "}") << int(F::tooDeep);
        // Builds {"a":{"a": ... 1}} with 70 objects, so objects are held to the same bound as
        // arrays.
        QTest::newRow("objects past the bound")
            << (QByteArray().append(QByteArray(R"({"a":)").repeated(70))
                    .append("1").append(QByteArray(70, '}')))
            << int(F::tooDeep);
        // The real depth is 1. Counting the 5000 brackets in the string would refuse a harmless
        // list.
        QTest::newRow("brackets in a string")
            << (QByteArray("[\"") + QByteArray(5000, '[') + "\"]") << int(F::none);
        // The text begins with an opening bracket, a quote and an escaped quote. Taking that
        // escaped quote for the end of the string would make the 5000 braces count as levels.
        QTest::newRow("escaped quote keeps the string open")
            << (QByteArray(R"(["\")") + QByteArray(5000, '{') + "\"]") << int(F::none);
        QTest::newRow("not JSON") << QByteArray("{nope") << int(F::notJson);
        // Closers without openers are a syntax fault, not a depth fault.
        QTest::newRow("unbalanced closers") << QByteArray("]]]]") << int(F::notJson);
    }

    void peerJsonDepth() {
        QFETCH(QByteArray, text);
        QFETCH(int, fault);
        const PeerJson read = parsePeerJson(std::string_view(text.constData(), size_t(text.size())));
        QCOMPARE(int(read.fault), fault);
        // The value is discarded exactly when there is a fault, so a caller that checks ok() gets
        // a usable value.
        QCOMPARE(read.ok(), !read.value.is_discarded());
        // An accepted text must give the same value as the plain parser. That parser is reached
        // for accepted rows alone, so the very deep texts are not handed to it.
        if (read.ok()) QCOMPARE(QByteArray::fromStdString(read.value.dump()), QByteArray::fromStdString(Json::parse(text.toStdString()).dump()));
    }

private:
    // Empty except while rowFormStampsTheRecord runs; the other tests use the clock that is
    // already in place.
    std::optional<test::InstalledSeam<Clock>> _clock;
};

KALVO_CORE_TEST_MAIN(TestModelRecords)
#include "test_model_records.moc"
