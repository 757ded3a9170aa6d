// The part of a restore that touches the live data. The archive was
// extracted into a staging folder inside the database folder, so every
// switch is a rename on the live files' own file system. Before the first
// move a marker naming every path is written and synced; the swap itself
// only moves things whose state it can tell from the disk, so the same
// steps finish a swap that a crash interrupted (see restore_recovery). On a
// failure while the program runs, the old files go back.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "services/backups/backup_file_copier.h"

namespace kalvo::db {
class SqliteConnection;
}

namespace kalvo {

// What a swap moves where, as written to disk before anything moves.
struct SwapMarker {
    static inline const QString kFileName = QStringLiteral("restore_in_progress.json");

    QString archive;               // the archive being restored, for the user
    QString databaseFolder;        // the live "database" folder
    QStringList oldDatabaseFiles;  // the live database files when the swap began
    QStringList newDatabaseFiles;  // the backup's database files
    QString stagedDatabase;        // where the backup's database files wait
    QString databaseAside;         // where the old database files go
    QString photoFolder;           // the live photo folder (a link's target)
    bool hadPhotos = false;        // whether it existed when the swap began
    QString stagedPhotos;          // the backup's photo folder; "" when it has none
    QString photosAside;           // where the old photo folder goes
    QStringList leftovers;         // folders removed once the swap is over

    static QString pathIn(const QString& databaseFolder);
    // Written through a synced file; throws KalvoError.
    void write() const;
    // None when there is no marker; throws KalvoError for one that cannot
    // be read.
    static std::optional<SwapMarker> read(const QString& databaseFolder);
};

// The steps of a swap; each can run again after a crash at any point.
namespace swap_steps {
// Whether every one of the backup's files is still at hand, either staged
// or already in place.
bool canFinish(const SwapMarker& marker);
void finishDatabase(const SwapMarker& marker, BackupFileCopier& mover);
void finishPhotos(const SwapMarker& marker, BackupFileCopier& mover);
// Puts the old files back and removes what the swap brought in.
void undo(const SwapMarker& marker);
// Once the swap is over either way: removes the folders it used, old files
// included when they were not put back, and then the marker.
void clearUp(const SwapMarker& marker);
}  // namespace swap_steps

struct RestorePlan {
    QString archivePath;
    QString stagingFolder;    // the restore's folder inside the database folder
    QString extractedFolder;  // the archive's contents, inside it
    QString databaseFolder;   // the live "database" folder
    QString photoFolder;      // the live photo folder, as configured
    int version = 1;          // the archive's schema version
    std::shared_ptr<BackupFileCopier> copier;
};

// Checks the backup's database (sound, and a clinic's) before anything live
// is touched, then swaps. Throws KalvoError; the live data is then as it
// was. Lines for the log go into `log` (read it on the user-interface
// thread once the job is done). Runs on the database worker, after the
// database was closed.
void swapInBackup(db::SqliteConnection& live, const RestorePlan& plan, QStringList& log);

// The folder that holds the photos: a link's target, so the link stays.
QString resolvedPhotoFolder(const QString& configured);

// Throws KalvoError unless the file is a sound database of this program:
// the users and patients tables present and a schema version from 1 to 8.
// The error's sentence begins with `whose` (which database was checked).
void checkClinicDatabase(const QString& path, const QString& whose = QStringLiteral("The backup's database"));

}  // namespace kalvo
