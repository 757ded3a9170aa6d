/*
 * Replaces the live database files and photo folder with those of an unpacked backup, so that an
 * interrupted swap can be carried on or reversed. swapInBackup checks the backup first, closes the
 * live connection, puts every path into a SwapMarker and writes that marker to disk before the
 * first move. The functions in swap_steps take their paths from the marker and judge progress by
 * which files exist, so nothing about it is kept in memory. Old data waits in aside folders, from
 * which undo brings it back when a move fails; clearUp deletes those folders and, last of all, the
 * marker.
 */
#include "services/backups/restore_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/database/database_error.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/errors.h"
#include "services/backups/durable_files.h"
#include "utils/paths.h"
#include "utils/stop_points.h"

namespace kalvo {

namespace {

const QString kDbFile = db::schema::kFileName;

// QFileInfo::exists() follows links and is false for one whose target is missing; the second test
// counts such a link as present, since it still occupies the name.
bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString in(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// The backup's database files: directly in its "database" folder, named
// after the database file ("version.txt" is not one of them).
QStringList takenFiles(const QString& folder) {
    // Links are skipped, so a file planned here is a real one inside the extracted folder.
    // Matching by prefix also takes the "-wal" and "-shm" companions.
    QStringList taken;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(kDbFile)) taken << entry.fileName();
    }
    return taken;
}

// Only names present at this moment are listed; undo later treats a name absent from this list as
// one the swap brought in.
QStringList liveDatabaseFiles(const QString& folder) {
    QStringList present;
    for (const QString& name : {kDbFile, kDbFile + "-wal", kDbFile + "-shm"})
        if (exists(in(folder, name))) present << name;
    return present;
}

// An empty or non-text result becomes "no answer", which differs from "ok" and so fails the check
// in checkClinicDatabase.
std::string firstText(const db::Rows& rows) {
    if (rows.empty() || rows.front().empty() || !rows.front().begin()->is_string()) return "no answer";
    return rows.front().begin()->get<std::string>();
}

// Copies recursively and throws at the first failure, leaving what was copied so far for the
// caller to remove. Links are not followed or copied.
void copyTree(const QString& from, const QString& to) {
    if (!paths::makePrivatePath(to)) throw KalvoError("Cannot create " + to);
    const auto entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                 QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = in(to, entry.fileName());
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else if (entry.isFile()) {
            QFile source(entry.filePath());
            if (!source.copy(target))
                throw KalvoError("Cannot copy " + entry.filePath() + " to " + target + ": " + source.errorString());
            // QFile::copy carries over the source's permissions, so they are narrowed to the owner
            // afterwards.
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

// QTemporaryDir replaces the X's with a unique suffix. Auto-removal is turned off because the
// folder has to outlive this function, and the process too if a swap is interrupted.
QString makeFolder(const QString& pattern) {
    QTemporaryDir folder(pattern);
    if (!folder.isValid()) throw KalvoError("Cannot create a folder " + pattern + ": " + folder.errorString());
    folder.setAutoRemove(false);
    return folder.path();
}

// The folders a swap that never began made beside the photo folder; the
// staging folder goes with the restore.
void dropPlanned(const SwapMarker& marker, const RestorePlan& plan) {
    for (const QString& folder : marker.leftovers)
        if (folder != plan.stagingFolder) durable::removeAll(folder);
}

// Writes down where everything goes. The backup's photos are staged beside
// the live photo folder when they do not lie on its file system yet, so
// that the swap itself only renames.
SwapMarker planSwap(const RestorePlan& plan, const QStringList& taken, const QString& extractedPhotos) {
    SwapMarker marker;
    marker.archive = plan.archivePath;
    marker.databaseFolder = plan.databaseFolder;
    // Must run after the live connection is closed: closing the last connection normally removes
    // the "-wal" and "-shm" files, and the list should name what is really left.
    marker.oldDatabaseFiles = liveDatabaseFiles(plan.databaseFolder);
    marker.newDatabaseFiles = taken;
    marker.stagedDatabase = in(plan.extractedFolder, db::schema::kFolderName);
    marker.databaseAside = in(plan.stagingFolder, QStringLiteral("previous"));
    // The aside folder has to exist before the swap, as a rename does not create its target's
    // parent.
    if (!QDir().mkpath(marker.databaseAside)) throw KalvoError("Cannot create " + marker.databaseAside);
    marker.leftovers << plan.stagingFolder;
    marker.photoFolder = resolvedPhotoFolder(plan.photoFolder);
    // Recorded before anything moves, because afterwards undo could not tell a folder that was
    // there from one the swap created.
    marker.hadPhotos = exists(marker.photoFolder);
    // Without photos in the backup, stagedPhotos and photosAside stay empty; finishPhotos and undo
    // take that as the sign to leave the live photos alone.
    if (extractedPhotos.isEmpty()) return marker;

    try {
        const QString parent = QFileInfo(marker.photoFolder).absolutePath();
        if (!paths::makePrivatePath(parent)) throw KalvoError("Cannot create " + parent);
        marker.stagedPhotos = extractedPhotos;
        if (!durable::sameFileSystem(extractedPhotos, parent)) {
            const QString staging = makeFolder(parent + "/kalvo_files_staging_XXXXXX");
            // Each new folder is noted at once, so that a failure in the very next step still lets
            // dropPlanned find it.
            marker.leftovers << staging;
            marker.stagedPhotos = in(staging, QStringLiteral("files"));
            copyTree(extractedPhotos, marker.stagedPhotos);
        }
        const QString aside = makeFolder(parent + "/kalvo_files_previous_XXXXXX");
        marker.leftovers << aside;
        // The target is a name inside the new folder and does not exist yet. Its later existence
        // is what shows that the old photos have been moved.
        marker.photosAside = in(aside, QStringLiteral("files"));
    } catch (...) {
        dropPlanned(marker, plan);
        throw;
    }
    return marker;
}

}  // namespace

// The marker lies in the database folder itself, so that folder's path is enough to find an
// unfinished swap.
QString SwapMarker::pathIn(const QString& databaseFolder) { return in(databaseFolder, kFileName); }

void SwapMarker::write() const {
    auto list = [](const QStringList& names) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const QString& name : names) array.push_back(name.toStdString());
        return array;
    };
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["archive"] = archive.toStdString();
    map["databaseFolder"] = databaseFolder.toStdString();
    map["oldDatabaseFiles"] = list(oldDatabaseFiles);
    map["newDatabaseFiles"] = list(newDatabaseFiles);
    map["stagedDatabase"] = stagedDatabase.toStdString();
    map["databaseAside"] = databaseAside.toStdString();
    map["photoFolder"] = photoFolder.toStdString();
    map["hadPhotos"] = hadPhotos;
    map["stagedPhotos"] = stagedPhotos.toStdString();
    map["photosAside"] = photosAside.toStdString();
    map["leftovers"] = list(leftovers);
    // Everything staged must be on disk before the first move relies on it.
    durable::syncTree(stagedDatabase);
    if (!stagedPhotos.isEmpty()) durable::syncTree(stagedPhotos);
    durable::writeFile(pathIn(databaseFolder), QByteArray::fromStdString(map.dump()));
}

