// Connects a data table to the open editing panels of routes(): the sort
// chips hide while a panel is open, a row whose record is open in a panel
// offers no archive or restore, and the table redraws when panels open or
// close. Every data table does this by itself.
#pragma once

#include "common_widgets/data_table_hooks.h"

namespace kalvo {

class DataTable;

// The hooks with their missing panel members answered from routes().panels.
DataTableHooks withPanelStack(DataTableHooks hooks = {});
// Redraws the table at every change of the open panels, while it lives.
void followPanelStack(DataTable* table);

}  // namespace kalvo
