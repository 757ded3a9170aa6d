// Doctors (doctors): the store of doctor records on the table "doctors".
// It refuses nameless doctors and finds doctors for the log-in service.
// Doctors are never forwarded to the Doctor PC.
#pragma once

#include <QList>
#include <optional>

#include "core/offline_store.h"
#include "features/doctors/doctor.h"

namespace kalvo {

// The store's templates are made once, in doctors.cpp, not in every file
// that uses the store.
extern template class Store<Doctor>;
extern template class OfflineStore<Doctor>;

class Doctors : public OfflineStore<Doctor> {
public:
    Doctors(bool demoMode, ObservableState<bool>& showArchived);

    // Fails with "Doctor name cannot be empty" for a blank name and saves
    // nothing; else saves (the result fails when the row cannot be written).
    Pending<void> set(const Doctor& doctor) override;

    // The doctors of `present` that are not locked, in its order.
    QList<Doctor> activeDoctors() const;
    // The first doctor of `present` whose e-mail equals this text exactly.
    std::optional<Doctor> getByEmail(const QString& email) const;

    // First call only: change processing and the reload after each
    // synchronisation.
    void init() override;
};

Doctors& doctors();

}  // namespace kalvo
