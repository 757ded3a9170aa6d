#include "services/backups/local_backup_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/background_work.h"
#include "core/database/database_helper.h"
#include "core/database/db_schema.h"
#include "core/database/db_worker.h"
#include "core/errors.h"
#include "services/backups/backup_rules.h"
#include "services/backups/durable_files.h"
#include "services/backups/restore_swap.h"
#include "services/backups/zip_archive.h"
#include "services/photos/local_file_storage.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/paths.h"
#include "utils/stop_points.h"

namespace kalvo {

namespace {

constexpr int kInfo = 3;
const QString kDatabaseFolder = db::schema::kFolderName;
const QString kFilesFolder = QStringLiteral("files");
const QString kVersionFile = QStringLiteral("version.txt");

void info(const QString& line) { logger(line, QString(), kInfo); }

void logAll(const QStringList& lines) {
    for (const QString& line : lines) info(line);
}

// Log lines made off the user-interface thread reach the log there, a
// batch at a time while the work goes on, so neither thread waits long.
class LogBatches {
public:
    static constexpr int kBatch = 100;
    ~LogBatches() { flush(); }
    LogBatches& operator<<(const QString& line) {
        _lines << line;
        if (_lines.size() >= kBatch) flush();
        return *this;
    }
    void flush() {
        if (_lines.isEmpty()) return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [lines = std::exchange(_lines, {})] { logAll(lines); },
                                  Qt::QueuedConnection);
    }

private:
    QStringList _lines;
};

// Logs `line` + the error, then lets the error travel on.
template <class T>
Pending<T> loggingFailure(const Pending<T>& step, QString line) {
    return step.catchError([line](std::exception_ptr error) -> Pending<T> {
        logger(line + errorText(error));
        return Pending<T>::failed(error);
    });
}

// Settles as `step` did once `removal` has run; it runs off the
// user-interface thread, since deleting a large snapshot takes a while.
template <class T>
Pending<T> removingAfter(const Pending<T>& step, std::function<void()> removal) {
    auto remove = [removal] { return runInBackground<void>([removal] { removal(); }); };
    Pending<T> removed = step.catchError([remove](std::exception_ptr error) {
        return remove().then([error]() -> Pending<T> { return Pending<T>::failed(error); });
    });
    if constexpr (std::is_void_v<T>)
        return removed.then([remove] { return remove(); });
    else
        return removed.then([remove](const T& value) { return remove().then([value] { return value; }); });
}

// A private folder of its own inside `parent`, removed with everything in it
// when the last step lets go of it. A crash leaves it behind; start-up
// removes such folders by their prefix.
std::shared_ptr<QTemporaryDir> workFolder(const QString& parent, const QString& prefix) {
    auto folder = std::make_shared<QTemporaryDir>(QDir(parent).filePath(prefix + "XXXXXX"));
    if (!folder->isValid()) throw KalvoError("Cannot create a folder in " + parent + ": " + folder->errorString());
    return folder;
}

QByteArray metadataBytes(const QString& name, const QString& description, qint64 timestamp, bool isAutomatic) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["name"] = name.toStdString();
    map["description"] = description.toStdString();
    map["timestamp"] = timestamp;
    map["isAutomatic"] = isAutomatic;
    map["version"] = db::schema::kVersion;
    return QByteArray::fromStdString(map.dump());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KalvoError("Cannot write " + path + ": " + file.errorString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Photos are compressed already, and deflating the database would make a
// backup take far longer than copying its bytes; the small texts shrink.
ZipWriter::Method methodFor(const QString& entryName) {
    if (entryName.startsWith(kDatabaseFolder + "/" + db::schema::kFileName) || isCompressedImage(entryName))
        return ZipWriter::Method::store;
    return ZipWriter::Method::deflate;
}

// Adds the files of `folder` under `prefix`, a sub-folder before the
// listing goes on; only files get entries.
void addTree(ZipWriter& zip, const QString& folder, const QString& prefix, LogBatches& log) {
    const auto entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                   QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = prefix + entry.fileName();
        if (entry.isDir()) {
            addTree(zip, entry.filePath(), name + "/", log);
        } else if (entry.isFile()) {
            log << "Adding file to ZIP: " + name;
            zip.addFile(name, entry.filePath(), methodFor(name));
        }
    }
}

struct ArchiveJob {
    QString staged;       // database snapshot and metadata
    QString photoFolder;  // "" when there is none
    QString partialArchive;  // where it is written, in the backup's own folder
    QString archivePath;
};

// Writes the archive; gives its size. Runs off the user-interface thread.
qint64 writeArchive(const ArchiveJob& job, LogBatches& log) {
    log << "Adding files to archive from: " + job.staged;
    // The writer's temporary file takes the mode of the file it replaces, so
    // a private empty file first keeps every byte private while written.
    durable::createPrivateFile(job.partialArchive);
    ZipWriter zip(job.partialArchive);
    zip.setProgress([](double fraction) {
        if (fraction > 0 && fraction < 1) stop_points::reach("backup-archive-writing");
    });
    addTree(zip, job.staged, QString(), log);
    if (!job.photoFolder.isEmpty()) addTree(zip, job.photoFolder, kFilesFolder + "/", log);
    zip.finish();
    durable::rename(job.partialArchive, job.archivePath);
    durable::sync(QFileInfo(job.archivePath).absolutePath());
    return QFileInfo(job.archivePath).size();
}

struct Extracted {
    int version = 1;
};

int readVersion(const QString& metadataPath) {
    QFile file(metadataPath);
    if (!file.open(QIODevice::ReadOnly)) throw KalvoError("Cannot read " + metadataPath + ": " + file.errorString());
    nlohmann::json map;
    try {
        map = nlohmann::json::parse(file.readAll().toStdString());
    } catch (const std::exception& e) {
        throw KalvoError("Invalid backup: " + QString::fromUtf8(e.what()));
    }
    if (!map.is_object()) throw KalvoError(QStringLiteral("Invalid backup: the metadata is not an object"));
    auto it = map.find("version");
    if (it == map.end()) return 1;
    if (!it->is_number_integer()) throw KalvoError(QStringLiteral("Invalid backup: the version is not a whole number"));
    return it->get<int>();
}

// Extracts the archive and reads its version. Runs off the user-interface
// thread; its log lines go into `log`.
Extracted extractBackup(const QString& archivePath, const QString& folder, LogBatches& log) {
    log << "Extracting backup: " + archivePath + " to " + folder;
    try {
        const QStringList names = zipEntryNames(archivePath);
        log << "Archive contains " + QString::number(names.size()) + " files";
        QString previous;
        extractZip(archivePath, folder, [&log, &previous](const QString& name) {
            // Points where a test ends the process while the backup is staged.
            if (previous == kDatabaseFolder + "/" + db::schema::kFileName) stop_points::reach("restore-database-extracted");
            if (previous.startsWith(kFilesFolder + "/") && name.startsWith(kFilesFolder + "/"))
                stop_points::reach("restore-photos-extracting");
            previous = name;
            log << "Extracting file: " + name;
        });
    } catch (const std::exception& e) {
        log << "Error extracting backup: " + QString::fromUtf8(e.what());
        throw;
    }
    QStringList listed;
    QString metadata;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        listed << path;
        if (metadata.isEmpty() && it.fileInfo().isFile() && it.fileName() == LocalBackupService::kMetadataFile)
            metadata = path;
    }
    log << "Extracted files count: " + QString::number(listed.size());
    if (metadata.isEmpty()) {
        log << "Error: backup_metadata.json not found in extracted files. Total files: " +
                   QString::number(listed.size());
        for (const QString& path : listed) log << "- Found: " + path;
        throw KalvoError(QStringLiteral("Invalid backup: metadata file not found"));
    }
    return Extracted{readVersion(metadata)};
}

}  // namespace

