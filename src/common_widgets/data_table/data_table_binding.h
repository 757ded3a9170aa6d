// DataTableBinding: how a list screen keeps its data table in step with a
// store. It follows the store and whatever its records' labels read (another
// store, the settings), and after each burst of their notifications (all
// that arrive before the delivery queue next turns) hands the table the
// filtered records once. It is the table's child, so a closed screen takes
// it along and nothing is delivered to it afterwards. A table that was shown
// and is hidden now (its screen kept while another one is shown) is handed
// the records once, when it is shown again, instead of after every burst.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "common_widgets/data_table/data_table_item.h"
#include "core/label_map.h"
#include "core/model.h"
#include "core/store.h"

namespace kalvo {

class AnyStream;
class DataTable;

// The table item of a record: its id, title, archived flag, picture and labels.
DataTableItem dataTableItemOf(const Model& record);
// The same with labels made by the caller.
DataTableItem dataTableItemOf(const Model& record, const LabelMap& labels);

// The change feed of a store's records, for a binding to follow.
template <class R>
AnyStream* changesOf(Store<R>& store) {
    return &store.observableDict.stream();
}

class DataTableBinding : public QObject {
    Q_OBJECT
public:
    using Items = std::function<std::vector<DataTableItem>()>;

    // Hands `table` the items now and again after every burst of
    // notifications of `feeds`. Made right after the table, before it is
    // shown: the first items fix the label keys the table offers.
    DataTableBinding(DataTable* table, const std::vector<AnyStream*>& feeds, Items items);

    DataTable* table() const { return _table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handItems();

    DataTable* _table;
    Items _items;
    bool _shown = false;
    bool _behind = false;
};

// What a list screen binds its table to, besides the store itself.
template <class R>
struct StoreBinding {
    // The records to list, filtered as the screen shows them (for example
    // Patients::filtered); the store's present records when empty.
    std::function<RecordMap<R>()> records;
    // Further feeds the listed records depend on: the stores their labels
    // read (appointments for a patient's visits), the settings that filter.
    std::vector<AnyStream*> alsoFollow;
    // The table item of a record; dataTableItemOf when empty.
    std::function<DataTableItem(const R&)> toItem;
};

// Binds `table` to `store`; the store outlives the table.
template <class R>
DataTableBinding* bindStore(DataTable* table, Store<R>& store, StoreBinding<R> binding = {}) {
    std::vector<AnyStream*> feeds{changesOf(store)};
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
    return new DataTableBinding(table, feeds, std::move(items));
}

}  // namespace kalvo
