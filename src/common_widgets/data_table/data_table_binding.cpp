#include "common_widgets/data_table/data_table_binding.h"

#include "common_widgets/data_table/data_table.h"

namespace kalvo {

DataTableItem dataTableItemOf(const Model& record) { return dataTableItemOf(record, record.labels()); }

DataTableItem dataTableItemOf(const Model& record, const LabelMap& labels) {
    DataTableItem item;
    item.id = record.id;
    item.title = record.title();
    item.archived = record.archived.value_or(false);
    item.labels.reserve(labels.size());
    for (const LabelEntry& label : labels) item.labels.push_back({label.key, label.value});
    if (const std::optional<QString> avatar = record.avatar(); avatar && !avatar->isEmpty()) {
        item.avatar = avatar;
        // Looked up only for a record with a picture: it may read other stores.
        if (const std::optional<QString> row = record.imageRowId(); row && !row->isEmpty()) item.imageRowId = row;
    }
    return item;
}

FeedFollower* bindTable(DataTable* table, const std::vector<Feed>& feeds, DataTableItems items) {
    // Making the items of a large store costs as much as a screen: a kept,
    // hidden table waits for its next showing.
    return follow(
        table, feeds,
        [table, items = std::move(items)] {
            if (items) table->setItems(items());
        },
        {.whileHidden = FeedFollower::WhileHidden::wait});
}

}  // namespace kalvo