LocalBackupService::LocalBackupService(std::shared_ptr<BackupFileCopier> copier)
    : ObservablePersistingObject(kBoxName), _copier(std::move(copier)) {}

void LocalBackupService::fromJson(const Json& map) {
    auto read = [&map](const char* key, auto& field, auto test) {
        auto it = map.find(key);
        if (it == map.end()) return;
        if (!test(*it)) throw KalvoError(kBoxName + ": wrong type of \"" + QLatin1String(key) + "\"");
        field = it->template get<std::decay_t<decltype(field)>>();
    };
    read("autoBackupEnabled", autoBackupEnabled, [](const Json& v) { return v.is_boolean(); });
    read("autoBackupFrequency", autoBackupFrequency, [](const Json& v) { return v.is_number_integer(); });
    read("maxBackups", maxBackups, [](const Json& v) { return v.is_number_integer(); });
    read("lastBackupTime", lastBackupTime, [](const Json& v) { return v.is_number_integer(); });
    // The stored settings are in place: the history and the due check follow.
    initialize();
}

LocalBackupService::Json LocalBackupService::toJson() const {
    Json map = Json::object();
    map["autoBackupEnabled"] = autoBackupEnabled;
    map["autoBackupFrequency"] = autoBackupFrequency;
    map["maxBackups"] = maxBackups;
    map["lastBackupTime"] = lastBackupTime;
    return map;
}

