// Whole days as the local wall clock counts them. Each moment is taken as
// the local date and time it shows, and the difference of those is counted
// in days of 24 hours: a change of daylight-saving time in between never
// makes three days two, nor 23 hours on the clock a whole day.
#pragma once

#include <QDateTime>

namespace kalvo::wall_clock {

inline constexpr qint64 kDayMs = 86'400'000;

// The local date and time `moment` shows, in milliseconds counted as if
// they were UTC. Differences of these are wall-clock durations; a list can
// keep them and count days without converting local times again.
qint64 msOf(const QDateTime& moment);

// The whole days from one wall-clock reading of msOf to another, cut
// toward zero: negative when `toMs` is the earlier.
constexpr qint64 wholeDaysBetween(qint64 fromMs, qint64 toMs) { return (toMs - fromMs) / kDayMs; }

// The whole days from `from` to `to` on the local wall clock.
qint64 wholeDaysBetween(const QDateTime& from, const QDateTime& to);

}  // namespace kalvo::wall_clock
