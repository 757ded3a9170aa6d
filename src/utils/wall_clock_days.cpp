#include "utils/wall_clock_days.h"

namespace kalvo::wall_clock {

qint64 msOf(const QDateTime& moment) {
    // A local date and time is read as it stands; anything else is first
    // shown on the local clock. An invalid moment counts as the epoch, as
    // its milliseconds do.
    if (!moment.isValid()) return 0;
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    const qint64 day = local.date().toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return day * kDayMs + local.time().msecsSinceStartOfDay();
}

qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    return wholeDaysBetween(msOf(from), msOf(to));
}

}  // namespace kalvo::wall_clock
