// What the data table reads of a record: its id, title, archived flag,
// picture and label map (label key to display text, in the record's own
// order; a value may be absent). Screens turn their records into these.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kalvo {

struct DataTableLabel {
    QString key;
    std::optional<QString> value;
    bool operator==(const DataTableLabel&) const = default;
};

using DataTableLabels = QList<DataTableLabel>;

struct DataTableItem {
    QString id;
    QString title;
    bool archived = false;
    DataTableLabels labels;
    // The picture's file name, and the record whose photo folder holds it
    // (the record itself when none).
    std::optional<QString> avatar;
    std::optional<QString> imageRowId;
    bool operator==(const DataTableItem&) const = default;

    // The value under key; absent when the key is missing or holds no value.
    std::optional<QString> label(const QString& key) const {
        for (const auto& l : labels) {
            if (l.key == key) return l.value;
        }
        return std::nullopt;
    }
};

// The records of a list, each whole or only its head: its id, title and
// archived flag, which are all the table's count, paging and title sort
// read. A long list shows one page at a time, so the rest of each item
// (labels, picture) is made when first read, and kept. `make` makes the
// whole item of a head; it is called on several threads at once and must
// only read. `labelKeys` holds, per head, the keys its labels would hold,
// in their order, read with the head in one pass over the records. Without
// `make` the items are whole; without `labelKeys` the keys are read from
// the items made whole.
struct DataTableRows {
    DataTableRows() = default;
    // Whole items.
    DataTableRows(std::vector<DataTableItem> whole) : items(std::move(whole)) {}

    std::vector<DataTableItem> items;
    std::function<DataTableItem(const DataTableItem& head)> make;
    std::vector<QStringList> labelKeys;
};

}  // namespace kalvo
