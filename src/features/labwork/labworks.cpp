/*
 * Adds the lab-order rules and look-ups to the generic offline store: set() checks an order before
 * handing it on, and the look-ups scan the store's records.
 */
#include "features/labwork/labworks.h"

#include "core/settings/show_archived.h"
#include "features/dated_forms/distinct_values.h"
#include "services/app_state/launch.h"

namespace kalvo {

Labworks::Labworks(bool demoMode, ObservableState<bool>& showArchived)
    : OfflineStore<Labwork>(QStringLiteral("labwork"), &Labwork::fromRow, demoMode, showArchived) {}

Pending<void> Labworks::set(const Labwork& labwork) {
    // Both checks come before the base class's set(), so a refused order never reaches it.
    if (!labwork.patientID || labwork.patientID->isEmpty())
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Labwork must have a patient selected")));
    if (labwork.operatorsIDs.isEmpty())
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Labwork must have a doctor selected")));
    return OfflineStore<Labwork>::set(labwork);
}

QStringList Labworks::allLabs() const {
    DistinctValues values;
    records().forEach([&](const Labwork& l) { values.add(l.lab); });
    return values.values();
}

QStringList Labworks::allPhones() const {
    DistinctValues values;
    records().forEach([&](const Labwork& l) { values.add(l.phoneNumber); });
    return values.values();
}

std::optional<QString> Labworks::getPhoneNumber(const QString& lab) const {
    std::optional<QString> found;
    records().forEach([&](const Labwork& l) {
        // forEach goes on to the remaining records, so `!found` is what keeps a later order from
        // overwriting the first match.
        if (!found && l.lab == lab) found = l.phoneNumber;
    });
    return found;
}

Labworks& labworks() {
    // Built at the first call; the demo flag is read then and not again.
    static Labworks store(launch().isDemo, showArchived());
    return store;
}

template class Store<Labwork>;
template class OfflineStore<Labwork>;

}  // namespace kalvo
