// The current time, replaceable in tests.
#pragma once

#include <QDateTime>
#include <functional>

namespace kalvo::clock {

// Local date and time now.
QDateTime now();
// Milliseconds since the epoch now.
qint64 nowMs();

// Names the system's default time-zone file in TZ when TZ is not set.
// Unset, the C library checks that file again on every local-time
// conversion, under one lock for all threads, and Qt converts for every
// local date it makes or compares. A zone changed while the program runs
// is then seen at its next start.
void pinLocalTimeZone();

// Replaces the clock; an empty function restores the system clock.
void setNowForTests(std::function<QDateTime()> now);

}  // namespace kalvo::clock
