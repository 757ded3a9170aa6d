#include "app/panels/expense_panel.h"

#include "app/panels/panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "features/expenses/expenses.h"
#include "features/expenses/receipt_editing.h"
#include "services/localization/localization.h"

namespace kalvo {

std::shared_ptr<Panel> makeExpensePanel(const std::optional<Expense>& expense, Expenses& store) {
    // A separate record made from the JSON form (its date in whole hours):
    // the tab edits it, and only Save hands (a copy of) it on.
    Expense working = Expense::fromJson(expense ? expense->toJson() : Model::Json::object());
    const QString title = store.find(working.id) ? working.title() : txt(QStringLiteral("newReceipt"));
    std::shared_ptr<Panel> panel =
        Panel::create(Icons::nameFor(Icons::kExpenses), std::move(working), store, {}, title);

    // The panel owns the record; the tab is built only while it is shown.
    Expense* model = panel->model<Expense>();
    PanelTab receipt;
    receipt.title = QStringLiteral("receipt");
    receipt.icon = QStringLiteral("edit");
    receipt.body = [model, &store] { return new ReceiptEditing(*model, store); };
    panel->tabs = {receipt};
    return panel;
}

void openExpensePanel(const std::optional<Expense>& expense) {
    routes().openPanel(makeExpensePanel(expense, expenses()));
}

}  // namespace kalvo
