// The current time, replaceable in tests.
#pragma once

#include <QDateTime>
#include <functional>

namespace kalvo::clock {

// Local date and time now.
QDateTime now();
// Milliseconds since the epoch now.
qint64 nowMs();

// Replaces the clock; an empty function restores the system clock.
void setNowForTests(std::function<QDateTime()> now);

}  // namespace kalvo::clock
