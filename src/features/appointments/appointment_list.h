// The appointment lists records show: archived ones only while they are
// shown, earliest first (equal dates keep the index's order).
#pragma once

#include <QList>

#include "features/appointments/appointment.h"

namespace kalvo {

QList<Appointment> shownByDate(QList<Appointment> appointments);

}  // namespace kalvo
