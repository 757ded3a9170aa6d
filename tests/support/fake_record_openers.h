// Record openers whose openers the test sets; one it left unset does
// nothing.
#pragma once

#include <functional>

#include "features/wiring/record_openers.h"

namespace kalvo::test {

// Each override hands its argument to the matching function through call() before it returns, so a
// test can check the request straight afterwards.
class FakeRecordOpeners : public RecordOpeners {
public:
    std::function<void()> newDoctor, newPatient, newAppointment;
    std::function<void(const std::optional<Appointment>&)> appointment;
    std::function<void(const std::optional<Patient>&)> patient;
    std::function<void(const std::optional<Doctor>&)> doctor;
    std::function<void(const std::optional<Expense>&)> expense;
    std::function<void(const std::optional<Labwork>&)> labwork;

    void openNewDoctor() override { call(newDoctor); }
    void openNewPatient() override { call(newPatient); }
    void openNewAppointment() override { call(newAppointment); }
    void openAppointment(const std::optional<Appointment>& a) override { call(appointment, a); }
    // Nothing is saved: the result never comes.
    Pending<Patient> openPatient(const std::optional<Patient>& p) override {
        // The test's function still sees the request, though the Pending returned next stays
        // unsettled whatever that function does.
        call(patient, p);
        return Pending<Patient>();
    }
    void openDoctor(const std::optional<Doctor>& d) override { call(doctor, d); }
    void openExpense(const std::optional<Expense>& e) override { call(expense, e); }
    void openLabwork(const std::optional<Labwork>& l) override { call(labwork, l); }

private:
    // An empty pack serves the three openers that take no record; otherwise the optional goes by
    // reference, and an empty one still reaches the test's function.
    template <class F, class... A>
    static void call(const F& opener, const A&... args) {
        // Calling an empty std::function throws std::bad_function_call, hence the check.
        if (opener) opener(args...);
    }
};

}  // namespace kalvo::test
