// What a panel edits: its working record and the store of the record's kind,
// seen without knowing the record type.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "common_widgets/record_title.h"
#include "core/pending.h"

namespace kalvo {

class PanelSubject {
public:
    virtual ~PanelSubject() = default;

    virtual QString recordId() const = 0;
    // The compact JSON text of the working record.
    virtual QString jsonText() const = 0;
    virtual RecordTitle title() const = 0;
    virtual std::optional<bool> archived() const = 0;
    virtual void setArchived(std::optional<bool> archived) = 0;

    // The table (or box) name of the store.
    virtual QString storeName() const = 0;
    // "item" for table stores; the box name without its last letter otherwise.
    virtual QString storeSingularName() const = 0;
    virtual bool storeHolds(const QString& id) const = 0;

    // Hands the store a copy of the working record; fails with the
    // validation sentence or with the write error.
    virtual Pending<void> saveCopy() = 0;
    // The JSON text of the copy the last saveCopy handed over (the working
    // record's before any save).
    virtual QString savedJsonText() const = 0;
    // Completes the opener's result, once, with the last saved copy.
    virtual void complete() = 0;
    virtual bool isCompleted() const = 0;
    virtual void archiveInStore() = 0;
    virtual void unarchiveInStore() = 0;
    virtual Pending<void> deleteFromStore() = 0;
    // The stored record may have changed under the edit (a restore replaced
    // the data): the working record keeps the fields where it differs from
    // `baseJson`, the text the edit started from, and takes the stored
    // record's value of every other. Gives the stored record's JSON text,
    // the edit's new base; none when the store holds no such record, which
    // leaves the working record as it is.
    virtual std::optional<QString> takeStoredUnderEdits(const QString& baseJson) = 0;

    // Appointment panels follow the stored record's photo list: `onTaken`
    // runs after the working record took a stored list of another length.
    virtual bool followsStoredPhotos() const = 0;
    virtual void startPhotoFollow(const void* owner, std::function<void()> onTaken) = 0;
    virtual void stopPhotoFollow(const void* owner) = 0;
};

}  // namespace kalvo
