// LabworksScreen: the clinic's lab orders in the shared data table, newest
// first, in compact rows. The command bar adds an order or archives the
// selected ones; each row's menu calls the order's laboratory. A row opens
// the order's panel. The list follows the lab orders store alone; a table
// that could not be read shows why.
#pragma once

#include <QWidget>

#include "common_widgets/kept_screen.h"

namespace kalvo {

class DataTable;
class Labworks;

class LabworksScreen : public QWidget, public KeptScreen {
    Q_OBJECT
public:
    // Over the program's store.
    explicit LabworksScreen(QWidget* parent = nullptr);
    // The store outlives the screen.
    explicit LabworksScreen(Labworks& labworks, QWidget* parent = nullptr);

    DataTable* table() const { return _table; }
    void showAsNew() override;

    // The row-menu action, with the row's order id.
    void callLaboratory(const QString& labworkId) const;

private:
    Labworks& _labworks;
    DataTable* _table;
};

}  // namespace kalvo
