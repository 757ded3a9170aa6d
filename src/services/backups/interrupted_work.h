// What start-up does, before the database opens, about backups and restores
// that the last run of the program did not live to end: a restore whose
// swap had begun is finished from its marker (or undone, when the backup's
// files are no longer all there), and the folders a killed backup or
// restore was working in are removed. Nothing a clinic saved is removed:
// old data is only dropped once the backup's data is wholly in place.
#pragma once

#include <QString>
#include <QStringList>

#include "core/pending.h"

namespace kalvo {

struct InterruptedWorkFolders {
    QString databaseFolder;  // the live "database" folder
    QString photoFolder;     // the live photo folder, as configured
    QString backupsFolder;   // "kalvo_backups"
};

struct InterruptedWorkOutcome {
    QString notice;   // what the user is told; "" when nothing needed saying
    QStringList log;  // what was done, for the log
};

class InterruptedWork {
public:
    // The program's folders, none of them created.
    static InterruptedWorkFolders programFolders();

    // Throws KalvoError when a swap can be neither finished nor undone; the
    // database must then not be opened. Touches only the file system.
    static InterruptedWorkOutcome recover(const InterruptedWorkFolders& folders);

    // recover() on the database worker, ahead of any statement, with the
    // log written and the notice given.
    static Pending<QString> recoverBeforeTheDatabaseOpens();
};

}  // namespace kalvo
