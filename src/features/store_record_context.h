// What records read of the stores, wired to real stores: patients and
// doctors by id, the appointments index and the show-archived switch.
// Installed while it lives; start-up installs one over the global stores,
// tests one over their own.
#pragma once

#include "core/observable.h"
#include "features/record_context.h"

namespace kalvo {

class Patients;
class Doctors;
class Appointments;

class StoreRecordContext : public RecordLookup, public ArchiveSwitch {
public:
    StoreRecordContext(const Patients& patients, const Doctors& doctors, const Appointments& appointments,
                       ObservableState<bool>& showArchived);
    ~StoreRecordContext() override;
    StoreRecordContext(const StoreRecordContext&) = delete;
    StoreRecordContext& operator=(const StoreRecordContext&) = delete;

    const Patient* findPatient(const QString& id) const override;
    const Doctor* findDoctor(const QString& id) const override;

    bool showArchived() const override;
    quint64 generation() const override;

private:
    const Patients& _patients;
    const Doctors& _doctors;
    ObservableState<bool>& _showArchived;
    mutable quint64 _generation = 0;
    mutable bool _lastSeen;
};

}  // namespace kalvo
