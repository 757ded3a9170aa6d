// The editing panel of a receipt: one tab, the receipt's details, over a
// working copy saved through the expenses store. Opening a receipt whose
// panel is already open (or a new receipt while a new receipt's panel is
// open) brings that panel to the front instead.
#pragma once

#include <memory>
#include <optional>

#include "features/expenses/expense.h"

namespace kalvo {

class Expenses;
class Panel;

// The panel over a working copy of `expense` (a new receipt when none),
// titled "newReceipt" while `expenses` does not hold the copy's id and with
// the receipt's date otherwise; not opened yet. The store outlives it.
std::shared_ptr<Panel> makeExpensePanel(const std::optional<Expense>& expense, Expenses& expenses);

// Opens that panel over the program's store.
void openExpensePanel(const std::optional<Expense>& expense);

}  // namespace kalvo
