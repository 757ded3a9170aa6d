/*
 * Builds the text carried by a database error and sorts errors into faults. The closed connection
 * is known by its message and is tested before the SQLite code is looked at, so its code does not
 * matter.
 */
#include "core/database/database_error.h"

#include <sqlite3.h>

namespace kalvo::db {

namespace {
QString describe(const QString& message, const QString& sql) {
    QString text = "DatabaseException(" + message + ")";
    if (!sql.isEmpty()) text += " sql '" + sql + "'";
    return text;
}
}  // namespace

DatabaseError::DatabaseError(const QString& message, int code, const QString& sql)
    : std::runtime_error(describe(message, sql).toStdString()), _message(message), _code(code), _sql(sql) {}

DatabaseClosedForRestore::DatabaseClosedForRestore() : DatabaseError(kMessage, SQLITE_BUSY) {}

bool DatabaseError::isClosed() const { return _message == QLatin1String("database_closed"); }

DatabaseFault faultOf(const DatabaseError& error) {
    if (error.isClosed()) return DatabaseFault::unavailable;
    // The low byte of an extended SQLite code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // gives 5, SQLITE_BUSY, and so counts as unavailable instead of falling through to other.
    switch (error.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_READONLY: return DatabaseFault::unavailable;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG: return DatabaseFault::refusedValues;
    default: return DatabaseFault::other;
    }
}

DatabaseFileError::DatabaseFileError(const QString& path, const DatabaseError& cause)
    : DatabaseError(cause.message(), cause.code(), cause.sql()),
      _path(path),
      _text((describe(cause.message(), cause.sql()) + " file '" + path + "'").toStdString()) {}

}  // namespace kalvo::db
