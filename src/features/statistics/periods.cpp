/*
 * Cuts a date range into calendar periods and writes their captions. cut() moves the start back to
 * the first day of its period, then steps from one last day to the next, labelling each period as
 * it goes. The steps work on plain dates, and the public date-time versions put the time of day
 * back afterwards. Nothing is kept between calls, so the results depend on the arguments alone.
 */
#include "features/statistics/periods.h"

#include <cmath>

#include "services/localization/date_patterns.h"

namespace kalvo {

namespace {

const QTime kLastSecond(23, 59, 59, 0);
const QTime kLastMillisecond(23, 59, 59, 999);

// A month end stays a month end: 31 January plus 1 gives the last day of February, and 30 April
// plus 1 gives 31 May, not 30 May. Any other day is kept, or shortened to the target month's
// length.
QDate addMonthsToDate(const QDate& date, int n) {
    // Months are counted from 0 at January of the date's year. January minus 2 gives t = -2, a
    // year step of -(13 / 12) = -1 and month -2 + 12 + 1 = 11, November of the year before.
    const int t = n + date.month() - 1;
    // Floor division, so that steps back land in the right year too.
    const int yearStep = t >= 0 ? t / 12 : -((11 - t) / 12);
    const int year = date.year() + yearStep;
    const int month = t - yearStep * 12 + 1;
    const int length = periods::daysInMonth(year, month);
    const bool monthEnd = date.day() == periods::daysInMonth(date.year(), date.month());
    const int day = (length < date.day() || monthEnd) ? length : date.day();
    return QDate(year, month, day);
}

// 29 February 2024 gives 28 February 2025, while 28 February 2023 gives 28 February 2024, not the
// 29th.
QDate addYearsToDate(const QDate& date) {
    const int year = date.year() + 1;
    return QDate(year, date.month(), std::min(date.day(), periods::daysInMonth(year, date.month())));
}

QDate addIntervalToDate(const QDate& date, StatsInterval interval) {
    switch (interval) {
        case StatsInterval::days: return date.addDays(1);
        case StatsInterval::weeks: return date.addDays(7);
        case StatsInterval::months: return addMonthsToDate(date, 1);
        case StatsInterval::quarters: return addMonthsToDate(date, 3);
        case StatsInterval::years: return addYearsToDate(date);
    }
    return date;
}

}  // namespace

QString statsIntervalText(StatsInterval interval) {
    return QStringLiteral("StatsInterval.") + statsIntervalName(interval).toLower();
}

QString statsIntervalName(StatsInterval interval) {
    switch (interval) {
        case StatsInterval::days: return QStringLiteral("Days");
        case StatsInterval::weeks: return QStringLiteral("Weeks");
        case StatsInterval::months: return QStringLiteral("Months");
        case StatsInterval::quarters: return QStringLiteral("Quarters");
        case StatsInterval::years: return QStringLiteral("Years");
    }
    return QString();
}

// Adding one to the value relies on the enumerators being consecutive, with years the last.
StatsInterval nextStatsInterval(StatsInterval interval) {
    return interval == StatsInterval::years ? StatsInterval::days : StatsInterval(int(interval) + 1);
}

namespace periods {

// Gives 0 when the year and month make no valid date, such as month 13.
int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

QDateTime addMonths(const QDateTime& date, int n) { return QDateTime(addMonthsToDate(date.date(), n), date.time()); }

QDateTime addYears(const QDateTime& date) { return QDateTime(addYearsToDate(date.date()), date.time()); }

QDateTime addInterval(const QDateTime& date, StatsInterval interval) {
    return QDateTime(addIntervalToDate(date.date(), interval), date.time());
}

// Qt counts Monday as 1, the list counts it as 0. For a Wednesday and a week starting on
// "saturday", 3 - 5 - 1 = -3, and adding 7 gives 4 days back. An unknown name has index -1, which
// leaves dayOfWeek() % 7: the days since Sunday.
int daysSinceWeekStart(const QDate& date, const QString& weekStart) {
    static const QStringList days{"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const int k = int(days.indexOf(weekStart));
    const int back = (date.dayOfWeek() - k - 1) % 7;
    return back < 0 ? back + 7 : back;
}

QDate normalizeStart(const QDate& date, StatsInterval interval, const QString& weekStart) {
    switch (interval) {
        case StatsInterval::days: return date;
        case StatsInterval::weeks: return date.addDays(-daysSinceWeekStart(date, weekStart));
        case StatsInterval::months: return QDate(date.year(), date.month(), 1);
        // Integer division drops to the quarter's first month: August gives 7 / 3 * 3 + 1 = 7,
        // July.
        case StatsInterval::quarters: return QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
        case StatsInterval::years: return QDate(date.year(), 1, 1);
    }
    return date;
}

// With the 1st on a Wednesday, Sunday the 5th gives (3 + 4) / 7 = 1 and Monday the 6th gives 8 /
// 7, rounded up to 2. The division must be in floating point, or there would be nothing left to
// round up.
int weekOfMonth(const QDate& date) {
    const int first = QDate(date.year(), date.month(), 1).dayOfWeek();
    return int(std::ceil(double((first % 7) + date.day() - 1) / 7.0));
}

QString label(const QDate& start, StatsInterval interval, const PeriodRules& rules) {
    return label(start, interval, rules, localeForLanguageCode(rules.languageCode));
}

QString label(const QDate& start, StatsInterval interval, const PeriodRules& rules, const QLocale& locale) {
    // Only the date is written: as a time in UTC it is made without asking
    // the time zone.
    const QDateTime at(start, QTime(0, 0), Qt::UTC);
    switch (interval) {
        case StatsInterval::days:
            return formatDatePattern(at, dayOrMonthFirst(rules.dateFormat, QStringLiteral("dd/MM"), QStringLiteral("MM/dd")) +
                                             QStringLiteral("/yy"),
                                     locale);
        case StatsInterval::weeks:
            return QStringLiteral("W") +
                   formatDatePattern(at, QString::number(weekOfMonth(start)) + QStringLiteral(" MM/yy"), locale);
        case StatsInterval::months: return formatDatePattern(at, QStringLiteral("MMM/yy"), locale);
        case StatsInterval::quarters:
            return QStringLiteral("Q") + formatDatePattern(at, QStringLiteral("Q yyyy"), locale);
        case StatsInterval::years: return formatDatePattern(at, QStringLiteral("yyyy"), locale);
    }
    return QString();
}

// The end's time of day plays no part, and the last period may reach past the end. Months from 15
// January to 10 March give three whole months, the last one ending on 31 March. An invalid start
// or end gives an empty list.
QList<Period> cut(const QDateTime& start, const QDateTime& end, StatsInterval interval, const PeriodRules& rules) {
    QList<Period> out;
    if (!start.isValid() || !end.isValid()) return out;
    // Made once here and handed to every label, rather than looked up again for each period.
    const QLocale locale = localeForLanguageCode(rules.languageCode);
    QDate s = normalizeStart(start.date(), interval, rules.weekStart);
    QDate lastDay = addIntervalToDate(s, interval).addDays(-1);
    QDateTime e(lastDay, kLastSecond);
    // A period starts at 00:00, so it starts no later than the end exactly
    // when its first day is no later than the end's day.
    const QDate lastStart = end.date();
    while (s <= lastStart) {
        out.push_back(Period{QDateTime(s, QTime(0, 0)), e, label(s, interval, rules, locale)});
        s = lastDay.addDays(1);
        // Stepping from last day to last day relies on the month-end rule: 31 January, end of
        // February, 31 March. Without it, the end of February would lead to 28 or 29 March and cut
        // that month short.
        lastDay = addIntervalToDate(lastDay, interval);
        e = QDateTime(lastDay, kLastMillisecond);
    }
    return out;
}

}  // namespace periods

}  // namespace kalvo
