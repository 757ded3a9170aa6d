// The current time, behind the clock seam so tests can set it.
#pragma once

#include <QDateTime>

#include "utils/seam.h"

namespace kalvo {

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time now.
    virtual QDateTime now() const = 0;
    // Milliseconds of a steady clock that never goes back, for measuring
    // how long something took; its zero is arbitrary.
    virtual qint64 steadyMs() const = 0;
};

// The computer's clocks.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 steadyMs() const override;
};

// The clock slot; start-up installs the system clock.
Seam<Clock>& clockSeam();

namespace clock {

// Local date and time now, from the installed clock.
QDateTime now();
// Milliseconds since the epoch now.
qint64 nowMs();
// The installed clock's steady milliseconds.
qint64 steadyMs();

// Names the system's default time-zone file in TZ when TZ is not set.
// Unset, the C library checks that file again on every local-time
// conversion, under one lock for all threads, and Qt converts for every
// local date it makes or compares. A zone changed while the program runs
// is then seen at its next start.
void pinLocalTimeZone();

}  // namespace clock

}  // namespace kalvo
