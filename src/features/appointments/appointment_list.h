// The appointment lists records show: archived ones only while they are
// shown, earliest first (equal dates keep the index's order); and the gap
// between two visits that such a list tells under each card.
#pragma once

#include <QDateTime>
#include <QList>

#include "features/appointments/appointment.h"

namespace kalvo {

QList<Appointment> shownByDate(QList<Appointment> appointments);

// The whole days between two moments on the local wall clock, cut toward
// zero and never negative: 36 hours apart is 1, either way round, and 9:00
// three calendar days later is 3 also across a change of summer time.
qint64 wholeDaysApart(const QDateTime& from, const QDateTime& to);

}  // namespace kalvo
