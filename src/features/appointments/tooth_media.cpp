/*
 * Keeps the photo names listed on a tooth entry of an appointment. New files first go through
 * storeFiles, whose resulting names can then be given to attach; photos the appointment already
 * has are offered by linkCandidates and added by link. These functions change only the entry in
 * memory and leave saving to the caller.
 */
#include "features/appointments/tooth_media.h"

#include <algorithm>

#include "services/photos/photo_files.h"

namespace kalvo::tooth_media {

namespace {

// Calls itself for the next file once the current one is stored, handing on the names so far. Of
// three files whose second yields an empty name, the first and third remain, in picked order.
Pending<QStringList> storeFrom(const QString& appointmentId, const QStringList& files, int index, QStringList kept) {
    if (index >= files.size()) return Pending<QStringList>::resolved(kept);
    return handleNewImage(appointmentId, files[index]).then([appointmentId, files, index, kept](const QString& name) {
        QStringList next = kept;
        if (!name.isEmpty()) next << name;
        return storeFrom(appointmentId, files, index + 1, next);
    });
}

}  // namespace

// An entry already over the limit gives 0, not a negative count.
int remainingSlots(const AppointmentToothEntry& entry) {
    return std::clamp(kMediaLimitPerTooth - int(entry.mediaPaths.size()), 0, kMediaLimitPerTooth);
}

AppointmentToothEntry* entryFor(Appointment& appointment, const QString& toothId) {
    for (AppointmentToothEntry& entry : appointment.toothEntries)
        if (entry.toothId == toothId) return &entry;
    return nullptr;
}

// The cast is sound because the other overload only reads, and the result is const again.
const AppointmentToothEntry* entryFor(const Appointment& appointment, const QString& toothId) {
    return entryFor(const_cast<Appointment&>(appointment), toothId);
}

QStringList linkCandidates(const Appointment& appointment, const AppointmentToothEntry& entry) {
    QStringList candidates;
    for (const QString& name : appointment.imgs)
        if (!entry.mediaPaths.contains(name)) candidates << name;
    return candidates;
}

Pending<QStringList> storeFiles(const QString& appointmentId, const QStringList& files) {
    return storeFrom(appointmentId, files, 0, {});
}

// Applies no limit, unlike link, so a caller that must respect it asks remainingSlots beforehand.
bool attach(AppointmentToothEntry& entry, const QStringList& names) {
    bool added = false;
    for (const QString& name : names) {
        if (entry.mediaPaths.contains(name)) continue;
        entry.mediaPaths << name;
        added = true;
    }
    return added;
}

bool link(AppointmentToothEntry& entry, const QStringList& names) {
    bool added = false;
    for (const QString& name : names) {
        // Tested before each name: with one slot left, the first new name is added and the next
        // ends the loop.
        if (entry.mediaPaths.size() >= kMediaLimitPerTooth) break;
        if (entry.mediaPaths.contains(name)) continue;
        entry.mediaPaths << name;
        added = true;
    }
    return added;
}

// Removing one occurrence is enough for names added by attach or link, which both skip duplicates.
void remove(AppointmentToothEntry& entry, const QString& name) { entry.mediaPaths.removeOne(name); }

}  // namespace kalvo::tooth_media