// No marker gives nullopt, meaning no swap is pending. One that cannot be opened or parsed, or
// lacks a key, throws instead, so it is never mistaken for none.
std::optional<SwapMarker> SwapMarker::read(const QString& databaseFolder) {
    const QString path = pathIn(databaseFolder);
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw KalvoError("Cannot read " + path + ": " + file.errorString());
    try {
        const nlohmann::json map = nlohmann::json::parse(file.readAll().toStdString());
        auto text = [&map](const char* key) { return QString::fromStdString(map.at(key).get<std::string>()); };
        auto list = [&map](const char* key) {
            QStringList names;
            for (const auto& name : map.at(key)) names << QString::fromStdString(name.get<std::string>());
            return names;
        };
        SwapMarker marker;
        marker.archive = text("archive");
        marker.databaseFolder = text("databaseFolder");
        marker.oldDatabaseFiles = list("oldDatabaseFiles");
        marker.newDatabaseFiles = list("newDatabaseFiles");
        marker.stagedDatabase = text("stagedDatabase");
        marker.databaseAside = text("databaseAside");
        marker.photoFolder = text("photoFolder");
        marker.hadPhotos = map.at("hadPhotos").get<bool>();
        marker.stagedPhotos = text("stagedPhotos");
        marker.photosAside = text("photosAside");
        marker.leftovers = list("leftovers");
        return marker;
    } catch (const nlohmann::json::exception& e) {
        throw KalvoError("Cannot read " + path + ": " + QString::fromUtf8(e.what()));
    }
}

