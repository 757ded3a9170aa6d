// The openers of record panels, behind the record openers seam: those of
// new-record panels that the keyboard shortcuts call, and those of a given
// record that the shared controls call (an appointment card, a picker's
// chip). The program binds its own (KalvoProgram); tests
// install recording fakes. An opener brings an already open panel for a new
// record of its kind to the front instead of opening another. The patient opener gives the
// completion of the panel it shows, which delivers the saved patient.
#pragma once

#include <optional>

#include "core/pending.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/expenses/expense.h"
#include "features/labwork/labwork.h"
#include "features/patients/patient.h"
#include "utils/seam.h"

namespace kalvo {

class RecordOpeners {
public:
    virtual ~RecordOpeners() = default;

    virtual void openNewDoctor() = 0;
    virtual void openNewPatient() = 0;
    virtual void openNewAppointment() = 0;
    // None opens a new record of the kind.
    virtual void openAppointment(const std::optional<Appointment>& appointment) = 0;
    virtual Pending<Patient> openPatient(const std::optional<Patient>& patient) = 0;
    virtual void openDoctor(const std::optional<Doctor>& doctor) = 0;
    virtual void openExpense(const std::optional<Expense>& expense) = 0;
    virtual void openLabwork(const std::optional<Labwork>& labwork) = 0;
};

// The record openers slot.
Seam<RecordOpeners>& recordOpenersSeam();
// The installed openers.
RecordOpeners& recordOpeners();

void openAppointment(const std::optional<Appointment>& appointment);
Pending<Patient> openPatient(const std::optional<Patient>& patient);
void openDoctor(const std::optional<Doctor>& doctor);
void openExpense(const std::optional<Expense>& expense);
void openLabwork(const std::optional<Labwork>& labwork);

}  // namespace kalvo
