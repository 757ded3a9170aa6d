// Expenses (expenses): the store of receipts on the table "expenses", with
// its save rules and the suggestion lists of the receipt panel. Not shared
// over the LAN.
#pragma once

#include <QStringList>
#include <optional>

#include "core/offline_store.h"
#include "features/expenses/expense.h"

namespace kalvo {

// The store's templates are made once, in expenses.cpp, not in every file
// that uses the store.
extern template class Store<Expense>;
extern template class OfflineStore<Expense>;

class Expenses : public OfflineStore<Expense> {
public:
    Expenses(bool demoMode, ObservableState<bool>& showArchived);

    // Fails with "Expense amount must be greater than zero" or "Expense
    // issuer cannot be empty" (in this order) and saves nothing; else saves
    // (the result fails when the row cannot be written).
    Pending<void> set(const Expense& expense) override;

    // Over every record (archived and locked ones included), each value once,
    // first seen first; "" counts as a value.
    QStringList allTags() const;
    QStringList allItems() const;
    QStringList allIssuers() const;
    QStringList allPhones() const;
    // The phone number of the first expense from exactly this issuer.
    std::optional<QString> getPhoneNumber(const QString& issuer) const;
};

Expenses& expenses();

}  // namespace kalvo
