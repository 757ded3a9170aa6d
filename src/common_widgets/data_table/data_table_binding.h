// How a list screen keeps its data table in step with a store: it follows
// the store and whatever its records' labels read (another store, the
// settings) as every view follows its feeds (FeedFollower), and after each
// burst of their notifications hands the table the filtered records once.
// A table that was shown and is hidden now (its screen kept while another
// one is shown) is handed the records once, when it is shown again,
// instead of after every burst.
#pragma once

#include <functional>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"
#include "common_widgets/feed_follower.h"
#include "core/label_map.h"
#include "core/model.h"
#include "core/store.h"

namespace kalvo {

class DataTable;

// The table item of a record: its id, title, archived flag, picture and labels.
DataTableItem dataTableItemOf(const Model& record);
// The same with labels made by the caller.
DataTableItem dataTableItemOf(const Model& record, const LabelMap& labels);

// The change feed of a store's records, for a table to follow.
template <class R>
Feed changesOf(Store<R>& store) {
    return Feed(store.observableDict);
}

using DataTableItems = std::function<std::vector<DataTableItem>()>;

// Hands `table` the items now and again after every burst of notifications
// of `feeds`, for as long as the table lives. Called right after the table
// is made, before it is shown: the first items fix the label keys the
// table offers.
FeedFollower* bindTable(DataTable* table, const std::vector<Feed>& feeds, DataTableItems items);

// What a list screen binds its table to, besides the store itself.
template <class R>
struct StoreBinding {
    // The records to list, filtered as the screen shows them (for example
    // Patients::filtered); the store's present records when empty.
    std::function<RecordMap<R>()> records;
    // Further feeds the listed records depend on: the stores their labels
    // read (appointments for a patient's visits), the settings that filter.
    std::vector<Feed> alsoFollow;
    // The table item of a record; dataTableItemOf when empty.
    std::function<DataTableItem(const R&)> toItem;
};

// Binds `table` to `store`; the store outlives the table.
template <class R>
FeedFollower* bindStore(DataTable* table, Store<R>& store, StoreBinding<R> binding = {}) {
    std::vector<Feed> feeds{changesOf(store)};
    feeds.insert(feeds.end(), binding.alsoFollow.begin(), binding.alsoFollow.end());
    std::function<RecordMap<R>()> records = binding.records
                                                ? std::move(binding.records)
                                                : std::function<RecordMap<R>()>([&store] { return store.present(); });
    std::function<DataTableItem(const R&)> toItem =
        binding.toItem ? std::move(binding.toItem)
                       : std::function<DataTableItem(const R&)>([](const R& r) { return dataTableItemOf(r); });
    auto items = [records = std::move(records), toItem = std::move(toItem)] {
        const RecordMap<R> listed = records();
        std::vector<DataTableItem> out;
        out.reserve(static_cast<size_t>(listed.size()));
        listed.forEach([&](const R& r) { out.push_back(toItem(r)); });
        return out;
    };
    return bindTable(table, feeds, std::move(items));
}

}  // namespace kalvo
