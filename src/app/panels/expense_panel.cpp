/*
 * Supplies makeDatedRecordPanel with what is particular to a receipt: the ReceiptEditing widget,
 * the icon and the two text keys. Opening passes the shared expenses store and hands the panel to
 * routes().
 */
#include "app/panels/expense_panel.h"

#include "app/panels/dated_record_panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "features/expenses/expenses.h"
#include "features/expenses/receipt_editing.h"

namespace kalvo {

std::shared_ptr<Panel> makeExpensePanel(const std::optional<Expense>& expense, Expenses& store) {
    return makeDatedRecordPanel<ReceiptEditing>(
        expense, store,
        {Icons::nameFor(Icons::kExpenses), QStringLiteral("newReceipt"), QStringLiteral("receipt")});
}

void openExpensePanel(const std::optional<Expense>& expense) {
    routes().openPanel(makeExpensePanel(expense, expenses()));
}

}  // namespace kalvo
