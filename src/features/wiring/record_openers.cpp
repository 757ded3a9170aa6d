#include "features/wiring/record_openers.h"

namespace kalvo {

namespace {

// What an empty slot does: the slot's own log line says that nothing opens.
class NoOpeners : public RecordOpeners {
public:
    void openNewDoctor() override {}
    void openNewPatient() override {}
    void openNewAppointment() override {}
    void openAppointment(const std::optional<Appointment>&) override {}
    Pending<Patient> openPatient(const std::optional<Patient>&) override { return Pending<Patient>(); }
    void openDoctor(const std::optional<Doctor>&) override {}
    void openExpense(const std::optional<Expense>&) override {}
    void openLabwork(const std::optional<Labwork>&) override {}
};

Seam<RecordOpeners> slot(QStringLiteral("record openers"),
                         [] { return std::shared_ptr<RecordOpeners>(std::make_shared<NoOpeners>()); });

}  // namespace

Seam<RecordOpeners>& recordOpenersSeam() { return slot; }

// Read from the slot on each call, so openers installed later serve the next request; a reference
// kept by a caller would still name the earlier ones.
RecordOpeners& recordOpeners() { return slot(); }

void openAppointment(const std::optional<Appointment>& appointment) { recordOpeners().openAppointment(appointment); }

Pending<Patient> openPatient(const std::optional<Patient>& patient) { return recordOpeners().openPatient(patient); }

void openDoctor(const std::optional<Doctor>& doctor) { recordOpeners().openDoctor(doctor); }

void openExpense(const std::optional<Expense>& expense) { recordOpeners().openExpense(expense); }

void openLabwork(const std::optional<Labwork>& labwork) { recordOpeners().openLabwork(labwork); }

}  // namespace kalvo
