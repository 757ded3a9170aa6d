// The photos of one treated tooth of an appointment: at most eight names
// per tooth, each once, in the order attached. Files attached from the
// computer or the camera are copied into the appointment's photo folder at
// once; linked ones are photos of the appointment's gallery.
#pragma once

#include <QStringList>

#include "core/pending.h"
#include "features/appointments/appointment.h"

namespace kalvo::tooth_media {

constexpr int kMediaLimitPerTooth = 8;

// How many more photos the tooth takes (0 to 8).
int remainingSlots(const AppointmentToothEntry& entry);
// The first entry of the tooth, none when the appointment has none.
AppointmentToothEntry* entryFor(Appointment& appointment, const QString& toothId);
const AppointmentToothEntry* entryFor(const Appointment& appointment, const QString& toothId);

// The gallery photos the tooth does not link yet, in gallery order.
QStringList linkCandidates(const Appointment& appointment, const AppointmentToothEntry& entry);

// Copies the files one after the other into the appointment's folder and
// completes with the stored names; files that could not be stored (logged)
// are left out.
Pending<QStringList> storeFiles(const QString& appointmentId, const QStringList& files);

// Appends the names the entry does not hold yet, in order; linking stops
// once the entry holds 8. True when anything was added.
bool attach(AppointmentToothEntry& entry, const QStringList& names);
bool link(AppointmentToothEntry& entry, const QStringList& names);
// Drops the first occurrence of the name; the file stays.
void remove(AppointmentToothEntry& entry, const QString& name);

}  // namespace kalvo::tooth_media