namespace swap_steps {

// Changes nothing. Each new file must be either still staged or already in place; one missing from
// both spots means the backup can no longer be completed.
bool canFinish(const SwapMarker& m) {
    for (const QString& name : m.newDatabaseFiles)
        if (!exists(in(m.stagedDatabase, name)) && !exists(in(m.databaseFolder, name))) return false;
    if (!m.stagedPhotos.isEmpty() && !exists(m.stagedPhotos) && !exists(m.photoFolder)) return false;
    return true;
}

void finishDatabase(const SwapMarker& m, BackupFileCopier& mover) {
    // Every old file goes aside, companions included: an old write-ahead
    // log beside the backup's database would be replayed into it.
    for (const QString& name : m.oldDatabaseFiles) {
        const QString live = in(m.databaseFolder, name);
        const QString aside = in(m.databaseAside, name);
        // Skips what an earlier run has done. If it stopped after moving the main file but before
        // "-wal", the main file has an aside copy and is passed over, and only "-wal" is moved
        // now.
        if (!exists(live) || exists(aside)) continue;
        // Its staged copy is gone: what is live is the backup's already.
        if (m.newDatabaseFiles.contains(name) && !exists(in(m.stagedDatabase, name))) continue;
        durable::rename(live, aside);
    }
    durable::sync(m.databaseFolder);
    durable::sync(m.databaseAside);
    stop_points::reach("restore-database-moved-aside");
    for (const QString& name : m.newDatabaseFiles) {
        const QString staged = in(m.stagedDatabase, name);
        // A staged file that is gone was moved in by an earlier run.
        if (!exists(staged)) continue;
        mover.copy(staged, in(m.databaseFolder, name));
        stop_points::reach("restore-database-file-moved-in");
    }
    durable::sync(m.databaseFolder);
    stop_points::reach("restore-database-moved-in");
}

void finishPhotos(const SwapMarker& m, BackupFileCopier& mover) {
    if (m.stagedPhotos.isEmpty()) return;
    if (exists(m.stagedPhotos)) {
        // After a stop between the two moves the aside copy already exists, so the rename is
        // skipped and only the backup's photos are moved in.
        if (exists(m.photoFolder) && !exists(m.photosAside)) durable::rename(m.photoFolder, m.photosAside);
        durable::sync(QFileInfo(m.photoFolder).absolutePath());
        stop_points::reach("restore-photos-moved-aside");
        mover.copy(m.stagedPhotos, m.photoFolder);
        durable::sync(QFileInfo(m.photoFolder).absolutePath());
    }
    stop_points::reach("restore-photos-moved-in");
}

// Works from any point of the swap and can be repeated. With old files main and "-wal", new file
// main, and a failure after main went aside, main is renamed back over whatever is live, while
// "-wal", having no aside copy, was never moved and stays.
void undo(const SwapMarker& m) {
    QStringList names = m.oldDatabaseFiles;
    for (const QString& name : m.newDatabaseFiles)
        if (!names.contains(name)) names << name;
    for (const QString& name : names) {
        const QString live = in(m.databaseFolder, name);
        const QString aside = in(m.databaseAside, name);
        if (exists(aside)) {
            // The live file is removed only once its aside copy is known to exist, so the old data
            // is never the copy deleted here.
            if (!durable::removeAll(live)) throw KalvoError("Cannot remove " + live);
            durable::rename(aside, live);
        } else if (!m.oldDatabaseFiles.contains(name) && exists(live)) {
            // Nothing of that name was there before: the swap brought it.
            if (!durable::removeAll(live)) throw KalvoError("Cannot remove " + live);
        }
    }
    durable::sync(m.databaseFolder);
    if (m.stagedPhotos.isEmpty()) return;
    if (exists(m.photosAside)) {
        if (!durable::removeAll(m.photoFolder)) throw KalvoError("Cannot remove " + m.photoFolder);
        // When neither this nor the next case applies, the old folder was never moved and stays
        // untouched.
        durable::rename(m.photosAside, m.photoFolder);
    } else if (!m.hadPhotos && exists(m.photoFolder)) {
        if (!durable::removeAll(m.photoFolder)) throw KalvoError("Cannot remove " + m.photoFolder);
    }
    durable::sync(QFileInfo(m.photoFolder).absolutePath());
}

void clearUp(const SwapMarker& m) {
    for (const QString& folder : m.leftovers) {
        durable::removeAll(folder);
        durable::sync(QFileInfo(folder).absolutePath());
    }
    // The marker goes last: a stop before this line leaves it on disk, so the swap is still known
    // to be unfinished.
    durable::removeFile(SwapMarker::pathIn(m.databaseFolder));
}

}  // namespace swap_steps

