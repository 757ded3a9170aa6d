#include "features/store_record_context.h"

#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"

namespace kalvo {

StoreRecordContext::StoreRecordContext(const Patients& patients, const Doctors& doctors,
                                       const Appointments& appointments, ObservableState<bool>& showArchived)
    : _patients(patients), _doctors(doctors), _showArchived(showArchived), _lastSeen(showArchived()) {
    RecordContext::setLookup(this);
    RecordContext::setAppointmentIndex(&appointments.index);
    RecordContext::setArchiveSwitch(this);
}

StoreRecordContext::~StoreRecordContext() {
    RecordContext::setLookup(nullptr);
    RecordContext::setAppointmentIndex(nullptr);
    RecordContext::setArchiveSwitch(nullptr);
}

const Patient* StoreRecordContext::findPatient(const QString& id) const { return _patients.find(id); }
const Doctor* StoreRecordContext::findDoctor(const QString& id) const { return _doctors.find(id); }

bool StoreRecordContext::showArchived() const { return _showArchived(); }

// Compared with the switch at each read rather than at its delivery, so a
// cache filled right after a change cannot keep the old view.
quint64 StoreRecordContext::generation() const {
    if (_showArchived() != _lastSeen) {
        _lastSeen = _showArchived();
        ++_generation;
    }
    return _generation;
}

}  // namespace kalvo