QString LocalBackupService::backupDirectory() {
    const QString folder = QDir(paths::documentsDir()).filePath(kFolderName);
    if (!paths::makePrivatePath(folder)) throw KalvoError("Cannot create the backups folder " + folder);
    return folder;
}

Pending<void> LocalBackupService::initialize() {
    try {
        backupDirectory();
        loadBackupHistory();
        if (!autoBackupEnabled) return Pending<void>::resolved();
        return checkAutoBackup().catchError([](std::exception_ptr error) {
            logger("Error initializing backup service: " + errorText(error));
        });
    } catch (...) {
        logger("Error initializing backup service: " + errorText(std::current_exception()));
        return Pending<void>::resolved();
    }
}

void LocalBackupService::loadBackupHistory() {
    try {
        QFile file(QDir(backupDirectory()).filePath(kHistoryFile));
        if (!file.exists()) return;
        if (!file.open(QIODevice::ReadOnly)) throw KalvoError(file.errorString());
        std::vector<BackupInfo> loaded = backup_history::decode(file.readAll());
        backup_history::sortNewestFirst(loaded);
        _history = std::move(loaded);
        if (!_history.empty()) lastBackupTime = _history.front().timestamp;
    } catch (...) {
        logger("Error loading backup history: " + errorText(std::current_exception()));
        _history.clear();
    }
}

void LocalBackupService::saveBackupHistory() {
    try {
        writeFile(QDir(backupDirectory()).filePath(kHistoryFile), backup_history::encode(_history));
    } catch (...) {
        logger("Error saving backup history: " + errorText(std::current_exception()));
    }
}

Pending<void> LocalBackupService::checkAutoBackup() {
    // Two due checks overlap at start-up: the second must not make a second
    // backup while the first is making one.
    if (_running > 0) return Pending<void>::resolved();
    if (!backup_rules::isDue(lastBackupTime, clock::nowMs(), autoBackupFrequency)) return Pending<void>::resolved();
    return createBackup(QString(), QString(), true).discardValue();
}

template <class T>
Pending<T> LocalBackupService::afterOthers(std::function<Pending<T>()> operation) {
    ++_running;
    Pending<T> result = _queue.then(lifetime(), [operation] { return operation(); });
    // Failures are turned into results already; the queue goes on after any.
    _queue = result.discardValue().catchError([](std::exception_ptr) {});
    return result.finally(lifetime(), [this] { operationEnded(); });
}

Pending<std::optional<BackupInfo>> LocalBackupService::createBackup(const QString& name, const QString& description,
                                                                    bool isAutomatic) {
    return afterOthers<std::optional<BackupInfo>>(
        [this, name, description, isAutomatic] { return makeBackup(name, description, isAutomatic); });
}

