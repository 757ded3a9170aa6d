// The appointment lists records show: archived ones only while they are
// shown, earliest first (equal dates keep the index's order); and the gap
// between two visits that such a list tells under each card.
#pragma once

#include <QDateTime>
#include <QList>

#include "features/appointments/appointment.h"

namespace kalvo {

QList<Appointment> shownByDate(QList<Appointment> appointments);

// The whole days between two moments, cut toward zero and never negative:
// 36 hours apart is 1, either way round.
qint64 wholeDaysApart(const QDateTime& from, const QDateTime& to);

}  // namespace kalvo
