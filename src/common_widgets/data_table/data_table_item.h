// What the data table reads of a record: its id, title, archived flag,
// picture and label map (label key to display text, in the record's own
// order; a value may be absent). Screens turn their records into these.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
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

// The label keys of a list's heads: each distinct list of keys once (the
// records of one kind hold a few), and per head which one it holds.
class DataTableHeadKeys {
public:
    void reserve(size_t heads);
    // The keys of the next head.
    void push_back(const QStringList& keys);
    // The heads of `other` after these.
    void append(const DataTableHeadKeys& other);
    size_t size() const { return _at.size(); }
    bool empty() const { return _at.empty(); }
    const QStringList& operator[](size_t head) const { return _lists[_at[head]]; }
    const std::vector<QStringList>& lists() const { return _lists; }
    // Which of lists() the head holds.
    quint32 listOf(size_t head) const { return _at[head]; }

private:
    quint32 placeOf(const QStringList& keys);

    std::vector<QStringList> _lists;
    // Of a list with many, where each is.
    QHash<QStringList, quint32> _places;
    std::vector<quint32> _at;
};

class DataTableTitles;

// The records of a list, each whole or only its head: its id, title and
// archived flag, which are all the table's count, paging and title sort
// read. A long list shows one page at a time, so the rest of each item
// (labels, picture) is made when first read, and kept. `make` makes the
// whole item of a head; it is called on several threads at once and must
// only read. `labelKeys` holds, per head, the keys its labels would hold,
// in their order, read with the head in one pass over the records. Without
// `make` the items are whole; without `labelKeys` the keys are read from
// the items made whole. `titles`, when given, are the items' titles as
// the title sort reads them, read in that same pass.
struct DataTableRows {
    DataTableRows() = default;
    // Whole items.
    DataTableRows(std::vector<DataTableItem> whole) : items(std::move(whole)) {}

    std::vector<DataTableItem> items;
    std::function<DataTableItem(const DataTableItem& head)> make;
    DataTableHeadKeys labelKeys;
    std::shared_ptr<const DataTableTitles> titles;
};

// How readDataTableRows reads the record at a position: into `item` its
// head, and into `keys` (given empty) the keys its labels would hold; or
// into `item` the whole item, leaving `keys` as it is.
using DataTableRowRead = std::function<void(size_t position, DataTableItem& item, QStringList& keys)>;

// The rows of `count` records read in one pass, each record once, on the
// pool's threads for a long list, so `read` must only read: the items,
// with their label keys when they are `heads`, and their titles for the
// title sort. The caller gives the heads their `make`.
DataTableRows readDataTableRows(size_t count, bool heads, const DataTableRowRead& read);

}  // namespace kalvo
