// The data table of a list of dated records (receipts, lab orders): the
// command bar adds a record or archives the selected ones, the archive
// toggle follows the search box, each row's menu calls the record's
// supplier, rows are compact and the title sort (the date as
// "yyyy-MM-dd") puts the newest first. The table follows the store alone
// and shows the store's load error.
#pragma once

#include <QString>
#include <functional>

#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "core/observable.h"

namespace kalvo {

struct DatedRecordActions {
    // "add": a new record's panel.
    std::function<void()> addNew;
    // A row's record, by id.
    std::function<void(const QString& id)> open;
    // The one row-menu entry.
    QString callTextKey;
    std::function<void(const QString& id)> call;
};

DataTableOptions datedRecordTableOptions(DataTableArchiving archiving, std::function<void()> notify,
                                         DatedRecordActions actions);

// The table over `store`, which outlives it.
template <class S>
DataTable* datedRecordTable(S& store, DatedRecordActions actions, QWidget* parent) {
    auto* table = new DataTable(
        datedRecordTableOptions(DataTableArchiving::of(store), [&store] { store.notify(); }, std::move(actions)),
        DataTableHooks{}, parent);
    bindStore(table, store);
    table->followLoads({StoreLoad::of(store)});
    return table;
}

}  // namespace kalvo
