// What the record title shows of a record: its id, title, archived flag and
// picture. Read afresh from the record at each drawing.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/record_access.h"
#include "utils/uuid.h"

namespace kalvo {

struct RecordTitle {
    QString id;
    QString title;
    bool archived = false;
    std::optional<QString> avatar;
    std::optional<QString> imageRowId;

    template <class R>
    static RecordTitle of(const R& r) {
        return {r.id, record::title(r), record::isArchived(r), record::avatar(r), record::imageRowId(r)};
    }
    // A plain record whose only field is the title.
    static RecordTitle titleOnly(const QString& title) { return {uuid(), title, false, std::nullopt, std::nullopt}; }
};

// Gives the current state of the record at each call.
using RecordTitleSource = std::function<RecordTitle()>;

}  // namespace kalvo