Pending<std::optional<BackupInfo>> LocalBackupService::makeBackup(QString name, QString description,
                                                                  bool isAutomatic) {
    using Result = std::optional<BackupInfo>;
    auto failed = [this](std::exception_ptr error) -> Result {
        _lastBackupError = errorText(error);
        logger("Error creating backup: " + _lastBackupError);
        return Result();
    };
    try {
        const QDateTime now = clock::now();
        const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        const qint64 timestamp = now.toMSecsSinceEpoch();
        if (name.isEmpty()) name = (isAutomatic ? QStringLiteral("auto_backup_") : QStringLiteral("manual_backup_")) + stamp;
        if (description.isEmpty())
            description = isAutomatic ? QStringLiteral("Automatic backup") : QStringLiteral("Manual backup");
        const QString folder = backupDirectory();
        const QString archivePath = QDir(folder).filePath(name + backup_rules::kArchiveExtension);
        // The snapshot and the partial archive stay beside the backups, where
        // start-up finds what a killed backup left.
        std::shared_ptr<QTemporaryDir> partial = workFolder(folder, kPartialPrefix);
        const QString partialArchive = QDir(partial->path()).filePath(name + backup_rules::kArchiveExtension);
        auto staged = std::make_shared<QDir>(QDir(partial->path()).filePath(QStringLiteral("content")));
        if (!paths::makePrivatePath(staged->path())) throw KalvoError("Cannot create " + staged->path());

        // A consistent copy of the database, made by the worker that owns
        // the connection while other statements wait.
        Pending<void> database = [&]() -> Pending<void> {
            if (db::DatabaseHelper::getDatabaseFiles().isEmpty())
                return Pending<void>::failedWith(KalvoError(QStringLiteral("Database file not found")));
            const QString copyFolder = staged->filePath(kDatabaseFolder);
            if (!paths::makePrivatePath(copyFolder))
                return Pending<void>::failedWith(KalvoError("Cannot create " + copyFolder));
            const QString live = db::DatabaseHelper::getDbFilePath();
            const QString snapshotPath = QDir(copyFolder).filePath(db::schema::kFileName);
            // SQLite would make the copy readable by every account.
            durable::createPrivateFile(snapshotPath);
            return db::DbWorker::submit<void>([live, snapshotPath](db::SqliteConnection& connection) {
                // Page by page: rebuilding a large file row by row took many
                // times longer.
                if (connection.isOpen() && connection.path() == live) {
                    connection.copyTo(snapshotPath);
                    return;
                }
                db::SqliteConnection file;
                file.open(live);
                file.copyTo(snapshotPath);
                file.close();
            });
        }();
        // A damaged snapshot is no backup: a restore would refuse it, and
        // kept as the newest it would push a sound one out. Checked off
        // the worker, so statements go on meanwhile.
        const QString snapshotPath = staged->filePath(kDatabaseFolder + "/" + db::schema::kFileName);
        database = database.then([snapshotPath] {
            return runInBackground<void>(
                [snapshotPath] { checkClinicDatabase(snapshotPath, QStringLiteral("The clinic database")); });
        });
        database = loggingFailure(database.then([staged] {
            writeFile(staged->filePath(kDatabaseFolder + "/" + kVersionFile),
                      QByteArray::number(db::schema::kVersion));
            info("Backed up database file: " + db::schema::kFileName);
        }),
                                  QStringLiteral("Error backing up database: "));

        const QByteArray metadata = metadataBytes(name, description, timestamp, isAutomatic);
        Pending<qint64> archive = database.then([staged, metadata, partialArchive, archivePath] {
            writeFile(staged->filePath(kMetadataFile), metadata);
            const QString photos = localFileStorage().getBaseDirectory().path();
            ArchiveJob job{staged->path(), QFileInfo(photos).isDir() ? photos : QString(), partialArchive,
                           archivePath};
            return loggingFailure(runInBackground<qint64>([job] {
                                      LogBatches log;
                                      return writeArchive(job, log);
                                  }),
                                  QStringLiteral("Error creating archive: "));
        });

        return removingAfter(archive, [partial] { partial->remove(); })
            .then(lifetime(),
                  [this, name, description, timestamp, archivePath, isAutomatic](const qint64& size) {
                      info("Created backup archive at: " + archivePath + " (Size: " + QString::number(size) +
                           " bytes)");
                      BackupInfo made{name, description, timestamp, archivePath, size, isAutomatic};
                      _lastBackupError.clear();
                      record(made);
                      return Result(made);
                  })
            .catchError(lifetime(), failed);
    } catch (...) {
        return Pending<Result>::resolved(failed(std::current_exception()));
    }
}

Pending<void> LocalBackupService::finishRunning() {
    if (_running == 0) return Pending<void>::resolved();
    info(QStringLiteral("Waiting for the backup under way to end"));
    Promise<void> idle;
    _whenIdle.push_back(idle);
    return idle.pending();
}

void LocalBackupService::operationEnded() {
    if (--_running > 0) return;
    auto waiting = std::move(_whenIdle);
    _whenIdle.clear();
    for (const auto& idle : waiting) idle.resolve();
}

void LocalBackupService::record(const BackupInfo& made) {
    _history.push_back(made);
    lastBackupTime = made.timestamp;
    backup_history::sortNewestFirst(_history);
    saveBackupHistory();
    cleanupOldBackups();
    notifyAndPersist();
}

