#include "core/database/database_error.h"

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

DatabaseFileError::DatabaseFileError(const QString& path, const DatabaseError& cause)
    : DatabaseError(cause.message(), cause.code(), cause.sql()),
      _path(path),
      _text((describe(cause.message(), cause.sql()) + " file '" + path + "'").toStdString()) {}

}  // namespace kalvo::db
