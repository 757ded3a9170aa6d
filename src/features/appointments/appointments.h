// Appointments (appointments): the store of all appointments, on the table
// "appointments". It validates every appointment before saving, forwards
// saved appointments to the Doctor PC on a connected receptionist PC, keeps
// the per-patient and per-doctor index and holds the doctor filter that
// narrows a doctor's views to their own appointments.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/offline_store.h"
#include "features/appointments/appointment.h"
#include "features/appointments/appointment_bucket_index.h"

namespace kalvo {

class GlobalSettings;

// Whether another appointment starts less than `windowMinutes` whole minutes
// (cut toward zero, either way) from this one and shares a doctor or the
// patient. Only start times count.
bool hasAppointmentConflict(const Appointment& appointment, const std::vector<const Appointment*>& others,
                            int windowMinutes);

// The store's templates are made once, in appointments.cpp, not in every file
// that uses the store.
extern template class Store<Appointment>;
extern template class OfflineStore<Appointment>;

class Appointments : public OfflineStore<Appointment> {
public:
    Appointments(GlobalSettings& settings, bool demoMode, ObservableState<bool>& showArchived);
    ~Appointments() override;

    // Follows every change notification of the dictionary (from init on).
    AppointmentBucketIndex index{observableDict};
    // A doctor id, or "" for no filter; changed by updateDoctorFilter only.
    ObservableState<QString> doctorFilter{QString()};

    // Validates (fails with the first failing rule's sentence and saves
    // nothing), saves and forwards while connected to the Doctor PC. The
    // result fails when the row cannot be written.
    Pending<void> set(const Appointment& appointment) override;
    // Marks the stored appointment done or not done and saves it as `set`
    // does. When the save is refused or its row is not written, the stored
    // record keeps its former flag (views are told when it had changed in
    // memory) and the result fails with why. An absent id does nothing.
    Pending<void> setDone(const QString& id, bool done);

    // `present`, narrowed to the filter's doctor while the filter is set.
    RecordMap<Appointment> filtered() const;
    // Whether `filtered` holds the appointment, read with the filter's
    // doctor given.
    bool isFiltered(const Appointment& appointment, const QString& doctor) const {
        return isShown(appointment) && (doctor.isEmpty() || appointment.operatorsIDs.contains(doctor));
    }
    // The appointments of `filtered` as the store holds them, in its order,
    // without copying them.
    void forEachFiltered(const std::function<void(const Appointment&)>& visit) const;
    // Every prescription line of the present appointments, each once, in
    // order of first appearance; cached until the dictionary changes.
    QStringList allPrescriptions() const;
    // The linked doctor of a doctor user while doctors see only their own,
    // else ""; notifies also when unchanged.
    void updateDoctorFilter();

    // Deletes one photo of the appointment and its thumbnail; never fails.
    Pending<bool> deleteImg(const QString& rowId, const QString& name);

    // First call only: change processing, the cache and index observers,
    // the doctor filter's listeners, the LAN pull and the reload after each
    // synchronisation.
    void init() override;

    int _conflictWindowMinutes() const;
    Pending<void> _syncFromLanHost();

private:
    // The sentence of the first rule the appointment breaks, "" when it
    // breaks none; drops its blank tooth entries on the way.
    QString refusal(Appointment& appointment) const;

    GlobalSettings& _settings;
    mutable std::optional<QStringList> _prescriptions;
    bool _listening = false;
};

Appointments& appointments();

}  // namespace kalvo
