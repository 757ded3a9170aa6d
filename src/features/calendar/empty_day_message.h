// What the day area shows when none of the selected day's appointments
// passes the filter: a calendar icon, "No appointments for this day" and
// how to add one.
#pragma once

class QWidget;

namespace kalvo {

QWidget* makeEmptyDayMessage(QWidget* parent);

}  // namespace kalvo
