// The error of a failed database statement, open or close.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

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

// The clinic database file could not be used: opening it, reading it or
// bringing its tables up to date failed (locked, damaged, not a database,
// read-only, disk full). Carries the file's path beside SQLite's reason,
// so the user can be told which file and why.
class DatabaseFileError : public DatabaseError {
public:
    DatabaseFileError(const QString& path, const DatabaseError& cause);

    const QString& path() const { return _path; }
    const char* what() const noexcept override { return _text.c_str(); }

private:
    QString _path;
    std::string _text;
};

}  // namespace kalvo::db
