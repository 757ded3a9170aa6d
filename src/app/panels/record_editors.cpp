/*
 * Passes each call on to the panel function of its record kind. A call for a new record hands over
 * an empty optional, the same value the other openers accept for a missing record, so both take
 * one path.
 */
#include "app/panels/record_editors.h"

#include "app/panels/appointment_panel.h"
#include "app/panels/doctor_panel.h"
#include "app/panels/expense_panel.h"
#include "app/panels/labwork_panel.h"
#include "app/panels/patient_panel.h"

namespace kalvo {

void PanelRecordEditors::openNewDoctor() { openDoctorPanel(std::nullopt); }

void PanelRecordEditors::openDoctor(const std::optional<Doctor>& doctor) { openDoctorPanel(doctor); }

// The completion is dropped here; a caller that needs the saved patient uses openPatient, which
// returns it, with an empty optional.
void PanelRecordEditors::openNewPatient() { openPatientPanel(std::nullopt); }

Pending<Patient> PanelRecordEditors::openPatient(const std::optional<Patient>& patient) {
    return openPatientPanel(patient);
}

void PanelRecordEditors::openNewAppointment() { openAppointmentPanel(std::nullopt); }

void PanelRecordEditors::openAppointment(const std::optional<Appointment>& appointment) {
    openAppointmentPanel(appointment);
}
void PanelRecordEditors::openExpense(const std::optional<Expense>& expense) { openExpensePanel(expense); }

void PanelRecordEditors::openLabwork(const std::optional<Labwork>& labwork) { openLabworkPanel(labwork); }

}  // namespace kalvo
