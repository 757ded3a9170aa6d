// Labworks (labworks): the store of lab orders on the table "labwork", with
// its save rules and the suggestion lists of the lab-order panel. Not
// shared over the LAN.
#pragma once

#include <QStringList>
#include <optional>

#include "core/offline_store.h"
#include "features/labwork/labwork.h"

namespace kalvo {

// The store's templates are made once, in labworks.cpp, not in every file
// that uses the store.
extern template class Store<Labwork>;
extern template class OfflineStore<Labwork>;

class Labworks : public OfflineStore<Labwork> {
public:
    Labworks(bool demoMode, ObservableState<bool>& showArchived);

    // Fails with "Labwork must have a patient selected" or "Labwork must
    // have a doctor selected" (in this order) and saves nothing; else saves
    // (the result fails when the row cannot be written).
    Pending<void> set(const Labwork& labwork) override;

    // Over every record (archived and locked ones included), each value once,
    // first seen first; "" counts as a value.
    QStringList allLabs() const;
    QStringList allPhones() const;
    // The phone number of the first order from exactly this laboratory.
    std::optional<QString> getPhoneNumber(const QString& lab) const;
};

Labworks& labworks();

}  // namespace kalvo
