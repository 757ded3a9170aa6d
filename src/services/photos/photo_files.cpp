/*
 * Connects records with the photo store and the memory cache: it names and saves new photos, hands
 * out image handles and deletes photos from both places. Failures come back as an empty or false
 * result. Lookups and deletions finish before they return, and only saving waits for background
 * work.
 */
#include "services/photos/photo_files.h"

#include <QFileInfo>

#include "services/photos/image_memory_cache.h"
#include "services/photos/local_file_storage.h"
#include "utils/logger.h"
#include "utils/path_component.h"
#include "utils/simple_hash.h"
#include "utils/stack_trace.h"

namespace kalvo {

QString fileExtension(const QString& fileName) {
    // The dot is kept, so "photo.jpg" gives ".jpg" and "photo." gives ".".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

Pending<QString> handleNewImage(const QString& rowId, const QString& sourcePath, const QString& entityType) {
    try {
        // The extension comes from the file's own name, never from a dot in
        // one of its folders.
        const QString ext = fileExtension(QFileInfo(sourcePath).fileName());
        // This is only the base name; saveImage adds its own digest before the extension, and the
        // record must keep the name that comes back.
        const QString name = simpleHash(sourcePath) + ext;
        // A failed copy gives "": the record must not name a missing file.
        return localFileStorage()
            .saveImage(rowId, entityType, name, sourcePath)
            .then([](const std::optional<QString>& stored) { return stored.value_or(QString()); });
    } catch (const std::exception& e) {
        logger("Error handling new image: " + QString::fromUtf8(e.what()), currentStackTrace());
        return Pending<QString>::resolved(QString());
    }
}

Pending<std::optional<ImageSource>> getImage(const QString& rowId, const QString& name, bool thumb,
                                             const QString& entity) {
    using Result = std::optional<ImageSource>;
    try {
        // Thumbnail and full image are cached apart: row "r1" and "a.jpg" give "r1_a.jpg_thumb" or
        // "r1_a.jpg_full".
        const QString key = rowId + "_" + name + "_" + (thumb ? QStringLiteral("thumb") : QStringLiteral("full"));
        if (auto hit = imgMemoryCache().find(key)) return Pending<Result>::resolved(hit);
        const std::optional<QString> path = thumb ? localFileStorage().getThumbnailPath(name)
                                                  : localFileStorage().getImagePath(rowId, entity, name);
        // A miss is not cached, so a photo that appears later is found at the next request.
        if (!path) return Pending<Result>::resolved(Result());
        // Only the path is stored here; the pixels are read when a view first asks for them.
        const ImageSource source(*path);
        imgMemoryCache().insert(key, source);
        return Pending<Result>::resolved(source);
    } catch (const std::exception& e) {
        logger("Error getting image: " + QString::fromUtf8(e.what()), currentStackTrace());
        return Pending<Result>::resolved(Result());
    }
}

Pending<bool> deleteImage(const QString& rowId, const QString& name) {
    // Checked first: an empty or odd name would clear unrelated cache keys.
    if (!isPlainPathComponent(name) || !isPlainPathComponent(rowId)) {
        logger("Error deleting image: Refused path component \"" + (isPlainPathComponent(rowId) ? name : rowId) +
                   "\"",
               currentStackTrace());
        return Pending<bool>::resolved(false);
    }
    // Both the thumbnail and the full key contain the name, so one call drops the two. It runs
    // even if the file removal then fails; the next getImage simply looks on disk again.
    imgMemoryCache().removeKeysContaining(name);
    return Pending<bool>::resolved(localFileStorage().deleteImage(rowId, name));
}

}  // namespace kalvo
