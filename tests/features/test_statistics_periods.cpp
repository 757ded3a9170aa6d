// The statistics range cut into periods: starts, ends and labels for both
// week starts and every interval (month ends, leap years, a month whose 1st
// is a Sunday), the month and year steps, and the controller's reset,
// interval cycle and picked range.
#include <QSignalSpy>

#include "features/statistics/charts_controller.h"
#include "features/statistics/periods.h"
#include "features/statistics/range_dialog.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

// QTest data columns hold their values through Qt's metatype system, so the enum must be declared
// to it at global scope before cutting_data() adds a StatsInterval column.
Q_DECLARE_METATYPE(kalvo::StatsInterval)

namespace {

// Builds a local date and time. With the time left out it gives midnight, so at(2024, 3, 1) is the
// first instant of 1 March.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// The language is fixed to English because the month rows compare names such as "Jan/24". Only the
// week start and the date format vary between tests.
PeriodRules rules(const QString& weekStart, const QString& dateFormat = QStringLiteral("dd/MM/yyyy")) {
    PeriodRules r;
    r.weekStart = weekStart;
    r.dateFormat = dateFormat;
    r.languageCode = QStringLiteral("en");
    return r;
}

QStringList labelsOf(const QList<Period>& periods) {
    QStringList out;
    for (const Period& p : periods) out.push_back(p.label);
    return out;
}

// Stands in for the real range dialog: it records what the controller asked for and answers at
// once from a value the test sets beforehand, so no window or user is needed.
class PickedDays : public RangeDialog {
public:
    // Empty means the user cancelled, which is also the state before a test sets an answer.
    std::optional<PickedRange> answer;
    // Counts the calls, so a test can tell a cancelled dialog from one that was not opened.
    int opened = 0;
    PickedRange initial;
    QDate firstDay, lastDay, today;
    Pending<std::optional<PickedRange>> pickRange(QWidget*, PickedRange from, QDate first, QDate last,
                                                  QDate now) override {
        ++opened;
        initial = from;
        firstDay = first;
        lastDay = last;
        today = now;
        return Pending<std::optional<PickedRange>>::resolved(answer);
    }
};

}  // namespace

// QTest pairs each slot with the slot of the same name ending in _data: the second fills a table,
// and the first runs once per row, reading the columns by name with QFETCH. A column's name and
// type must therefore match in both places.
class TestStatisticsPeriods : public QObject {
    Q_OBJECT
    // The labels read this computer's settings.
    std::unique_ptr<test::TemporaryHome> _home;
private slots:
    // Made before the first test and held until the last has run, so that settings are read from a
    // temporary home instead of the developer's own.
    void initTestCase() { _home = std::make_unique<test::TemporaryHome>(); }
    void cleanupTestCase() { _home.reset(); }

    // Each row holds the whole expected cut as three parallel lists: entry i of labels, starts and
    // ends describes the same period. The first period ends at 23:59:59.000 and the later ones at
    // 23:59:59.999, so a row with a single period has an end without milliseconds.
    void cutting_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<StatsInterval>("interval");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<QDateTime>>("starts");
        QTest::addColumn<QList<QDateTime>>("ends");

