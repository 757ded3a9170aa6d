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

bool isUnavailableForNow(const DatabaseError& error) {
    if (dynamic_cast<const DatabaseClosedForRestore*>(&error)) return true;
    // The primary code: an extended one keeps it in its low byte.
    return (error.code() & 0xff) == SQLITE_FULL;
}

DatabaseFileError::DatabaseFileError(const QString& path, const DatabaseError& cause)
    : DatabaseError(cause.message(), cause.code(), cause.sql()),
      _path(path),
      _text((describe(cause.message(), cause.sql()) + " file '" + path + "'").toStdString()) {}

}  // namespace kalvo::db
