// What the data table reads of a record: its id, title, archived flag,
// picture and label map (label key to display text, in the record's own
// order; a value may be absent). Screens turn their records into these.
#pragma once

#include <QList>
#include <QString>
#include <optional>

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

}  // namespace kalvo
