/*
 * Finds the stored name in allDays() and turns its zero-based index into Qt's numbering:
 * "wednesday", index 2, gives 3.
 */
#include "features/calendar/starting_day.h"

#include "features/doctors/doctor.h"

namespace kalvo {

Qt::DayOfWeek startingDayFromSetting(const QString& value) {
    const QStringList& names = allDays();  // "monday" .. "sunday"
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (value == names.at(i)) return Qt::DayOfWeek(i + 1);
    }
    return Qt::Monday;
}

}  // namespace kalvo
