// The periods of a statistics range: the interval lengths, the calendar
// steps between periods (month ends stay month ends) and the captions of
// the charts' horizontal axis. Pure functions of their arguments; all dates
// are local, and every step is a calendar step, whatever the clock does
// on a day of daylight-saving change.
#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace kalvo {

// In the order of the interval cycle and of the selector's icons.
enum class StatsInterval { days, weeks, months, quarters, years };

// "StatsInterval." followed by the name.
QString statsIntervalText(StatsInterval interval);
// The name with a capital first letter: "Days" ... "Years".
QString statsIntervalName(StatsInterval interval);
StatsInterval nextStatsInterval(StatsInterval interval);

struct Period {
    QDateTime start;  // 00:00 of the first day
    QDateTime end;    // the last instant counted
    QString label;
    bool operator==(const Period&) const = default;
};

// What cutting a range needs beside the range itself.
struct PeriodRules {
    // The clinic's "start_day_of_wk", a lower-case English weekday name;
    // anything else means Sunday.
    QString weekStart = QStringLiteral("sunday");
    // The per-computer date format; "d..." puts the day first.
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // The interface language of the labels.
    QString languageCode = QStringLiteral("en");
};

namespace periods {

int daysInMonth(int year, int month);
// n months later; the day is clamped to the target month, and the last day
// of a month gives the last day of the target month. The time stays.
QDateTime addMonths(const QDateTime& date, int n);
// The same month and day a year later, the day clamped (no month-end rule).
QDateTime addYears(const QDateTime& date);
QDateTime addInterval(const QDateTime& date, StatsInterval interval);
// Days back from the date to the latest first day of the clinic's week.
int daysSinceWeekStart(const QDate& date, const QString& weekStart);
// The first day of the period of `interval` that holds the date.
QDate normalizeStart(const QDate& date, StatsInterval interval, const QString& weekStart);
// Monday-to-Sunday weeks of the month, the one holding the 1st being 1,
// except that a 1st on a Sunday is week 0 alone.
int weekOfMonth(const QDate& date);
QString label(const QDate& start, StatsInterval interval, const PeriodRules& rules);
QString label(const QDate& start, StatsInterval interval, const PeriodRules& rules, const QLocale& locale);

// The consecutive periods from the one holding `start` while a period's
// start is not after `end`; empty when that first start is after `end`.
// The first period ends at 23:59:59.000 of its last day, later ones at
// 23:59:59.999.
QList<Period> cut(const QDateTime& start, const QDateTime& end, StatsInterval interval, const PeriodRules& rules);

}  // namespace periods

}  // namespace kalvo
