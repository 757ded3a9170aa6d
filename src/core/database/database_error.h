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
    // The connection was closed under the statement (a restore, a shut-down).
    bool isClosed() const;

private:
    QString _message;
    int _code;
    QString _sql;
};

// A statement refused because a restore is replacing the database files:
// from the moment it starts until the restored database is open, nothing
// may write, since whatever it wrote would be lost with the old files.
// Asking again once the restore has ended works (its fault is unavailable).
class DatabaseClosedForRestore : public DatabaseError {
public:
    static inline const QString kMessage =
        QStringLiteral("A restore is in progress. Save again when it has finished.");
    DatabaseClosedForRestore();
};

// What a failed statement says about the database, by SQLite's code.
enum class DatabaseFault {
    // The database cannot take statements now and may soon: another
    // program or connection holds it (busy, locked), it is closed, its disk
    // is full or the file is read-only. The same statement may succeed later.
    unavailable,
    // The statement's values were refused (a constraint, a type): the same
    // statement fails again.
    refusedValues,
    other,
};
DatabaseFault faultOf(const DatabaseError& error);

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