void LocalBackupService::cleanupOldBackups() {
    try {
        const QString folder = backupDirectory();
        for (const QString& path : backup_rules::pathsToCleanUp(_history, maxBackups)) {
            if (backup_rules::isOwnArchive(path, folder)) {
                deleteBackup(path);
                continue;
            }
            // Not a file of ours: it only leaves the list.
            std::erase_if(_history, [&path](const BackupInfo& entry) { return entry.filePath == path; });
            saveBackupHistory();
        }
    } catch (...) {
        logger("Error cleaning up old backups: " + errorText(std::current_exception()));
    }
}

bool LocalBackupService::deleteBackup(const QString& path) {
    try {
        if (!QFileInfo(path).isFile()) return false;
        if (!backup_rules::isOwnArchive(path, backupDirectory()))
            throw KalvoError("Refused to delete " + path + ": it is not an archive of the backups folder");
        QFile file(path);
        if (!file.remove()) throw KalvoError(file.errorString());
        std::erase_if(_history, [&path](const BackupInfo& entry) { return entry.filePath == path; });
        saveBackupHistory();
        notifyAndPersist();
        return true;
    } catch (...) {
        logger("Error deleting backup: " + errorText(std::current_exception()));
        return false;
    }
}

Pending<bool> LocalBackupService::restoreBackup(const QString& archivePath) {
    // Whatever were written from now on would be lost with the old files.
    db::DatabaseHelper::closeForRestore();
    if (_restoresAsked++ == 0) restoreRunning.set(true);
    return afterOthers<bool>([this, archivePath] { return restore(archivePath); })
        .finally([] {
            // The restored database opens for the reads held meanwhile.
            db::DatabaseHelper::openAfterRestore();
        })
        .finally(lifetime(), [this] {
            if (--_restoresAsked == 0) restoreRunning.set(false);
        });
}

Pending<bool> LocalBackupService::restore(const QString& archivePath) {
    auto failed = [](std::exception_ptr error) {
        logger("Error restoring backup: " + errorText(error));
        return false;
    };
    try {
        // Staged beside the database files, so that the swap only renames.
        const QString databaseFolder = db::DatabaseHelper::getDbDirectory();
        std::shared_ptr<QTemporaryDir> folder = workFolder(databaseFolder, kRestoreStagingPrefix);
        // While a swap's marker names it, it may hold the old data.
        folder->setAutoRemove(false);
        auto removeStaging = [staging = folder->path(), marker = SwapMarker::pathIn(databaseFolder)] {
            if (!QFileInfo::exists(marker)) QDir(staging).removeRecursively();
        };
        const QString extractedFolder = QDir(folder->path()).filePath(QStringLiteral("archive"));
        Pending<Extracted> extracted = runInBackground<Extracted>([archivePath, extractedFolder] {
            if (!paths::makePrivatePath(extractedFolder)) throw KalvoError("Cannot create " + extractedFolder);
            LogBatches log;
            return extractBackup(archivePath, extractedFolder, log);
        });

        Pending<void> swapped = extracted.then(lifetime(), [this, folder, archivePath, databaseFolder,
                                                            extractedFolder](const Extracted& archive) {
            RestorePlan plan{archivePath,
                             folder->path(),
                             extractedFolder,
                             databaseFolder,
                             localFileStorage().getBaseDirectory().path(),
                             archive.version,
                             _copier};
            auto log = std::make_shared<QStringList>();
            // The database was closed when the restore was asked for, and
            // nothing has reached it since.
            return db::DbWorker::submit<void>([plan, log](db::SqliteConnection& live) {
                       swapInBackup(live, plan, *log);
                   })
                .finally([log] { logAll(*log); });
        });
        return removingAfter(swapped, removeStaging)
            .then(lifetime(),
                  [] {
                      backupRestored().notifyObservers({});
                      return true;
                  })
            .catchError(failed);
    } catch (...) {
        return Pending<bool>::resolved(failed(std::current_exception()));
    }
}

namespace {
LocalBackupService* processService = nullptr;
}  // namespace

ObservableBase<BackupRestored>& backupRestored() {
    static ObservableBase<BackupRestored> notice;
    return notice;
}

LocalBackupService& localBackup() {
    // Never destroyed: pending deliveries may still reach it at exit.
    if (!processService) processService = new LocalBackupService();
    return *processService;
}

Pending<void> finishLocalBackups() {
    return processService ? processService->finishRunning() : Pending<void>::resolved();
}

}  // namespace kalvo
