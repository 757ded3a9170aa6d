// Opens the clinic database on the worker and brings its schema to
// version 8: creation for a new file, the upgrade steps for an older one,
// nothing but the stored version for a newer one, all inside one exclusive
// transaction; then the kept expense and lab-order columns, whose step
// passes over a column that is already there and fails on anything else.
#pragma once

#include <QString>

#include "core/database/sqlite_connection.h"

namespace kalvo::db {

class DatabaseOpener {
public:
    // On failure the transaction is rolled back, the connection closed and
    // the error rethrown, as a DatabaseFileError for a file; the file is
    // left as it was. A new file is readable by this user alone.
    static void open(SqliteConnection& connection, const QString& path);

private:
    static void createPrivateFile(const QString& path);
    static void checkLibrary();
    static void migrate(SqliteConnection& connection);
    static void onCreate(SqliteConnection& connection);
    static void onUpgrade(SqliteConnection& connection, int oldVersion);
    static void rebuildDoctors(SqliteConnection& connection);
    static void addKeptColumns(SqliteConnection& connection);
    static void runIgnoringFailure(SqliteConnection& connection, const QString& sql);
};

}  // namespace kalvo::db
