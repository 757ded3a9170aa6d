// Date patterns in the five interface languages: names, day-half markers,
// numbers, quoting, and the day-or-month-first choice.
#include "services/localization/date_patterns.h"
#include "services/localization/localization.h"
#include "support/test_main.h"

using namespace kalvo;

namespace {
// The month and day count from 1 and the time parts default to zero, so at(2024, 9, 1) is the
// start of 1 September. No time zone is given, so the value is in local time, and its fields read
// back as they were passed in.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}
}  // namespace

// patterns() hands the language code to the formatter itself, so its rows do not depend on the
// interface language. followsTheInterfaceLanguage() leaves the code out and therefore has to
// switch the shared locale().
class TestDatePatterns : public QObject {
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
    void followsTheInterfaceLanguage();
    void dayOrMonthFirst_data();
    void dayOrMonthFirst();
    void invalidDateGivesEmptyText();
};

// The rows common to all five languages come from the loop and carry the code in their names,
// which keeps the names apart. The rows after it each pin down one pattern letter or quoting rule,
// mostly in English.
void TestDatePatterns::patterns_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");

    // Day 5 and month 2 differ and both have one digit, so a swapped order or a missing leading
    // zero shows up in the text: "d/MM" gives 5/02 and "MM/d" gives 02/5.
    const QDateTime midnight = at(2024, 2, 5, 0, 0);
    const QDateTime oneInTheAfternoon = at(2024, 2, 5, 13, 0);
    const QDateTime cardTime = at(2024, 2, 5, 14, 30);  // a Monday

    // The initialisers below fill the fields by position, so a new field needs a value at the same
    // place in all five rows. The texts are UTF-8 and have to be read with fromUtf8.
    struct Language {
        const char* code;
        const char* midnight;
        const char* one;
        const char* weekday;
        const char* monthYear;
        // The "E" of this line is the short weekday in four of the languages, but Arabic shows the
        // full name, the same text as in the weekday field.
        const char* card;
        // Taken from 1 September rather than from the card date, because the short forms differ
        // there in both length and dot: Sep, sept., sept, Sept.
        const char* shortMonth;
        const char* hh;
    };
    // The Spanish markers hold a no-break space between "a." and "m."; with an ordinary space the
    // comparison fails although the two look alike.
    const Language languages[] = {
        {"en", "12 AM", "1 PM", "Monday", "February 2024", "Mon 5/02 2024 - 02:30 PM", "Sep 2024", "01 PM"},
        {"fr", "12 AM", "1 PM", "lundi", "février 2024", "lun. 5/02 2024 - 02:30 PM", "sept. 2024", "01 PM"},
        {"ar_DZ", "12 ص", "1 م", "الاثنين", "فيفري 2024", "الاثنين 5/02 2024 - 02:30 م", "سبتمبر 2024", "01 م"},
        {"es", "12 a.\u00A0m.", "1 p.\u00A0m.", "lunes", "febrero 2024", "lun 5/02 2024 - 02:30 p.\u00A0m.", "sept 2024", "01 p.\u00A0m."},
        {"de", "12 AM", "1 PM", "Montag", "Februar 2024", "Mo. 5/02 2024 - 02:30 PM", "Sept. 2024", "01 PM"},
    };
    for (const auto& l : languages) {
        const QString c = QString::fromLatin1(l.code);
        // Hour 0 reads as 12 on the twelve-hour clock. The text behind qPrintable lives only until
        // the end of the statement, which is enough because newRow copies the name.
        QTest::newRow(qPrintable(c + " h a midnight")) << c << "h a" << midnight << QString::fromUtf8(l.midnight);
        QTest::newRow(qPrintable(c + " h a 13:00")) << c << "h a" << oneInTheAfternoon << QString::fromUtf8(l.one);
        QTest::newRow(qPrintable(c + " hh a 13:00")) << c << "hh a" << oneInTheAfternoon << QString::fromUtf8(l.hh);
        QTest::newRow(qPrintable(c + " EEEE")) << c << "EEEE" << cardTime << QString::fromUtf8(l.weekday);
        QTest::newRow(qPrintable(c + " MMMM yyyy")) << c << "MMMM yyyy" << cardTime << QString::fromUtf8(l.monthYear);
        QTest::newRow(qPrintable(c + " card line")) << c << "E d/MM yyyy - hh:mm a" << cardTime << QString::fromUtf8(l.card);
        QTest::newRow(qPrintable(c + " MMM yyyy")) << c << "MMM yyyy" << at(2024, 9, 1) << QString::fromUtf8(l.shortMonth);
        // Numbers only: the same in every language.
        QTest::newRow(qPrintable(c + " yyyy-MM-dd")) << c << "yyyy-MM-dd" << at(2024, 3, 5) << "2024-03-05";
    }

    QTest::newRow("en month first card") << "en" << "E MM/d yyyy - hh:mm a" << cardTime << "Mon 02/5 2024 - 02:30 PM";
    QTest::newRow("en hh a midnight") << "en" << "hh a" << midnight << "12 AM";
    QTest::newRow("en h:mm a") << "en" << "h:mm a" << at(2024, 3, 5, 9, 7) << "9:07 AM";
    // Noon is the other hour that must not come out as 0: 12:00 stays 12 and takes PM, while
    // midnight takes AM.
    QTest::newRow("en hh:mm a noon") << "en" << "hh:mm a" << at(2024, 3, 5, 12, 0) << "12:00 PM";
    QTest::newRow("en MMMM d yyyy, hh:mm:a") << "en" << "MMMM d yyyy, hh:mm:a" << at(2024, 3, 5, 14, 7)
                                            << "March 5 2024, 02:07:PM";
    QTest::newRow("en dd MMMM / yyyy") << "en" << "dd MMMM / yyyy" << at(2025, 3, 5) << "05 March / 2025";
    QTest::newRow("en MMMM dd / yyyy") << "en" << "MMMM dd / yyyy" << at(2025, 3, 5) << "March 05 / 2025";
    QTest::newRow("en d MMMM yyyy") << "en" << "d MMMM yyyy" << at(2025, 3, 5) << "5 March 2025";
    QTest::newRow("en MMM/yy") << "en" << "MMM/yy" << at(2024, 3, 4) << "Mar/24";
    QTest::newRow("en dd/MM/yy") << "en" << "dd/MM/yy" << at(2024, 3, 4) << "04/03/24";
    // The leading 2 is part of the pattern and not a date field; digits go through unchanged.
    QTest::newRow("en week label digits") << "en" << "2 MM/yy" << at(2024, 3, 4) << "2 03/24";
    // 31 March is the last day of quarter 1 and 1 October, in the next row, the first day of
    // quarter 4, so both edges of the month-to-quarter step are covered.
    QTest::newRow("en Q yyyy first") << "en" << "Q yyyy" << at(2024, 3, 31) << "1 2024";
    QTest::newRow("en Q yyyy last") << "en" << "Q yyyy" << at(2023, 10, 1) << "4 2023";
    QTest::newRow("en QQQ") << "en" << "QQQ" << at(2023, 5, 1) << "Q2";
    QTest::newRow("en EE") << "en" << "EE" << at(2024, 3, 10) << "Sun";
    QTest::newRow("en d") << "en" << "d" << at(2024, 3, 9) << "9";
    QTest::newRow("en yyyy") << "en" << "yyyy" << at(2024, 3, 9) << "2024";
    // Letter case decides the field: MM is the month and mm the minute, HH the 24-hour clock. Hour
    // 21 therefore stays 21 and does not become 09.
    QTest::newRow("en HH and stamp") << "en" << "yyyy-MM-dd_HH-mm-ss" << at(2024, 3, 9, 21, 5, 7) << "2024-03-09_21-05-07";
    // Milliseconds are padded to three digits, so 45 ms reads 045; unpadded, "03.45" would look
    // like 450 ms.
    QTest::newRow("en SSS") << "en" << "ss.SSS" << at(2024, 3, 9, 0, 0, 3, 45) << "03.045";
    // Text between quotes is copied as it stands, and a doubled quote inside it gives one
    // apostrophe. Only the bare h is a field: 15:00 gives 3.
    QTest::newRow("en quoted text") << "en" << "'at' h 'o''clock'" << at(2024, 3, 9, 15) << "at 3 o'clock";
    QTest::newRow("en lone quote pair") << "en" << "h''mm" << at(2024, 3, 9, 15, 4) << "3'04";
    // A quote that is never closed runs to the end of the pattern, so MMM stays as letters and
    // does not turn into "Mar".
    QTest::newRow("en unclosed quote") << "en" << "d 'MMM" << at(2024, 3, 9) << "9 MMM";
    QTest::newRow("en other letters kept") << "en" << "W d" << at(2024, 3, 9) << "W 9";
    QTest::newRow("fr MMMM d") << "fr" << "d MMMM" << at(2024, 8, 15) << "15 août";
    QTest::newRow("de MMM/yy") << "de" << "MMM/yy" << at(2024, 3, 4) << "März/24";
    QTest::newRow("ar_DZ dd MMMM") << "ar_DZ" << "dd MMMM" << at(2024, 7, 1) << "01 جويلية";
    QTest::newRow("es EEEE d MMMM") << "es" << "EEEE d MMMM" << at(2024, 3, 6) << "miércoles 6 marzo";
}

