// DatabaseHelper: the process's one clinic database. It picks the file
// "kalvo_clinic.db" in the "database" folder of the application-support
// folder, or an in-memory database on a receptionist PC (LAN mode
// "client"), opens it on the database worker and keeps it open until
// close(). The LAN mode comes from the LAN mode seam. Call it on the
// user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "core/database/database.h"
#include "core/pending.h"

namespace kalvo::db {

class DatabaseHelper {
public:
    // The open database; the first call opens it, and calls made before
    // that open has finished share it. A failed open is forgotten, so the
    // next call tries again.
    static Pending<Database> database();
    // Closes the open database, if any; the next database() opens afresh in
    // the LAN mode of that moment.
    static Pending<void> close();
    // From a restore's start until its database is open: closes the
    // database, then fails every write at once (DatabaseClosedForRestore)
    // and holds every read until openAfterRestore; database() meanwhile
    // gives a handle that does the same. Restores asked for while one runs
    // keep it closed until the last has ended.
    static Pending<void> closeForRestore();
    static void openAfterRestore();
    // True when database() gives an open database; false on any failure.
    static Pending<bool> databaseExists();

    // The "database" folder, created with its parents when missing.
    static QString getDbDirectory();
    static QString getDbFilePath();
    // The database file and its "-wal" and "-shm" companions that exist.
    static QStringList getDatabaseFiles();

    // On quit: runs every queued statement, closes the connection and joins
    // the worker thread.
    static void shutdown();
};

}  // namespace kalvo::db
