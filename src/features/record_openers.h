// The openers of record panels: those of new-record panels that the
// keyboard shortcuts call, and those of a given record that the shared
// controls call (an appointment card, a picker's chip). The screens of each
// record kind install theirs at start-up; an empty opener of a new record
// does nothing, and a call to an empty opener of a given record is logged.
// An opener brings an already open panel for a new record of its kind to
// the front instead of opening another. The patient opener gives the
// completion of the panel it shows, which delivers the saved patient.
#pragma once

#include <functional>
#include <optional>

#include "core/pending.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/patients/patient.h"

namespace kalvo {

struct RecordOpeners {
    std::function<void()> openNewDoctor;
    std::function<void()> openNewPatient;
    std::function<void()> openNewAppointment;
    // None opens a new record of the kind.
    std::function<void(const std::optional<Appointment>&)> openAppointment;
    std::function<Pending<Patient>(const std::optional<Patient>&)> openPatient;
    std::function<void(const std::optional<Doctor>&)> openDoctor;
};

RecordOpeners& recordOpeners();

void openAppointment(const std::optional<Appointment>& appointment);
Pending<Patient> openPatient(const std::optional<Patient>& patient);
void openDoctor(const std::optional<Doctor>& doctor);

}  // namespace kalvo
