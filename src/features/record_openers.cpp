/*
 * Keeps one process-wide set of openers, empty until something is installed, and passes each
 * request for a given record to the opener of its kind.
 */
#include "features/record_openers.h"

#include "utils/logger.h"

namespace kalvo {

RecordOpeners& recordOpeners() {
    static RecordOpeners openers;
    return openers;
}

void openAppointment(const std::optional<Appointment>& appointment) {
    // The test is needed because calling an empty std::function throws std::bad_function_call.
    if (recordOpeners().openAppointment) return recordOpeners().openAppointment(appointment);
    logger("No appointment editor is installed", QString(), 2);
}

Pending<Patient> openPatient(const std::optional<Patient>& patient) {
    if (recordOpeners().openPatient) return recordOpeners().openPatient(patient);
    logger("No patient editor is installed", QString(), 2);
    // Nothing will be saved: the result never comes (the log line says why).
    return Pending<Patient>();
}

void openDoctor(const std::optional<Doctor>& doctor) {
    if (recordOpeners().openDoctor) return recordOpeners().openDoctor(doctor);
    logger("No doctor editor is installed", QString(), 2);
}

}  // namespace kalvo
