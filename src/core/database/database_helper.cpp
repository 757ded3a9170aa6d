/*
 * Keeps one shared pending open for the whole process and decides when it is replaced. A first
 * request picks the path here, opens it on the worker and stores the pending result, which later
 * requests share. Closing drops that result and queues the real close behind earlier work. A count
 * of running restores overrides all this: while it is above zero callers get an empty handle, and
 * one promise, resolved when the last restore ends, releases those who wait.
 */
#include "core/database/database_helper.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <sqlite3.h>

#include "core/database/database_opener.h"
#include "core/database/db_schema.h"
#include "core/settings/lan_mode.h"
#include "utils/logger.h"
#include "utils/paths.h"

namespace kalvo::db {

namespace {

struct HelperState {
    std::optional<Pending<Database>> current;
    quint64 attempt = 0;
    // Restores that hold the database closed, and what waits for them.
    int restores = 0;
    std::optional<Promise<void>> restored;
};

HelperState& state() {
    static HelperState s;
    return s;
}

Pending<Database> openDatabase() {
    QString path;
    if (lanModeSeam()().current() == QLatin1String("client")) {
        consolePrint(QStringLiteral("Opening in-memory database for Client Mode"));
        path = schema::kMemoryPath;
    } else {
        const QString dir = QDir(paths::appSupportDir()).filePath(schema::kFolderName);
        path = QDir(dir).filePath(schema::kFileName);
        if (!paths::makePrivatePath(dir)) {
            return Pending<Database>::failedWith(
                DatabaseFileError(path, DatabaseError("Cannot create the folder " + dir, SQLITE_CANTOPEN)));
        }
        consolePrint("Opening database at: " + path);
    }
    // The path is copied into the job because this function has returned by the time the worker
    // runs it. The connection stays on the worker; only its serial comes back, and the handle is
    // made from that.
    return DbWorker::submit<quint64>([path](SqliteConnection& connection) {
               DatabaseOpener::open(connection, path);
               return connection.serial();
           })
        .then([](const quint64& serial) { return Database(serial); });
}

}  // namespace

bool closedForRestore() { return state().restores > 0; }

Pending<Database> databaseAfterRestore() {
    auto& s = state();
    if (!s.restored) return DatabaseHelper::database();
    // The database is asked for after the promise resolves, not before, since asking during the
    // restore would give the empty handle.
    return s.restored->pending().then([] { return DatabaseHelper::database(); });
}

Pending<void> DatabaseHelper::closeForRestore() {
    auto& s = state();
    // Only the first restore makes the promise. An overlapping one must not replace it, or those
    // already waiting would be left on a promise that is never resolved.
    if (s.restores++ == 0) s.restored.emplace();
    return close();
}

void DatabaseHelper::openAfterRestore() {
    auto& s = state();
    // With two restores running, the first end takes the count from 2 to 1 and returns; the second
    // reaches 0 and goes on. A call with no restore running does nothing.
    if (s.restores == 0 || --s.restores > 0) return;
    // The promise is copied out and the member cleared before resolving, so code that runs on the
    // resolve already finds no restore in progress.
    Promise<void> restored = *s.restored;
    s.restored.reset();
    restored.resolve();
}

Pending<Database> DatabaseHelper::database() {
    auto& s = state();
    // A handle that opens nothing: its reads wait, its writes are refused.
    if (s.restores > 0) return Pending<Database>::resolved(Database());
    if (s.current) return *s.current;
    const quint64 attempt = ++s.attempt;
    Pending<Database> opening = openDatabase().catchError([attempt](std::exception_ptr error) -> Database {
        // If attempt 1 is still opening when close() raises the counter to 2, its failure finds 2,
        // not 1, and leaves the newer state alone.
        consolePrint("error " + errorText(error) + " during open, closing...");
        // Only this attempt is forgotten; a later open stays held.
        if (state().attempt == attempt) state().current.reset();
        std::rethrow_exception(error);
    });
    s.current = opening;
    return opening;
}

Pending<void> DatabaseHelper::close() {
    auto& s = state();
    if (!s.current) return Pending<void>::resolved();
    s.current.reset();
    ++s.attempt;
    // Runs after every statement queued so far.
    return DbWorker::submit<void>([](SqliteConnection& connection) { connection.close(); });
}

Pending<bool> DatabaseHelper::databaseExists() {
    return database().then([](const Database&) { return true; }).catchError([](std::exception_ptr) {
        return false;
    });
}

QString DatabaseHelper::getDbDirectory() {
    const QString dir = QDir(paths::appSupportDir()).filePath(schema::kFolderName);
    paths::makePrivatePath(dir);
    return dir;
}

QString DatabaseHelper::getDbFilePath() { return QDir(getDbDirectory()).filePath(schema::kFileName); }

QStringList DatabaseHelper::getDatabaseFiles() {
    const QString file = getDbFilePath();
    QStringList existing;
    for (const QString& candidate : {file, file + "-wal", file + "-shm"}) {
        if (QFileInfo::exists(candidate)) existing << candidate;
    }
    return existing;
}

void DatabaseHelper::shutdown() {
    auto& s = state();
    s.current.reset();
    ++s.attempt;
    DbWorker::shutdown();
}

}  // namespace kalvo::db
