#include "core/database/database_error.h"

namespace kalvo::db {

namespace {
std::string describe(const QString& message, const QString& sql) {
    QString text = "DatabaseException(" + message + ")";
    if (!sql.isEmpty()) text += " sql '" + sql + "'";
    return text.toStdString();
}
}  // namespace

DatabaseError::DatabaseError(const QString& message, int code, const QString& sql)
    : std::runtime_error(describe(message, sql)), _message(message), _code(code), _sql(sql) {}

}  // namespace kalvo::db
