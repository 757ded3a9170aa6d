// How a list screen keeps its data table in step with a store: it follows
// the store and whatever its records' labels read (another store, the
// settings) as every view follows its feeds (FeedFollower), and after each
// burst of their notifications hands the table the filtered records once.
// A table that was shown and is hidden now (its screen kept while another
// one is shown) is handed the records once, when it is shown again,
// instead of after every burst.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"
#include "common_widgets/feed_follower.h"
#include "core/label_map.h"
#include "core/observable_dict.h"
#include "core/parallel_chunks.h"
#include "core/model.h"
#include "core/store.h"

namespace kalvo {

class DataTable;

// The table item of a record: its id, title, archived flag, picture and labels.
DataTableItem dataTableItemOf(const Model& record);
// The same with labels made by the caller.
DataTableItem dataTableItemOf(const Model& record, const LabelMap& labels);
// Its head alone: id, title and archived flag (DataTableRows).
DataTableItem dataTableHeadOf(const Model& record);

// The change feed of a store's records, for a table to follow.
template <class R>
Feed changesOf(Store<R>& store) {
    return Feed(store.observableDict);
}

// The records to list; a list of whole items converts.
using DataTableItems = std::function<DataTableRows()>;

// How a table takes the notices of the store it lists record by record:
// after notices that name their records, with nothing else it follows
// changed, it remakes the items of those records alone, in their places,
// instead of every item. A named record that comes into the list or
// leaves it has the whole list made anew.
struct NamedRows {
    // The store's notices; none takes every change as a new list.
    Stream<DictEvents>* notices = nullptr;
    // How many of them are still on their way (ObservableDict).
    std::function<quint64()> noticesOnTheirWay;
    // Whether the items of single records may be taken now, as the list
    // last made would hold them; always when empty.
    std::function<bool()> takeable;
    // The item of the record as the list holds it; none when it is not
    // listed (or no longer exists).
    std::function<std::optional<DataTableItem>(const QString& id)> itemOf;
};

// The named rows of `store`, whose listed records are those `isListed`
// tells apart one by one.
template <class R>
NamedRows namedRowsOf(Store<R>& store, std::function<bool(const R&)> isListed,
                      std::function<DataTableItem(const R&)> toItem) {
    NamedRows rows;
    rows.notices = &store.observableDict.stream();
    rows.noticesOnTheirWay = [&store] { return store.observableDict.noticesOnTheirWay(); };
    rows.itemOf = [&store, isListed = std::move(isListed),
                   toItem = std::move(toItem)](const QString& id) -> std::optional<DataTableItem> {
        const R* record = store.records().find(id);
        if (!record || !isListed(*record)) return std::nullopt;
        return toItem(*record);
    };
    return rows;
}

// Hands `table` the items now and again after every burst of notifications
// of `feeds`, for as long as the table lives; with `named`, a burst of the
// store's notices that name a few records hands it those records alone.
// Called right after the table is made, before it is shown: the first
// items fix the label keys the table offers.
FeedFollower* bindTable(DataTable* table, const std::vector<Feed>& feeds, DataTableItems items, NamedRows named = {});

// What a list screen binds its table to, besides the store itself.
template <class R>
struct StoreBinding {
    // The records to list, filtered as the screen shows them (for example
    // Patients::filtered); the store's present records when empty.
    std::function<RecordMap<R>()> records;
    // Further feeds the listed records depend on: the stores their labels
    // read (appointments for a patient's visits), the settings that filter.
    std::vector<Feed> alsoFollow;
    // The table item of a record; dataTableItemOf when empty. For the
    // store's shown records of a long list it is called on several threads
    // at once, so it must only read.
    std::function<DataTableItem(const R&)> toItem;
};

// Binds `table` to `store`; the store outlives the table.
template <class R>
FeedFollower* bindStore(DataTable* table, Store<R>& store, StoreBinding<R> binding = {}) {
    std::vector<Feed> feeds{changesOf(store)};
    feeds.insert(feeds.end(), binding.alsoFollow.begin(), binding.alsoFollow.end());
    std::function<RecordMap<R>()> records = std::move(binding.records);
    std::function<DataTableItem(const R&)> toItem =
        binding.toItem ? std::move(binding.toItem)
                       : std::function<DataTableItem(const R&)>([](const R& r) { return dataTableItemOf(r); });
    // The store's shown records are read where they stand, and each one
    // named by a notice can be told apart alone; a list of its own filter
    // is made anew at every change.
    NamedRows named;
    DataTableItems items;
    if (records) {
        items = [records = std::move(records), toItem] {
            const RecordMap<R> listed = records();
            std::vector<DataTableItem> out;
            out.reserve(static_cast<size_t>(listed.size()));
            listed.forEach([&](const R& r) { out.push_back(toItem(r)); });
            return out;
        };
    } else {
        items = [&store, toItem] {
            std::vector<const R*> listed;
            listed.reserve(static_cast<size_t>(store.records().size()));
            store.records().forEach([&](const R& r) {
                if (store.isShown(r)) listed.push_back(&r);
            });
            return readDataTableRows(
                listed.size(), false,
                [&listed, &toItem](size_t i, DataTableItem& item, QStringList&) { item = toItem(*listed[i]); });
        };
        named = namedRowsOf<R>(store, [&store](const R& r) { return store.isShown(r); }, toItem);
    }
    return bindTable(table, feeds, std::move(items), std::move(named));
}

}  // namespace kalvo
