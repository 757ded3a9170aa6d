// The statements a transaction or batch body may run. A body runs whole on
// the database worker between BEGIN IMMEDIATE and COMMIT; statements queued
// meanwhile wait until it has ended. Every call throws DatabaseError on
// failure, which rolls the whole transaction back.
#pragma once

#include "core/database/sqlite_connection.h"

namespace kalvo::db {

class DbTransaction {
public:
    explicit DbTransaction(SqliteConnection& connection) : _connection(connection) {}

    Rows query(const QString& sql, const Params& params = {}) { return _connection.query(sql, params); }
    ExecResult execute(const QString& sql, const Params& params = {}) { return _connection.execute(sql, params); }
    Rows selectAll(const QString& table, const QString& orderBy = QString()) {
        return _connection.selectAll(table, orderBy);
    }
    ExecResult insert(const QString& table, const Row& row, Conflict conflict = Conflict::fail) {
        return _connection.insert(table, row, conflict);
    }
    ExecResult insertOrReplace(const QString& table, const Row& row) {
        return _connection.insert(table, row, Conflict::replace);
    }
    std::int64_t update(const QString& table, const Row& row, const QString& where, const Params& whereParams) {
        return _connection.update(table, row, where, whereParams);
    }
    std::int64_t deleteWhere(const QString& table, const QString& where, const Params& whereParams) {
        return _connection.deleteWhere(table, where, whereParams);
    }
    std::int64_t deleteById(const QString& table, const QString& id) { return _connection.deleteById(table, id); }
    // False once SQLite has rolled the transaction back itself (a full
    // disk, an I/O error): nothing is left to roll back to, and the error
    // that did it is the one to report.
    bool isActive() const { return _connection.inTransaction(); }

private:
    SqliteConnection& _connection;
};

}  // namespace kalvo::db
