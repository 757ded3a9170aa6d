// One suggestion or chip of a tag input: the value kept (a record id, or a
// value made from typed text) and the label shown. Two items are the same
// chip when their values are equal.
#pragma once

#include <QList>
#include <QString>

namespace kalvo {

struct TagInputItem {
    QString value;
    QString label;

    bool operator==(const TagInputItem& other) const { return value == other.value; }
};

using TagInputItems = QList<TagInputItem>;

}  // namespace kalvo
