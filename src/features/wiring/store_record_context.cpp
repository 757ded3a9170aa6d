/*
 * Answers lookups by id straight from the patients and doctors stores and hands out the
 * appointments store's own index, not a copy. It holds the stores and the show-archived flag by
 * reference, so they must outlive it.
 */
#include "features/wiring/store_record_context.h"

#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/patients/patients.h"

namespace kalvo {

StoreRecordContext::StoreRecordContext(const Patients& patients, const Doctors& doctors,
                                       const Appointments& appointments, ObservableState<bool>& showArchived)
    : ArchiveFlagSwitch(showArchived), _patients(patients), _doctors(doctors), _appointments(appointments) {}

const Patient* StoreRecordContext::findPatient(const QString& id) const { return _patients.find(id); }
const Doctor* StoreRecordContext::findDoctor(const QString& id) const { return _doctors.find(id); }

const AppointmentIndex& StoreRecordContext::appointmentIndex() const { return _appointments.index; }

}  // namespace kalvo
