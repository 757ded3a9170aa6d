// The error of a failed database statement, open or close.
#pragma once

#include <QString>
#include <stdexcept>

namespace kalvo::db {

class DatabaseError : public std::runtime_error {
public:
    // `sql` is the fixed statement text; the bound values are never part of
    // the message (they may hold password digests).
    DatabaseError(const QString& message, int code = 0, const QString& sql = QString());

    const QString& message() const { return _message; }
    int code() const { return _code; }
    const QString& sql() const { return _sql; }

private:
    QString _message;
    int _code;
    QString _sql;
};

}  // namespace kalvo::db
