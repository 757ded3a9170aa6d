// The program's record openers: the editing panels of each record kind.
#pragma once

#include "features/wiring/record_openers.h"

namespace kalvo {

class PanelRecordEditors : public RecordOpeners {
public:
    void openNewDoctor() override;
    void openDoctor(const std::optional<Doctor>& doctor) override;
    void openNewPatient() override;
    Pending<Patient> openPatient(const std::optional<Patient>& patient) override;
    void openNewAppointment() override;
    void openAppointment(const std::optional<Appointment>& appointment) override;
    void openExpense(const std::optional<Expense>& expense) override;
    void openLabwork(const std::optional<Labwork>& labwork) override;
};

}  // namespace kalvo
