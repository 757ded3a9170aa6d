// What records read of the stores, wired to given stores: patients and
// doctors by id, the appointments index and the show-archived switch. It
// installs nothing itself: start-up installs the program's stores
// (installStoreRecordContext), tests install one over their own stores.
#pragma once

#include "core/observable.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Patients;
class Doctors;
class Appointments;

class StoreRecordContext : public RecordLookup, public ArchiveFlagSwitch {
public:
    StoreRecordContext(const Patients& patients, const Doctors& doctors, const Appointments& appointments,
                       ObservableState<bool>& showArchived);
    StoreRecordContext(const StoreRecordContext&) = delete;
    StoreRecordContext& operator=(const StoreRecordContext&) = delete;

    const Patient* findPatient(const QString& id) const override;
    const Doctor* findDoctor(const QString& id) const override;
    // The appointments store's index.
    const AppointmentIndex& appointmentIndex() const;

private:
    const Patients& _patients;
    const Doctors& _doctors;
    const Appointments& _appointments;
};

}  // namespace kalvo
