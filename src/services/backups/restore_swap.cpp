#include "services/backups/restore_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

#include "core/database/database_error.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/errors.h"
#include "utils/paths.h"

namespace kalvo {

namespace {

const QString kDbFile = db::schema::kFileName;

QStringList liveDatabaseNames() { return {kDbFile, kDbFile + "-wal", kDbFile + "-shm"}; }

// The backup's database files: directly in its "database" folder, named
// after the database file ("version.txt" is not one of them).
QStringList takenFiles(const QString& folder) {
    QStringList taken;
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(kDbFile)) taken << entry.fileName();
    }
    return taken;
}

void checkDatabase(const QString& path) {
    try {
        db::SqliteConnection check;
        check.open(path);
        const db::Rows rows = check.query(QStringLiteral("PRAGMA quick_check"));
        const std::string first =
            rows.empty() || rows.front().empty() || !rows.front().begin()->is_string()
                ? std::string("no answer")
                : rows.front().begin()->get<std::string>();
        check.close();
        if (first != "ok")
            throw KalvoError("The backup's database is damaged: " + QString::fromStdString(first));
    } catch (const db::DatabaseError& e) {
        throw KalvoError("The backup's database cannot be read: " + QString::fromUtf8(e.what()));
    }
}

void copyTree(const QString& from, const QString& to, BackupFileCopier& copier) {
    const auto entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                 QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!paths::makePrivatePath(target)) throw KalvoError("Cannot create " + target);
            copyTree(entry.filePath(), target, copier);
        } else if (entry.isFile()) {
            copier.copy(entry.filePath(), target);
        }
    }
}

// What was moved aside, to put back or to drop.
class Aside {
public:
    Aside(const RestorePlan& plan, bool withPhotos) : _plan(plan), _withPhotos(withPhotos) {}

    // Moves the live files aside; throws with everything back in place.
    void moveAway() {
        _dbAside = makeFolder(_plan.databaseFolder + "/kalvo_restore_previous_XXXXXX");
        for (const QString& name : liveDatabaseNames()) {
            const QString live = QDir(_plan.databaseFolder).filePath(name);
            if (!QFileInfo::exists(live)) continue;
            if (!QFile::rename(live, QDir(_dbAside).filePath(name))) {
                putBack();
                throw KalvoError("Cannot move " + live + " aside");
            }
            _movedDb << name;
        }
        if (_withPhotos && QFileInfo::exists(_plan.photoFolder)) {
            const QString parent = QFileInfo(_plan.photoFolder).absolutePath();
            _photoAside = makeFolder(parent + "/kalvo_files_previous_XXXXXX");
            if (!QDir().rename(_plan.photoFolder, photoAsidePath())) {
                putBack();
                throw KalvoError("Cannot move " + _plan.photoFolder + " aside");
            }
            _movedPhotos = true;
        }
        _swapping = true;
    }

    // Removes whatever the restore put in and moves the old files back.
    // Before everything was moved aside, the live files still in place are
    // the old ones and stay.
    void putBack() {
        if (_swapping) {
            for (const QString& name : liveDatabaseNames())
                QFile::remove(QDir(_plan.databaseFolder).filePath(name));
            if (_withPhotos) QDir(_plan.photoFolder).removeRecursively();
        }
        for (const QString& name : _movedDb)
            QFile::rename(QDir(_dbAside).filePath(name), QDir(_plan.databaseFolder).filePath(name));
        if (_movedPhotos) QDir().rename(photoAsidePath(), _plan.photoFolder);
        _swapping = false;
        // Only when emptied: an old file that could not go back stays there.
        if (!_dbAside.isEmpty()) QDir().rmdir(_dbAside);
        if (!_photoAside.isEmpty()) QDir().rmdir(_photoAside);
        _dbAside.clear();
        _photoAside.clear();
        _movedDb.clear();
        _movedPhotos = false;
    }

    // Forgets the old files once the restore has succeeded.
    void drop() {
        if (!_dbAside.isEmpty()) QDir(_dbAside).removeRecursively();
        if (!_photoAside.isEmpty()) QDir(_photoAside).removeRecursively();
        _movedDb.clear();
        _movedPhotos = false;
    }

    const QStringList& movedDatabaseFiles() const { return _movedDb; }

private:
    static QString makeFolder(const QString& pattern) {
        QTemporaryDir folder(pattern);
        if (!folder.isValid()) throw KalvoError("Cannot create a folder beside " + pattern + ": " + folder.errorString());
        folder.setAutoRemove(false);
        return folder.path();
    }
    QString photoAsidePath() const { return QDir(_photoAside).filePath(QStringLiteral("previous")); }

    const RestorePlan& _plan;
    bool _withPhotos;
    QString _dbAside;
    QString _photoAside;
    QStringList _movedDb;
    bool _movedPhotos = false;
    bool _swapping = false;
};

}  // namespace

void swapInBackup(db::SqliteConnection& live, const RestorePlan& plan, QStringList& log) {
    // Which part failed, for the log: the database or the photos.
    QString step = QStringLiteral("Error restoring database: ");
    try {
        const QString backupDb = QDir(plan.extractedFolder).filePath(db::schema::kFolderName);
        if (!QFileInfo(backupDb).isDir()) throw KalvoError(QStringLiteral("Database backup directory not found"));
        if (!takenFiles(backupDb).contains(kDbFile))
            throw KalvoError(QStringLiteral("Database backup file not found"));
        // Opening the copy also folds in its companions, when it has any.
        checkDatabase(QDir(backupDb).filePath(kDbFile));
        const QStringList taken = takenFiles(backupDb);

        const QString files = QDir(plan.extractedFolder).filePath(QStringLiteral("files"));
        const bool withPhotos = QFileInfo(files).isDir();

        if (live.isOpen()) live.close();
        if (!paths::makePrivatePath(plan.databaseFolder)) throw KalvoError("Cannot create " + plan.databaseFolder);
        Aside aside(plan, withPhotos);
        aside.moveAway();
        try {
            for (const QString& name : taken) {
                plan.copier->copy(QDir(backupDb).filePath(name), QDir(plan.databaseFolder).filePath(name));
                log << "Restored database file: " + name;
            }
            if (plan.version < db::schema::kVersion) {
                // The next regular open upgrades it; this only lets SQLite see it.
                db::SqliteConnection once;
                once.open(QDir(plan.databaseFolder).filePath(kDbFile));
                once.close();
            }
            if (withPhotos) {
                step = QStringLiteral("Error restoring files: ");
                if (!paths::makePrivatePath(plan.photoFolder)) throw KalvoError("Cannot create " + plan.photoFolder);
                copyTree(files, plan.photoFolder, *plan.copier);
            }
        } catch (const std::exception& e) {
            aside.putBack();
            throw KalvoError(QString::fromUtf8(e.what()) + " (the data was left as it was)");
        }
        for (const QString& name : aside.movedDatabaseFiles()) log << "Deleted current DB file: " + name;
        aside.drop();
    } catch (const std::exception& e) {
        log << step + QString::fromUtf8(e.what());
        throw;
    }
}

}  // namespace kalvo
