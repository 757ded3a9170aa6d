/*
 * Stores photos and their thumbnails on disk and finds or deletes them again by stored name. The
 * public operations first obtain the base folder, then check the names they are given, and only
 * then build paths from them. Helpers report problems by throwing; the operations catch, log and
 * return an empty or false result. Saving does its checks at once and leaves copying and thumbnail
 * making to background work, whose result fills the path cache that later lookups try first.
 */
#include "services/photos/local_file_storage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/background_work.h"
#include "services/photos/photo_files.h"
#include "services/photos/thumbnail_maker.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/path_component.h"
#include "utils/paths.h"
#include "utils/stack_trace.h"

namespace kalvo {

namespace {

const QStringList kSubfolders = {QStringLiteral("patients"), QStringLiteral("appointments"),
                                 QStringLiteral("labwork"), QStringLiteral("expenses"),
                                 LocalFileStorage::kThumbnailsFolder};

void logFailure(const QString& what, const QString& error) { logger(what + error, currentStackTrace()); }

// Names and ids can come from LAN peers: only single plain components.
void requireComponent(const QString& component) {
    // Throws rather than returns, so that one failed check leaves the calling operation before it
    // touches a file.
    if (!isPlainPathComponent(component))
        throw std::runtime_error(("Refused path component \"" + component + "\"").toStdString());
}

// A path built from checked components must still resolve inside the base.
QString insideBase(const QString& base, const QString& relative) {
    // The second check works on the joined path, where the first saw only its single parts.
    if (!isPathInside(relative, base))
        throw std::runtime_error(("Refused path outside the photo folder: " + relative).toStdString());
    return QDir(base).filePath(relative);
}

// The messages were made with toStdString(), which writes UTF-8, so reading them back as UTF-8
// keeps accented file names intact.
QString what(const std::exception& e) { return QString::fromUtf8(e.what()); }

struct CopyOutcome {
    QString copyError;       // empty when the copy worked
    ThumbnailOutcome thumbnail;
};

// Runs on a background thread, so it works only on its arguments and returns errors as text
// instead of touching the store or its cache.
CopyOutcome copyAndMakeThumbnail(const QString& source, const QString& target, const QString& thumbnail) {
    CopyOutcome out;
    QFile file(source);
    // QFile::copy does not overwrite: an existing target makes the copy fail and stays as it was.
    if (!file.copy(target)) {
        out.copyError = "Cannot copy " + source + " to " + target + ": " + file.errorString();
        return out;
    }
    // Made from the stored copy, so the source is no longer needed once it has been copied.
    out.thumbnail = ThumbnailMaker::make(target, thumbnail);
    return out;
}

}  // namespace

LocalFileStorage& LocalFileStorage::instance() {
    static LocalFileStorage storage;
    return storage;
}

LocalFileStorage& localFileStorage() { return LocalFileStorage::instance(); }

void LocalFileStorage::initialize() {
    try {
        const QString documents = paths::documentsDir();
        // Without this check an empty folder name would lead to a path relative to the working
        // directory.
        if (documents.isEmpty()) throw std::runtime_error("the documents folder is not known");
        _basePath = QDir(documents).filePath(kFolderName);
        QDir base(*_basePath);
        if (!base.exists() && !paths::makePrivatePath(*_basePath))
            throw std::runtime_error(("Cannot create " + *_basePath).toStdString());
        for (const QString& sub : kSubfolders) {
            if (!base.exists(sub) && !paths::makePrivatePath(base.filePath(sub)))
                throw std::runtime_error(("Cannot create " + base.filePath(sub)).toStdString());
        }
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error initializing file storage: "), what(e));
    }
}

QDir LocalFileStorage::getBaseDirectory() {
    if (!_basePath) initialize();
    return QDir(_basePath.value_or(QString()));
}

QString LocalFileStorage::requireBase() {
    if (!_basePath) initialize();
    // initialize() logs its failures instead of throwing, so the path has to be tested again here.
    // The exception ends in the calling operation's own catch.
    if (!_basePath) throw std::runtime_error("the photo folder is not known");
    return *_basePath;
}

// Both go together, because the cached values are full paths under the old base folder.
void LocalFileStorage::reset() {
    _basePath.reset();
    _pathCache.clear();
}

// The time is part of the digest so that saving the same photo for the same record at another
// moment gives another name, and the earlier file is kept.
QString LocalFileStorage::storedNameFor(const QString& rowId, qint64 milliseconds, const QString& name) {
    const QByteArray digest = QCryptographicHash::hash((rowId + QString::number(milliseconds) + name).toUtf8(),
                                                       QCryptographicHash::Md5)
                                  .toHex();
    // The extension includes its dot and starts at the last one: "a.b.jpg" splits into "a.b" and
    // ".jpg", and the digest goes between them. Without a dot the digest simply ends the name.
    const QString ext = fileExtension(name);
    const QString stem = name.left(name.size() - ext.size());
    return stem + "_" + QString::fromLatin1(digest.left(8)) + ext;
}

Pending<std::optional<QString>> LocalFileStorage::saveImage(const QString& rowId, const QString& entity,
                                                            const QString& name, const QString& sourcePath) {
    using Result = std::optional<QString>;
    try {
        const QString base = requireBase();
        requireComponent(rowId);
        requireComponent(entity);
        requireComponent(name);
        const QString stored = storedNameFor(rowId, clock::nowMs(), name);
        // The derived name is checked too, as it is the one that goes into the paths.
        requireComponent(stored);
        const QString folder = insideBase(base, entity + "/" + rowId);
        // The copy does not create folders, so the record's own folder must exist before the
        // background work starts.
        if (!paths::makePrivatePath(folder)) throw std::runtime_error(("Cannot create " + folder).toStdString());
        const QString target = insideBase(base, entity + "/" + rowId + "/" + stored);
        // All record kinds share this folder; the digest in the stored name keeps their thumbnails
        // apart.
        const QString thumbnail = insideBase(base, kThumbnailsFolder + "/" + kThumbnailPrefix + stored);

        // The strings are captured by value because the work may still run after this function has
        // returned.
        return runInBackground<CopyOutcome>([sourcePath, target, thumbnail] {
                   return copyAndMakeThumbnail(sourcePath, target, thumbnail);
               })
            // The store lives as long as the process: a copied file always
            // reaches its cache and its caller.
            .then([target, stored](const CopyOutcome& outcome) {
                if (!outcome.copyError.isEmpty()) {
                    logFailure(QStringLiteral("Error saving image: "), outcome.copyError);
                    return Result();
                }
                // A missing thumbnail is only logged: the photo itself is stored, so the save
                // still counts as done.
                if (!outcome.thumbnail.error.isEmpty())
                    logFailure(QStringLiteral("Error generating thumbnail: "), outcome.thumbnail.error);
                instance()._pathCache.insert(stored, target);
                return Result(stored);
            })
            .catchError([](std::exception_ptr error) {
                logFailure(QStringLiteral("Error saving image: "), errorText(error));
                return Result();
            });
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error saving image: "), what(e));
        return Pending<Result>::resolved(Result());
    }
}

std::optional<QString> LocalFileStorage::getImagePath(const QString& rowId, const QString& entity,
                                                      const QString& name) {
    try {
        const QString base = requireBase();
        requireComponent(rowId);
        requireComponent(entity);
        requireComponent(name);
        // The cache is keyed by the stored name alone; row id and entity matter only when the path
        // has to be built below.
        if (auto it = _pathCache.find(name); it != _pathCache.end()) {
            if (QFileInfo::exists(*it)) return *it;
            // The file has gone since it was cached. The stale entry is dropped and the lookup
            // goes on with the path built from the arguments.
            _pathCache.erase(it);
        }
        const QString path = insideBase(base, entity + "/" + rowId + "/" + name);
        // A folder of that name does not count as a photo.
        if (!QFileInfo(path).isFile()) return std::nullopt;
        _pathCache.insert(name, path);
        return path;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error getting image path: "), what(e));
        return std::nullopt;
    }
}

std::optional<QString> LocalFileStorage::getThumbnailPath(const QString& name) {
    try {
        const QString base = requireBase();
        requireComponent(name);
        const QString path = insideBase(base, kThumbnailsFolder + "/" + kThumbnailPrefix + name);
        if (!QFileInfo(path).isFile()) return std::nullopt;
        return path;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error getting thumbnail path: "), what(e));
        return std::nullopt;
    }
}

bool LocalFileStorage::deleteImage(const QString& rowId, const QString& name) {
    try {
        const QString base = requireBase();
        requireComponent(rowId);
        requireComponent(name);
        const QString photo = insideBase(base, "appointments/" + rowId + "/" + name);
        const QString thumbnail = insideBase(base, kThumbnailsFolder + "/" + kThumbnailPrefix + name);
        // The photo goes first. If a removal fails, the exception skips what is left, and a later
        // call can finish the job because files already gone are passed over.
        for (const QString& path : {photo, thumbnail}) {
            QFile file(path);
            if (file.exists() && !file.remove())
                throw std::runtime_error(("Cannot delete " + path + ": " + file.errorString()).toStdString());
        }
        _pathCache.remove(name);
        return true;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("Error deleting image: "), what(e));
        return false;
    }
}

}  // namespace kalvo
