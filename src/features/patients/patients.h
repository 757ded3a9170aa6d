// Patients (patients): the store of patient records on the table "patients".
// It refuses nameless patients, forwards saved patients to the Doctor PC on
// a connected receptionist PC, lists the patients a doctor user may see and
// the tags in use.
#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "core/offline_store.h"
#include "features/patients/patient.h"

namespace kalvo {

class Appointments;

// The store's templates are made once, in patients.cpp, not in every file
// that uses the store.
extern template class Store<Patient>;
extern template class OfflineStore<Patient>;

class Patients : public OfflineStore<Patient> {
public:
    // The appointments store is looked up when first needed, so creating
    // this store does not create (and start loading) that one.
    using AppointmentsSource = std::function<const Appointments&()>;
    Patients(AppointmentsSource appointments, bool demoMode, ObservableState<bool>& showArchived);

    // Fails with "Patient name cannot be empty" for a blank name and saves
    // nothing; else saves (the result fails when the row cannot be written)
    // and forwards while connected to the Doctor PC.
    Pending<void> set(const Patient& patient) override;

    // `present`; for a doctor user while doctors see only their own, only
    // the patients of the appointments in `appointments.filtered`.
    RecordMap<Patient> filtered() const;
    // The patients of `filtered` as the store holds them, in its order,
    // without copying them (each valid only during its call).
    void forEachFiltered(const std::function<void(const Patient&)>& visit) const;
    // Whether forEachFiltered visits `patient`; none when that depends on
    // more than the patient (a doctor who sees only their own patients).
    std::optional<bool> isFiltered(const Patient& patient) const;
    // The tags of the patients in `filtered`, each once, first seen first.
    QStringList allTags() const;

    // First call only: change processing, the LAN pull and the reload after
    // each synchronisation.
    void init() override;
    Pending<void> _syncFromLanHost();

private:
    // Whether a doctor user sees only the patients of their appointments.
    bool narrowedToOwn() const;

    AppointmentsSource _appointments;
};

Patients& patients();

}  // namespace kalvo
