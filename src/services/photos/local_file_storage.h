// LocalFileStorage: the clinic's photo folder "kalvo_files" under the
// documents folder, one subfolder per record kind and record id, and one
// common "thumbnails" folder. Records keep only the stored file names.
#pragma once

#include <QDir>
#include <QHash>
#include <QString>
#include <optional>

#include "core/pending.h"

namespace kalvo {

class LocalFileStorage {
public:
    static inline const QString kFolderName = QStringLiteral("kalvo_files");
    static inline const QString kThumbnailsFolder = QStringLiteral("thumbnails");
    static inline const QString kThumbnailPrefix = QStringLiteral("thumb_");

    static LocalFileStorage& instance();

    // Sets the base folder from the documents folder and creates it with its
    // record-kind subfolders; a failure is logged, never raised.
    void initialize();
    // The base folder, initializing first when needed.
    QDir getBaseDirectory();
    std::optional<QString> basePath() const { return _basePath; }

    // Copies `sourcePath` into entity/rowId under a new stored name derived
    // from `name`, makes its thumbnail, and completes with the stored name,
    // or none on failure (logged). The copy and thumbnail run off the
    // user-interface thread.
    Pending<std::optional<QString>> saveImage(const QString& rowId, const QString& entity, const QString& name,
                                              const QString& sourcePath);
    // The full path of a stored photo, or none.
    std::optional<QString> getImagePath(const QString& rowId, const QString& entity, const QString& name);
    // The thumbnail of a stored photo when its file exists, or none.
    std::optional<QString> getThumbnailPath(const QString& name);
    // Deletes an appointment photo and its thumbnail, each when present.
    // True when done (also when nothing was there), false on failure.
    bool deleteImage(const QString& rowId, const QString& name);

    const QHash<QString, QString>& pathCache() const { return _pathCache; }

    // Forgets the base folder and the path cache, so the next operation
    // initializes again (tests point the documents folder elsewhere).
    void reset();

    // The stored name for `name`: its stem + "_" + the first 8 hexadecimal
    // digits of MD5(rowId + milliseconds + name) + its extension.
    static QString storedNameFor(const QString& rowId, qint64 milliseconds, const QString& name);

private:
    LocalFileStorage() = default;
    QString requireBase();

    std::optional<QString> _basePath;
    QHash<QString, QString> _pathCache;
};

LocalFileStorage& localFileStorage();

}  // namespace kalvo
