/*
 * Joins the shared record table to the expenses store: the screen supplies the actions, and the
 * table hands them the id of a row. The actions look the expense up when they run, so an id no
 * longer in the store does nothing.
 */
#include "features/expenses/expenses_screen.h"

#include <QVBoxLayout>

#include "features/dated_forms/dated_record_table.h"
#include "features/expenses/expenses.h"
#include "features/wiring/record_openers.h"
#include "services/url_opener/url_opener.h"

namespace kalvo {

ExpensesScreen::ExpensesScreen(QWidget* parent) : ExpensesScreen(expenses(), parent) {}

ExpensesScreen::ExpensesScreen(Expenses& expensesStore, QWidget* parent) : QWidget(parent), _expenses(expensesStore) {
    setObjectName(QStringLiteral("expensesScreen"));
    DatedRecordActions actions;
    // No expense given means a new receipt.
    actions.addNew = [] { openExpense(std::nullopt); };
    // The lookup at this moment gives the panel the record as the store holds it now, not as it
    // was when the table was built.
    actions.open = [this](const QString& id) {
        if (std::optional<Expense> expense = _expenses.get(id)) openExpense(expense);
    };
    actions.callTextKey = QStringLiteral("callIssuer");
    actions.call = [this](const QString& id) { callIssuer(id); };
    _table = datedRecordTable(_expenses, std::move(actions), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_table);
}

void ExpensesScreen::callIssuer(const QString& expenseId) const {
    // The stored number as it is, also an empty one.
    if (const Expense* expense = _expenses.find(expenseId)) openExternalLink(telLink(expense->phoneNumber));
}

void ExpensesScreen::showAsNew() { _table->showAsNew(); }

}  // namespace kalvo