void TestDatePatterns::patterns() {
    QFETCH(QString, code);
    QFETCH(QString, pattern);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(formatDatePattern(when, pattern, code), expected);
}

void TestDatePatterns::followsTheInterfaceLanguage() {
    const QDateTime when = at(2024, 2, 5, 13, 0);
    // The order has to follow the language index: English, French, Arabic, Spanish, German.
    const char* const expected[] = {"Monday 1 PM", "lundi 1 PM", "الاثنين 1 م", "lunes 1 p.\u00A0m.", "Montag 1 PM"};
    for (int i = 0; i < 5; ++i) {
        locale().setCurrentIndex(i);
        QCOMPARE(formatDatePattern(when, "EEEE h a"), QString::fromUtf8(expected[i]));
    }
    locale().setCurrentIndex(9);  // out of range: English
    QCOMPARE(formatDatePattern(when, "MMMM"), QStringLiteral("February"));
    // The chosen language is shared state that outlives this function, so English is put back.
    locale().setCurrentIndex(0);
}

void TestDatePatterns::dayOrMonthFirst_data() {
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<bool>("dayFirst");
    QTest::newRow("day first") << "dd/MM/yyyy" << true;
    QTest::newRow("month first") << "MM/dd/yyyy" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDatePatterns::dayOrMonthFirst() {
    QFETCH(QString, dateFormat);
    QFETCH(bool, dayFirst);
    QCOMPARE(isDayFirst(dateFormat), dayFirst);
    // The kalvo:: prefix is needed: inside the class the plain name finds this test method, which
    // hides the free function. Day first picks the second argument, otherwise the third is used,
    // so an empty format gives "E MM/d yyyy".
    const QString pattern = "E " + kalvo::dayOrMonthFirst(dateFormat, "d/MM", "MM/d") + " yyyy";
    QCOMPARE(formatDatePattern(at(2024, 2, 5), pattern, "en"),
             dayFirst ? QStringLiteral("Mon 5/02 2024") : QStringLiteral("Mon 02/5 2024"));
}

void TestDatePatterns::invalidDateGivesEmptyText() {
    // A default-constructed QDateTime is invalid. QString() equals any empty string here, so the
    // check does not tell a null text from an empty one.
    QCOMPARE(formatDatePattern(QDateTime(), "yyyy-MM-dd", "en"), QString());
}

KALVO_CORE_TEST_MAIN(TestDatePatterns)
#include "test_date_patterns.moc"
