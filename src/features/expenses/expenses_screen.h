// ExpensesScreen: the clinic's receipts in the shared data table, newest
// first, in compact rows. The command bar adds a receipt or archives the
// selected ones; each row's menu calls the receipt's issuer. A row opens
// the receipt's panel. The list follows the expenses store alone; a table
// that could not be read shows why.
#pragma once

#include <QWidget>

#include "common_widgets/kept_screen.h"

namespace kalvo {

class DataTable;
class Expenses;

class ExpensesScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    // Over the program's store.
    explicit ExpensesScreen(QWidget* parent = nullptr);
    // The store outlives the screen.
    explicit ExpensesScreen(Expenses& expenses, QWidget* parent = nullptr);

    DataTable* table() const { return _table; }
    void showAsNew() override;

    // The row-menu action, with the row's expense id.
    void callIssuer(const QString& expenseId) const;

private:
    Expenses& _expenses;
    DataTable* _table;
};

}  // namespace kalvo
