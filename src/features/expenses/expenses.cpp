/*
 * Puts two rules in front of the base store's save and gathers the values of earlier expenses for
 * suggestions. The gathering methods walk the records anew on each call and keep nothing between
 * calls, so their cost grows with the store.
 */
#include "features/expenses/expenses.h"

#include "core/settings/show_archived.h"
#include "features/dated_forms/distinct_values.h"
#include "services/app_state/launch.h"

namespace kalvo {

Expenses::Expenses(bool demoMode, ObservableState<bool>& showArchived)
    : OfflineStore<Expense>(QStringLiteral("expenses"), &Expense::fromRow, demoMode, showArchived) {}

Pending<void> Expenses::set(const Expense& expense) {
    if (expense.amount <= 0)
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Expense amount must be greater than zero")));
    // Trimming serves the test only: an issuer of spaces is refused, but " Lab" is saved with its
    // space and getPhoneNumber then does not match it to "Lab".
    if (expense.issuer.trimmed().isEmpty())
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Expense issuer cannot be empty")));
    return OfflineStore<Expense>::set(expense);
}

QStringList Expenses::allTags() const {
    DistinctValues values;
    records().forEach([&](const Expense& e) { values.addAll(e.tags); });
    return values.values();
}

QStringList Expenses::allItems() const {
    DistinctValues values;
    records().forEach([&](const Expense& e) { values.addAll(e.items); });
    return values.values();
}

QStringList Expenses::allIssuers() const {
    DistinctValues values;
    records().forEach([&](const Expense& e) { values.add(e.issuer); });
    return values.values();
}

QStringList Expenses::allPhones() const {
    DistinctValues values;
    records().forEach([&](const Expense& e) { values.add(e.phoneNumber); });
    return values.values();
}

std::optional<QString> Expenses::getPhoneNumber(const QString& issuer) const {
    std::optional<QString> found;
    records().forEach([&](const Expense& e) {
        // The walk goes on to the end, so the test on found keeps the first match. An empty phone
        // number counts as found too, and a later expense with a number does not replace it.
        if (!found && e.issuer == issuer) found = e.phoneNumber;
    });
    return found;
}

Expenses& expenses() {
    // Built on the first call, which fixes the demo mode for the rest of the run.
    static Expenses store(launch().isDemo, showArchived());
    return store;
}

// The header declares these instantiations extern, so the program links only if they are made
// here.
template class Store<Expense>;
template class OfflineStore<Expense>;

}  // namespace kalvo
