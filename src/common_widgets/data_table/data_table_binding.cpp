#include "common_widgets/data_table/data_table_binding.h"

#include "common_widgets/data_table/data_table.h"
#include "core/named_changes.h"

namespace kalvo {

DataTableItem dataTableItemOf(const Model& record) { return dataTableItemOf(record, record.labels()); }

DataTableItem dataTableHeadOf(const Model& record) {
    DataTableItem item;
    item.id = record.id;
    item.title = record.title();
    item.archived = record.archived.value_or(false);
    return item;
}

DataTableItem dataTableItemOf(const Model& record, const LabelMap& labels) {
    DataTableItem item = dataTableHeadOf(record);
    item.labels.reserve(labels.size());
    for (const LabelEntry& label : labels) item.labels.push_back({label.key, label.value});
    if (const std::optional<QString> avatar = record.avatar(); avatar && !avatar->isEmpty()) {
        item.avatar = avatar;
        // Looked up only for a record with a picture: it may read other stores.
        if (const std::optional<QString> row = record.imageRowId(); row && !row->isEmpty()) item.imageRowId = row;
    }
    return item;
}

namespace {

// Beyond this many named records the whole list is made anew.
constexpr qsizetype kNamedRowsAtMost = 256;

// What the table was told since it last took its items.
struct Heard {
    NamedChanges named;
    bool others = false;
    std::vector<Subscription> subscriptions;
};

// The named records' items handed to the table; false when the list is to
// be made anew.
bool takeNamed(DataTable* table, const NamedRows& rows, Heard& heard) {
    if (!rows.notices || heard.others || heard.named.remake() || heard.named.isEmpty()) return false;
    // Only once every notice has been heard: the store may hold changes
    // not yet named.
    if (rows.noticesOnTheirWay() != 0 || (rows.takeable && !rows.takeable())) return false;
    const QSet<QString>& ids = heard.named.ids();
    std::vector<DataTableItem> listed;
    listed.reserve(size_t(ids.size()));
    qsizetype unlisted = 0;
    for (const QString& id : ids) {
        if (std::optional<DataTableItem> item = rows.itemOf(id))
            listed.push_back(std::move(*item));
        else
            ++unlisted;
    }
    // A record that left the list, or one not listed before either: the
    // list anew tells them apart.
    if (unlisted > 0) return false;
    return table->replaceItems(std::move(listed));
}

}  // namespace

FeedFollower* bindTable(DataTable* table, const std::vector<Feed>& feeds, DataTableItems items, NamedRows named) {
    auto heard = std::make_shared<Heard>();
    if (named.notices) {
        heard->subscriptions.push_back(named.notices->listen(
            [heard = heard.get()](const DictEvents& events) { heard->named.take(events, kNamedRowsAtMost); }));
        for (const Feed& feed : feeds) {
            if (&feed.stream() == named.notices) continue;
            heard->subscriptions.push_back(feed.stream().listenToChanges([heard = heard.get()] { heard->others = true; }));
        }
    }
    // Making the items of a large store costs as much as a screen: a kept,
    // hidden table waits for its next showing.
    return follow(
        table, feeds,
        [table, items = std::move(items), named = std::move(named), heard] {
            const bool taken = takeNamed(table, named, *heard);
            heard->named.clear();
            heard->others = false;
            if (!taken && items) table->setRows(items());
        },
        {.whileHidden = FeedFollower::WhileHidden::wait});
}

}  // namespace kalvo
