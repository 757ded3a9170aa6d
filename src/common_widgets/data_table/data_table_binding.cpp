#include "common_widgets/data_table/data_table_binding.h"

#include <QEvent>

#include "common_widgets/data_table/data_table.h"
#include "core/m_stream_builder.h"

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

DataTableBinding::DataTableBinding(DataTable* table, const std::vector<AnyStream*>& feeds, Items items)
    : QObject(table), _table(table), _items(std::move(items)) {
    _table->installEventFilter(this);
    // The builder merges the notifications of one turn into one delivery
    // and, as this binding's child, ends its subscriptions with it.
    new MStreamBuilder(feeds, [this](const std::vector<std::any>&) { handItems(); }, this);
}

void DataTableBinding::handItems() {
    // Making the items of a large store costs as much as a screen: a
    // hidden table waits for its next showing.
    if (_shown && !_table->isVisible()) {
        _behind = true;
        return;
    }
    _behind = false;
    if (_items) _table->setItems(_items());
}

bool DataTableBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _table && event->type() == QEvent::Show) {
        _shown = true;
        if (_behind) handItems();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalvo
