#include "core/database/database_opener.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "core/database/database_error.h"
#include "core/database/db_schema.h"

namespace kalvo::db {

void DatabaseOpener::open(SqliteConnection& connection, const QString& path) {
    checkLibrary();
    const bool file = path != schema::kMemoryPath;
    try {
        if (file) createPrivateFile(path);
        connection.open(path);
        try {
            migrate(connection);
            addKeptColumns(connection);
        } catch (...) {
            if (connection.inTransaction()) {
                try {
                    connection.execute(QStringLiteral("ROLLBACK"));
                } catch (...) {
                    // Closing below discards the transaction anyway.
                }
            }
            connection.close();
            throw;
        }
    } catch (const DatabaseError& error) {
        if (!file) throw;
        throw DatabaseFileError(path, error);
    }
}

void DatabaseOpener::createPrivateFile(const QString& path) {
    // SQLite would create the file readable by every account; its journal
    // files take the permissions of the file, so making it first covers them.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // An existing file is the usual case; any other failure is SQLite's to
    // report in its own words when it opens the path.
    if (fd >= 0) ::close(fd);
}

void DatabaseOpener::checkLibrary() {
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)), rc);
    // A library that cannot open a database fails here rather than later.
    SqliteConnection probe;
    probe.open(schema::kMemoryPath);
    probe.close();
}

void DatabaseOpener::migrate(SqliteConnection& connection) {
    const int stored = connection.userVersion();
    if (stored == schema::kVersion) return;
    connection.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    if (stored == 0)
        onCreate(connection);
    else if (stored < schema::kVersion)
        onUpgrade(connection, stored);
    // A newer file keeps its tables; only its stored version changes.
    connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
    connection.execute(QStringLiteral("COMMIT"));
}

void DatabaseOpener::onCreate(SqliteConnection& connection) {
    for (const auto& sql : schema::createStatements()) connection.execute(sql);
}

void DatabaseOpener::onUpgrade(SqliteConnection& connection, int oldVersion) {
    // Steps 1 to 6 tolerate a column or index that already exists.
    for (int below = 2; below <= 7; ++below) {
        if (oldVersion >= below) continue;
        for (const auto& sql : schema::upgradeStepStatements(below)) runIgnoringFailure(connection, sql);
    }
    if (oldVersion < 8) rebuildDoctors(connection);
}

void DatabaseOpener::rebuildDoctors(SqliteConnection& connection) {
    // Without the legacy rename, SQLite would rewrite labwork's foreign key
    // to "doctors_temp", which is then dropped.
    connection.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    try {
        for (const auto& sql : schema::rebuildDoctorsStatements()) connection.execute(sql);
    } catch (...) {
        runIgnoringFailure(connection, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    connection.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
}

void DatabaseOpener::addKeptColumns(SqliteConnection& connection) {
    std::vector<const schema::AddedColumn*> missing;
    QString table;
    QStringList present;
    for (const auto& added : schema::addedColumns()) {
        if (added.table != table) {
            table = added.table;
            present = connection.tableColumns(table);
        }
        // A file without the table at all is left alone.
        if (!present.isEmpty() && !present.contains(added.column)) missing.push_back(&added);
    }
    if (missing.empty()) return;
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    for (const auto* added : missing) {
        try {
            connection.execute(added->statement);
        } catch (const DatabaseError& error) {
            // The column is there under a name the check did not match (the
            // names are compared as written); anything else is a real failure.
            if (!error.message().startsWith(QLatin1String("duplicate column name"))) throw;
        }
    }
    connection.execute(QStringLiteral("COMMIT"));
}

void DatabaseOpener::runIgnoringFailure(SqliteConnection& connection, const QString& sql) {
    try {
        connection.execute(sql);
    } catch (const DatabaseError&) {
        // The step's change is already there.
    }
}

}  // namespace kalvo::db
