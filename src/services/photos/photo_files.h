// What screens call to store, show and delete record photos. None of these
// raises: failures are logged and give "", none or false.
#pragma once

#include <QString>
#include <optional>

#include "core/pending.h"
#include "services/photos/image_source.h"

namespace kalvo {

// Copies a picked file into the record's photo folder; completes with the
// name to keep in the record, or "" when nothing was stored.
Pending<QString> handleNewImage(const QString& rowId, const QString& sourcePath,
                                const QString& entityType = QStringLiteral("appointments"));

// The thumbnail (or with `thumb` false the photo itself) of a stored photo,
// from the memory cache when there; none when the file is missing.
Pending<std::optional<ImageSource>> getImage(const QString& rowId, const QString& name, bool thumb = true,
                                             const QString& entity = QStringLiteral("appointments"));

// Forgets the photo's cached handles and deletes it from the appointment's
// folder with its thumbnail; true when done.
Pending<bool> deleteImage(const QString& rowId, const QString& name);

// The extension of a file name from its last dot, the dot included; "" when
// there is none.
QString fileExtension(const QString& fileName);

}  // namespace kalvo