        // 15 January 2024 is a Monday, so the first week goes back to Sunday the 14th, and the
        // last runs on to Saturday 24 February to take in the 20th. The label follows the start of
        // the week: the one from 28 January to 3 February is "W4 01/24".
        QTest::newRow("weeks from Sunday") << at(2024, 1, 15) << at(2024, 2, 20) << StatsInterval::weeks << "sunday"
                                           << QStringList{"W2 01/24", "W3 01/24", "W4 01/24", "W1 02/24", "W2 02/24",
                                                          "W3 02/24"}
                                           << QList<QDateTime>{at(2024, 1, 14), at(2024, 1, 21), at(2024, 1, 28),
                                                               at(2024, 2, 4), at(2024, 2, 11), at(2024, 2, 18)}
                                           << QList<QDateTime>{at(2024, 1, 20, 23, 59, 59, 0),
                                                               at(2024, 1, 27, 23, 59, 59, 999),
                                                               at(2024, 2, 3, 23, 59, 59, 999),
                                                               at(2024, 2, 10, 23, 59, 59, 999),
                                                               at(2024, 2, 17, 23, 59, 59, 999),
                                                               at(2024, 2, 24, 23, 59, 59, 999)};
        // The start is already a Monday and stays put. The label goes from W5 of January to W2 of
        // February because 1 to 4 February belong to the week begun on 29 January; the 5th already
        // falls in February's second Monday-based week.
        QTest::newRow("weeks from Monday") << at(2024, 1, 15) << at(2024, 2, 20) << StatsInterval::weeks << "monday"
                                           << QStringList{"W3 01/24", "W4 01/24", "W5 01/24", "W2 02/24", "W3 02/24",
                                                          "W4 02/24"}
                                           << QList<QDateTime>{at(2024, 1, 15), at(2024, 1, 22), at(2024, 1, 29),
                                                               at(2024, 2, 5), at(2024, 2, 12), at(2024, 2, 19)}
                                           << QList<QDateTime>{at(2024, 1, 21, 23, 59, 59, 0),
                                                               at(2024, 1, 28, 23, 59, 59, 999),
                                                               at(2024, 2, 4, 23, 59, 59, 999),
                                                               at(2024, 2, 11, 23, 59, 59, 999),
                                                               at(2024, 2, 18, 23, 59, 59, 999),
                                                               at(2024, 2, 25, 23, 59, 59, 999)};
        // The labels number weeks from Monday even when the periods start on Sunday. 1 September
        // comes before the month's first Monday and gets W0, and the 8th still belongs to the week
        // begun on the 2nd, hence W1.
        QTest::newRow("a 1st on a Sunday is week 0") << at(2024, 9, 1) << at(2024, 9, 8) << StatsInterval::weeks
                                                     << "sunday" << QStringList{"W0 09/24", "W1 09/24"}
                                                     << QList<QDateTime>{at(2024, 9, 1), at(2024, 9, 8)}
                                                     << QList<QDateTime>{at(2024, 9, 7, 23, 59, 59, 0),
                                                                         at(2024, 9, 14, 23, 59, 59, 999)};
        // Start and end are the same instant, yet the result is one full week, not an empty list.
        QTest::newRow("a 1st on a Monday is week 1") << at(2024, 1, 1) << at(2024, 1, 1) << StatsInterval::weeks
                                                     << "monday" << QStringList{"W1 01/24"}
                                                     << QList<QDateTime>{at(2024, 1, 1)}
                                                     << QList<QDateTime>{at(2024, 1, 7, 23, 59, 59, 0)};
        // Friday 1 March 2024 with weeks from Saturday: six days back, not
        // one day ahead.
        QTest::newRow("weeks from Saturday") << at(2024, 3, 1) << at(2024, 3, 2) << StatsInterval::weeks << "saturday"
                                             << QStringList{"W4 02/24", "W1 03/24"}
                                             << QList<QDateTime>{at(2024, 2, 24), at(2024, 3, 2)}
                                             << QList<QDateTime>{at(2024, 3, 1, 23, 59, 59, 0),
                                                                 at(2024, 3, 8, 23, 59, 59, 999)};
        QTest::newRow("a start day naming no weekday is Sunday")
            << at(2024, 1, 15) << at(2024, 1, 15) << StatsInterval::weeks << "Someday" << QStringList{"W2 01/24"}
            << QList<QDateTime>{at(2024, 1, 14)} << QList<QDateTime>{at(2024, 1, 20, 23, 59, 59, 0)};
        // Starting on the 31st checks that the cut first goes back to the 1st: February must
        // neither be skipped nor start on a clamped day, and it ends on the 29th.
        QTest::newRow("months, leap year")
            << at(2024, 1, 31) << at(2024, 4, 15) << StatsInterval::months << "sunday"
            << QStringList{"Jan/24", "Feb/24", "Mar/24", "Apr/24"}
            << QList<QDateTime>{at(2024, 1, 1), at(2024, 2, 1), at(2024, 3, 1), at(2024, 4, 1)}
            << QList<QDateTime>{at(2024, 1, 31, 23, 59, 59, 0), at(2024, 2, 29, 23, 59, 59, 999),
                                at(2024, 3, 31, 23, 59, 59, 999), at(2024, 4, 30, 23, 59, 59, 999)};
        // The range ends at midnight on 1 March, which is enough to bring in the whole of March.
        // February ends on the 28th here.
        QTest::newRow("months, common year")
            << at(2023, 1, 10) << at(2023, 3, 1) << StatsInterval::months << "sunday"
            << QStringList{"Jan/23", "Feb/23", "Mar/23"}
            << QList<QDateTime>{at(2023, 1, 1), at(2023, 2, 1), at(2023, 3, 1)}
            << QList<QDateTime>{at(2023, 1, 31, 23, 59, 59, 0), at(2023, 2, 28, 23, 59, 59, 999),
                                at(2023, 3, 31, 23, 59, 59, 999)};
        // Both ends lie inside a quarter: 15 February goes back to 1 January, and 10 January 2024
        // extends to 31 March, with the year in the label changing on the way.
        QTest::newRow("quarters") << at(2023, 2, 15) << at(2024, 1, 10) << StatsInterval::quarters << "sunday"
                                  << QStringList{"Q1 2023", "Q2 2023", "Q3 2023", "Q4 2023", "Q1 2024"}
                                  << QList<QDateTime>{at(2023, 1, 1), at(2023, 4, 1), at(2023, 7, 1), at(2023, 10, 1),
                                                      at(2024, 1, 1)}
                                  << QList<QDateTime>{at(2023, 3, 31, 23, 59, 59, 0), at(2023, 6, 30, 23, 59, 59, 999),
                                                      at(2023, 9, 30, 23, 59, 59, 999),
                                                      at(2023, 12, 31, 23, 59, 59, 999),
                                                      at(2024, 3, 31, 23, 59, 59, 999)};
        QTest::newRow("years") << at(2023, 6, 1) << at(2024, 2, 29) << StatsInterval::years << "sunday"
                               << QStringList{"2023", "2024"} << QList<QDateTime>{at(2023, 1, 1), at(2024, 1, 1)}
                               << QList<QDateTime>{at(2023, 12, 31, 23, 59, 59, 0), at(2024, 12, 31, 23, 59, 59, 999)};
        QTest::newRow("an end at 00:00 still gets its day")
            << at(2024, 3, 30) << at(2024, 4, 1) << StatsInterval::days << "sunday"
            << QStringList{"30/03/24", "31/03/24", "01/04/24"}
            << QList<QDateTime>{at(2024, 3, 30), at(2024, 3, 31), at(2024, 4, 1)}
            << QList<QDateTime>{at(2024, 3, 30, 23, 59, 59, 0), at(2024, 3, 31, 23, 59, 59, 999),
                                at(2024, 4, 1, 23, 59, 59, 999)};
        // A reversed range gives no periods at all; the ends are not swapped.
        // aRangeWithoutPeriodsIsNotAligned() relies on this.
        QTest::newRow("start after end") << at(2024, 3, 2) << at(2024, 3, 1) << StatsInterval::days << "sunday"
                                         << QStringList{} << QList<QDateTime>{} << QList<QDateTime>{};
    }
    void cutting() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(StatsInterval, interval);
        QFETCH(QString, weekStart);
        QFETCH(QStringList, labels);
        QFETCH(QList<QDateTime>, starts);
        QFETCH(QList<QDateTime>, ends);
        const QList<Period> periods = periods::cut(start, end, interval, rules(weekStart));
        // A failed QCOMPARE leaves the slot, so comparing the labels first reports a wrong number
        // or order of periods in readable form before the dates are looked at.
        QCOMPARE(labelsOf(periods), labels);
        QList<QDateTime> gotStarts, gotEnds;
        for (const Period& p : periods) {
            gotStarts.push_back(p.start);
            gotEnds.push_back(p.end);
        }
        // Comparing whole lists also checks their length, and QDateTime equality includes the
        // milliseconds, so the .000 and .999 ends are told apart.
        QCOMPARE(gotStarts, starts);
        QCOMPARE(gotEnds, ends);
    }

    // 4 March reads as a valid date either way round, so only the order of the fields separates
    // the two labels. The four-digit year of the format comes out as two digits in both.
    void dayLabelsFollowTheDateFormat() {
        const QList<Period> dayFirst = periods::cut(at(2024, 3, 4), at(2024, 3, 4), StatsInterval::days, rules("sunday"));
        const QList<Period> monthFirst =
            periods::cut(at(2024, 3, 4), at(2024, 3, 4), StatsInterval::days, rules("sunday", "MM/dd/yyyy"));
        QCOMPARE(dayFirst.first().label, QStringLiteral("04/03/24"));
        QCOMPARE(monthFirst.first().label, QStringLiteral("03/04/24"));
    }

    // The rows fix two rules. A day missing from the target month is clamped to its last day, and
    // a date on the last day of its month lands on the last day of the target month. The time of
    // day is kept, as the 09:15 row shows.
    void monthSteps_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("31 Jan 2024 + 1") << at(2024, 1, 31, 9, 15) << 1 << at(2024, 2, 29, 9, 15);
        QTest::newRow("31 Jan 2023 + 1") << at(2023, 1, 31) << 1 << at(2023, 2, 28);
        QTest::newRow("30 Jan 2024 + 1") << at(2024, 1, 30) << 1 << at(2024, 2, 29);
        // In a leap year the 28th is not the month end, so the day number is kept; the next row
        // starts one day later and jumps to the 31st.
        QTest::newRow("28 Feb 2024 + 1") << at(2024, 2, 28) << 1 << at(2024, 3, 28);
        QTest::newRow("29 Feb 2024 + 1, a month end") << at(2024, 2, 29) << 1 << at(2024, 3, 31);
        // Three months on is February of the next year, so the year has to carry and the day is
        // clamped to 28.
        QTest::newRow("30 Nov 2024 + 3, over the year") << at(2024, 11, 30) << 3 << at(2025, 2, 28);
        QTest::newRow("15 Dec 2024 + 1") << at(2024, 12, 15) << 1 << at(2025, 1, 15);
    }
    void monthSteps() {
        QFETCH(QDateTime, date);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(periods::addMonths(date, months), expected);
    }

    // A step of one year clamps 29 February to the 28th but keeps the day number otherwise: 28
    // February 2023, a month end, becomes 28 February 2024 and not the 29th. This differs from the
    // month steps.
    void yearSteps_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("29 Feb 2024") << at(2024, 2, 29, 8, 0) << at(2025, 2, 28, 8, 0);
        QTest::newRow("28 Feb 2023, no month-end rule") << at(2023, 2, 28) << at(2024, 2, 28);
        QTest::newRow("31 Dec 2024") << at(2024, 12, 31) << at(2025, 12, 31);
    }
    void yearSteps() {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, expected);
        QCOMPARE(periods::addYears(date), expected);
    }

    // The expected numbers equal (day + weekday of the 1st - 1) / 7 rounded up, with Sunday
    // counted as 0. For 8 January 2024 the 1st is a Monday: (8 + 1 - 1) / 7 gives 2. For 1
    // September 2024 the 1st is a Sunday: (1 + 0 - 1) / 7 gives 0.
    void weekOfMonth_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::newRow("1 Jan 2024") << QDate(2024, 1, 1) << 1;
        QTest::newRow("7 Jan 2024") << QDate(2024, 1, 7) << 1;
        QTest::newRow("8 Jan 2024") << QDate(2024, 1, 8) << 2;
        QTest::newRow("15 Jan 2024") << QDate(2024, 1, 15) << 3;
        QTest::newRow("29 Jan 2024") << QDate(2024, 1, 29) << 5;
        QTest::newRow("1 Sep 2024") << QDate(2024, 9, 1) << 0;
        QTest::newRow("2 Sep 2024") << QDate(2024, 9, 2) << 1;
        QTest::newRow("8 Sep 2024") << QDate(2024, 9, 8) << 1;
        QTest::newRow("9 Sep 2024") << QDate(2024, 9, 9) << 2;
    }
    void weekOfMonth() {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QCOMPARE(periods::weekOfMonth(date), week);
    }

    // The two texts differ: one carries the type name, the other is the plain word that
    // intervalString() also returns. After years the order wraps round to days.
    void intervalNames() {
        QCOMPARE(statsIntervalText(StatsInterval::quarters), QStringLiteral("StatsInterval.quarters"));
        QCOMPARE(statsIntervalName(StatsInterval::days), QStringLiteral("Days"));
        QCOMPARE(nextStatsInterval(StatsInterval::years), StatsInterval::days);
    }

    // From the reset in March 2024, week from Sunday: each step widens the
    // range to whole periods, and the fifth returns to the day range.
    void theIntervalCycleComesBackToTheDayRange() {
        // Installed before the controller exists, so that the reset sees 14 March 2024. Being
        // declared first, it is also destroyed after the controller.
        test::InstalledSeam<Clock> clock(clockSeam(), std::make_shared<test::FakeClock>(at(2024, 3, 14, 10, 0)));
        ChartsController ctrl;
        ctrl.resetSelected();
        QCOMPARE(ctrl.selectedStart(), at(2024, 3, 1));
        QCOMPARE(ctrl.selectedEnd(), at(2024, 4, 1));
        QCOMPARE(ctrl.selectedInterval(), StatsInterval::days);
        // 31 days of March plus 1 April: the reset ends the range at midnight on 1 April, and that
        // instant still gets its own day.
        QCOMPARE(ctrl.periods().size(), 32);
        QCOMPARE(ctrl.periods().first().label, QStringLiteral("01/03/24"));
        QCOMPARE(ctrl.periods().last().label, QStringLiteral("01/04/24"));

        struct Step {
            StatsInterval interval;
            QString name;
            QDateTime start;
            QDateTime end;
        };
        // Each row builds on the range the previous step left. The week step goes back to 25
        // February, so the month step starts on 1 February although the reset began in March. The
        // year step covers a single period and so ends without milliseconds. The last row returns
        // to 1 March, with its end now aligned to the close of 1 April.
        const QList<Step> steps{
            {StatsInterval::weeks, "Weeks", at(2024, 2, 25), at(2024, 4, 6, 23, 59, 59, 999)},
            {StatsInterval::months, "Months", at(2024, 2, 1), at(2024, 4, 30, 23, 59, 59, 999)},
            {StatsInterval::quarters, "Quarters", at(2024, 1, 1), at(2024, 6, 30, 23, 59, 59, 999)},
            {StatsInterval::years, "Years", at(2024, 1, 1), at(2024, 12, 31, 23, 59, 59, 0)},
            {StatsInterval::days, "Days", at(2024, 3, 1), at(2024, 4, 1, 23, 59, 59, 999)},
        };
        for (const Step& step : steps) {
            ctrl.toggleInterval();
            QCOMPARE(ctrl.selectedInterval(), step.interval);
            QCOMPARE(ctrl.intervalString(), step.name);
            QCOMPARE(ctrl.selectedStart(), step.start);
            QCOMPARE(ctrl.selectedEnd(), step.end);
        }
        // The reset leaves the doctor alone.
        ctrl.filterByDoctor(QStringLiteral("d1"));
        ctrl.resetSelected();
        QCOMPARE(ctrl.selectedDoctor(), QStringLiteral("d1"));
        ctrl.filterByDoctor(std::nullopt);
        QCOMPARE(ctrl.selectedDoctor(), QString());
    }

    // Aligning has no first or last period to take its dates from here, so the range must stay
    // exactly as it was set.
    void aRangeWithoutPeriodsIsNotAligned() {
        ChartsController ctrl;
        ctrl.selectedStart.set(at(2024, 3, 5));
        ctrl.selectedEnd.set(at(2024, 3, 4));
        QVERIFY(ctrl.periods().isEmpty());
        ctrl.normalizeSelectedRange(false);
        QCOMPARE(ctrl.selectedStart(), at(2024, 3, 5));
        QCOMPARE(ctrl.selectedEnd(), at(2024, 3, 4));
    }

    // The end differs in its milliseconds because a one-day range is cut into a single period,
    // which ends at .000, while the last of several ends at .999.
    void aPickedRangeIsCutIntoDays_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("several days") << QDate(2024, 5, 2) << QDate(2024, 5, 9) << at(2024, 5, 9, 23, 59, 59, 999);
        QTest::newRow("one day") << QDate(2024, 5, 2) << QDate(2024, 5, 2) << at(2024, 5, 2, 23, 59, 59, 0);
    }
    void aPickedRangeIsCutIntoDays() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDateTime, end);
        test::InstalledSeam<Clock> clock(clockSeam(), std::make_shared<test::FakeClock>(at(2024, 3, 14, 10, 0)));
        // The test keeps its own shared pointer, so it can change the answer and read the recorded
        // arguments after the seam has been given the dialog.
        auto dialog = std::make_shared<PickedDays>();
        test::InstalledSeam<RangeDialog> seam(rangeDialogSeam(), dialog);
        ChartsController ctrl;
        ctrl.resetSelected();
        // Two steps go from days through weeks to months, which gives the dialog a widened range
        // to start from and lets the pick prove that it brings the interval back to days.
        ctrl.toggleInterval();
        ctrl.toggleInterval();

        dialog->answer = PickedRange{first, last};
        QVERIFY(test::waitSettled(ctrl.rangePicker(nullptr)));
        // The dialog opens on the range as the month step left it, 1 February to 30 April, and not
        // on the March days of the reset.
        QCOMPARE(dialog->initial, (PickedRange{QDate(2024, 2, 1), QDate(2024, 4, 30)}));
        // The selectable days reach 9999 either way from the fake clock's date, so the expected
        // limits are computed from 14 March 2024.
        QCOMPARE(dialog->firstDay, QDate(2024, 3, 14).addDays(-9999));
        QCOMPARE(dialog->lastDay, QDate(2024, 3, 14).addDays(9999));
        QCOMPARE(dialog->today, QDate(2024, 3, 14));
        QCOMPARE(ctrl.selectedInterval(), StatsInterval::days);
        QCOMPARE(ctrl.selectedStart(), QDateTime(first, QTime(0, 0)));
        QCOMPARE(ctrl.selectedEnd(), end);

        // The saved day range went with the pick: the cycle comes back to
        // the picked range.
        for (int i = 0; i < 5; ++i) ctrl.toggleInterval();
        QCOMPARE(ctrl.selectedStart(), QDateTime(first, QTime(0, 0)));

        // A cancelled dialog changes nothing.
        const QDateTime start = ctrl.selectedStart();
        // Moving to weeks first makes the cancel check meaningful: a cancel treated as a pick
        // would put the interval back to days.
        ctrl.toggleInterval();
        dialog->answer.reset();
        QVERIFY(test::waitSettled(ctrl.rangePicker(nullptr)));
        QCOMPARE(ctrl.selectedInterval(), StatsInterval::weeks);
        // The second opening shows that the unchanged state comes from the dialog's empty answer
        // and not from a picker that was skipped.
        QCOMPARE(dialog->opened, 2);
        // Widening to whole weeks can only move the start back or leave it, so it may lie before
        // the picked day but not after it.
        QVERIFY(ctrl.selectedStart() <= start);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it,
// where the class is complete.
KALVO_CORE_TEST_MAIN(TestStatisticsPeriods)
#include "test_statistics_periods.moc"
