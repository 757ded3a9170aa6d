// The first day of the calendar's week from the clinic-wide setting: the
// weekday whose lower-case English name the setting holds exactly, else
// Monday.
#pragma once

#include <QString>

namespace kalvo {

Qt::DayOfWeek startingDayFromSetting(const QString& value);

}  // namespace kalvo