// For a link the folder behind it is returned, so the swap renames that folder and the link itself
// stays. canonicalFilePath() is empty when the target is missing, hence the fallback to the link's
// stated target. Cleaning also drops a trailing slash: for "/data/files/", absolutePath() would
// otherwise give "/data/files" as the parent instead of "/data".
QString resolvedPhotoFolder(const QString& configured) {
    const QFileInfo info(configured);
    if (!info.isSymLink()) return QDir::cleanPath(info.absoluteFilePath());
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? QDir::cleanPath(info.symLinkTarget()) : target;
}

void checkClinicDatabase(const QString& path, const QString& whose) {
    try {
        db::SqliteConnection check;
        check.open(path);
        // quick_check answers with the single row "ok" for a sound database and otherwise with
        // rows describing problems, of which the first is reported.
        const std::string sound = firstText(check.query(QStringLiteral("PRAGMA quick_check")));
        if (sound != "ok") throw KalvoError(whose + " is damaged: " + QString::fromStdString(sound));
        const db::Rows tables =
            check.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (?, ?)"),
                        {std::string("users"), std::string("patients")});
        const int version = check.userVersion();
        check.close();
        if (tables.size() != 2)
            throw KalvoError(whose + " is not a clinic database: it lacks the users and patients tables");
        // A version above kVersion comes from a newer schema that this program does not know;
        // older ones from 1 up are accepted.
        if (version < 1 || version > db::schema::kVersion)
            throw KalvoError(whose + " is not a clinic database: its schema version is " +
                             QString::number(version));
    } catch (const db::DatabaseError& e) {
        throw KalvoError(whose + " cannot be read: " + QString::fromUtf8(e.what()));
    }
}

// Throws on failure after adding one line to the log. It closes the live connection and does not
// reopen it, whether it succeeds or fails, so that is left to the caller.
void swapInBackup(db::SqliteConnection& live, const RestorePlan& plan, QStringList& log) {
    // Which part failed, for the log: the database or the photos.
    QString step = QStringLiteral("Error restoring database: ");
    try {
        const QString backupDb = in(plan.extractedFolder, db::schema::kFolderName);
        if (!QFileInfo(backupDb).isDir()) throw KalvoError(QStringLiteral("Database backup directory not found"));
        if (!takenFiles(backupDb).contains(kDbFile))
            throw KalvoError(QStringLiteral("Database backup file not found"));
        // Opening the copy also folds in its companions, when it has any.
        checkClinicDatabase(in(backupDb, kDbFile));
        if (plan.version < db::schema::kVersion) {
            // The next regular open upgrades it; this only lets SQLite see it.
            db::SqliteConnection once;
            once.open(in(backupDb, kDbFile));
            once.close();
        }
        // Listed only now, because opening and closing the copy may have removed or created
        // companion files.
        const QStringList taken = takenFiles(backupDb);
        const QString files = in(plan.extractedFolder, QStringLiteral("files"));

        // Everything above touches only the extracted copy, so an unusable backup is refused while
        // the live database is still open.
        if (live.isOpen()) live.close();
        step = QStringLiteral("Error restoring files: ");
        const SwapMarker marker = planSwap(plan, taken, QFileInfo(files).isDir() ? files : QString());
        step = QStringLiteral("Error restoring database: ");
        try {
            marker.write();
        } catch (...) {
            // Nothing has been moved yet, so dropping the planned folders is enough and undo is
            // not needed.
            dropPlanned(marker, plan);
            throw;
        }
        stop_points::reach("restore-marker-written");
        try {
            swap_steps::finishDatabase(marker, *plan.copier);
            step = QStringLiteral("Error restoring files: ");
            swap_steps::finishPhotos(marker, *plan.copier);
        } catch (const std::exception& e) {
            const QString failure = QString::fromUtf8(e.what());
            try {
                swap_steps::undo(marker);
            } catch (const std::exception& again) {
                // The marker stays, so the next start tries again.
                throw KalvoError(failure + "; the old data could not be put back yet: " +
                                 QString::fromUtf8(again.what()));
            }
            // Reached only when undo succeeded; otherwise the aside folders must remain, as they
            // hold the old data.
            swap_steps::clearUp(marker);
            throw KalvoError(failure + " (the data was left as it was)");
        }
        swap_steps::clearUp(marker);
        for (const QString& name : taken) log << "Restored database file: " + name;
        for (const QString& name : marker.oldDatabaseFiles) log << "Deleted current DB file: " + name;
    } catch (const std::exception& e) {
        log << step + QString::fromUtf8(e.what());
        throw;
    }
}

}  // namespace kalvo
