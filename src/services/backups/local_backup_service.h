// LocalBackupService: backups of the clinic's data on this computer. An
// archive (".kalvobackup", a ZIP file) holds a consistent snapshot of the
// database, the photo folder and a small metadata file; the archives live
// in "kalvo_backups" in the documents folder beside their history. An
// automatic backup is made at initialization when one is due, manual ones
// on demand; old archives are pruned; any archive can be restored.
//
// Its four settings are kept in the box "local_backup". It shows nothing:
// failures are logged and reported by the results. Everything is called on
// the user-interface thread; file work runs off it and completes later.
// Backups and restores run one at a time, in the order they were asked for.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/box/observable_persisting_object.h"
#include "core/observable.h"
#include "services/backups/backup_file_copier.h"
#include "services/backups/backup_info.h"

namespace kalvo {

class LocalBackupService : public ObservablePersistingObject<LocalBackupService> {
public:
    static inline const QString kBoxName = QStringLiteral("local_backup");
    static inline const QString kFolderName = QStringLiteral("kalvo_backups");
    static inline const QString kHistoryFile = QStringLiteral("backup_history.json");
    static inline const QString kMetadataFile = QStringLiteral("backup_metadata.json");
    // Folders a backup or restore works in; a crash leaves them behind.
    static inline const QString kPartialPrefix = QStringLiteral("kalvo_backup_partial_");
    static inline const QString kRestoreStagingPrefix = QStringLiteral("kalvo_restore_staging_");

    explicit LocalBackupService(std::shared_ptr<BackupFileCopier> copier = std::make_shared<PlainFileCopier>());

    bool autoBackupEnabled = true;
    int autoBackupFrequency = 7;  // days
    int maxBackups = 10;
    qint64 lastBackupTime = 0;  // milliseconds since the epoch; 0 for none

    const std::vector<BackupInfo>& history() const { return _history; }
    // Why the last backup failed, as logged; "" after one that succeeded.
    const QString& lastBackupError() const { return _lastBackupError; }

    void fromJson(const Json& map) override;
    Json toJson() const override;

    // Makes sure the backups folder exists, loads the history and runs the
    // due check; completes normally in every case.
    Pending<void> initialize();
    // Makes one backup; none when it failed (logged).
    Pending<std::optional<BackupInfo>> createBackup(const QString& name = QString(),
                                                    const QString& description = QString(),
                                                    bool isAutomatic = false);
    // Restores an archive; false when it failed (logged), with the live data
    // as it was. From the call until the restored database is open the
    // database takes no writes and holds its reads (closeForRestore).
    Pending<bool> restoreBackup(const QString& archivePath);
    // True from a restore's request until it has ended.
    ObservableState<bool> restoreRunning{false};
    // Deletes one of our archives and its history entries; true when a file
    // was deleted.
    bool deleteBackup(const QString& path);
    // Settles once every backup and restore asked for has ended (at once
    // when none is under way); quitting waits on it before the database
    // closes, so no half-made archive or staging folder is left behind.
    Pending<void> finishRunning();

    // The restore's copier, for tests that make a copy fail.
    void setFileCopier(std::shared_ptr<BackupFileCopier> copier) { _copier = std::move(copier); }

    // The backups folder, created when missing.
    static QString backupDirectory();

private:
    void loadBackupHistory();
    void saveBackupHistory();
    Pending<void> checkAutoBackup();
    Pending<std::optional<BackupInfo>> makeBackup(QString name, QString description, bool isAutomatic);
    Pending<bool> restore(const QString& archivePath);
    void record(const BackupInfo& info);
    void cleanupOldBackups();
    // Counts one backup or restore as ended; the last one settles the waits.
    void operationEnded();
    // Queues `operation` after every backup and restore asked for before it.
    template <class T>
    Pending<T> afterOthers(std::function<Pending<T>()> operation);

    std::vector<BackupInfo> _history;
    QString _lastBackupError;
    std::shared_ptr<BackupFileCopier> _copier;
    Pending<void> _queue = Pending<void>::resolved();
    int _running = 0;  // backups and restores asked for and not yet ended
    int _restoresAsked = 0;  // restores asked for and not yet ended
    std::vector<Promise<void>> _whenIdle;
};

// The value of the "backup restored" notice; it carries nothing.
struct BackupRestored {
    bool operator==(const BackupRestored&) const = default;
};

// Fires after every successful restore, whichever service made it, so what
// is in memory can follow the restored data (the program reloads its
// stores and closes the panels). It lives apart from the services, so
// following it creates none.
ObservableBase<BackupRestored>& backupRestored();

// The process-wide service, created on first use.
LocalBackupService& localBackup();
// finishRunning() of the process-wide service; settled at once when it was
// never made.
Pending<void> finishLocalBackups();

}  // namespace kalvo
