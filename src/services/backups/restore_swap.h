// The part of a restore that touches the live data: the database files and
// the photo folder are moved aside, the backup's copies go in, and on any
// failure the copies are removed and the old files moved back. It runs as
// one job on the database worker after the database was closed, so every
// statement issued meanwhile waits for it and then opens the restored
// file.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "services/backups/backup_file_copier.h"

namespace kalvo::db {
class SqliteConnection;
}

namespace kalvo {

struct RestorePlan {
    QString extractedFolder;  // the archive's contents
    QString databaseFolder;   // the live "database" folder
    QString photoFolder;      // the live photo folder
    int version = 1;          // the archive's schema version
    std::shared_ptr<BackupFileCopier> copier;
};

// Checks the extracted database (PRAGMA quick_check) before anything live
// is touched, then swaps. Throws KalvoError; the live data is then as it
// was. Lines for the log go into `log` (read it on the user-interface
// thread once the job is done).
void swapInBackup(db::SqliteConnection& live, const RestorePlan& plan, QStringList& log);

}  // namespace kalvo
