/*
 * Turns each database call into a job that captures its arguments by value, since it runs later on
 * the worker. The access kind given to run() decides what happens during a restore: reads wait for
 * the restored database, writes fail at once. Otherwise the job first checks that the handle still
 * belongs to the open connection, then does its work there. Calls that need several steps to agree
 * do them all inside one job.
 */
#include "core/database/database.h"

#include <sqlite3.h>

namespace kalvo::db {

// Checked when the job runs, not when it is queued, as the connection may be closed or replaced in
// between. A handle with serial 3 fails once the connection has serial 4, and a default-made
// handle, serial 0, fails on any connection.
void Database::checkOpen(const SqliteConnection& connection, quint64 serial) {
    if (serial == 0 || !connection.isOpen() || connection.serial() != serial)
        throw DatabaseError(QStringLiteral("database_closed"), SQLITE_MISUSE);
}

Pending<Rows> Database::query(const QString& sql, const Params& params) const {
    // Use this for reading statements only: a writing one would count as a read, and during a
    // restore it would be held and then run on the restored database.
    return run<Rows>(Access::read, [sql, params](SqliteConnection& c) { return c.query(sql, params); });
}

Pending<ExecResult> Database::execute(const QString& sql, const Params& params) const {
    // Counts as a write whatever the SQL does, so even a reading statement is refused during a
    // restore.
    return run<ExecResult>(Access::write, [sql, params](SqliteConnection& c) { return c.execute(sql, params); });
}

Pending<Rows> Database::selectAll(const QString& table, const QString& orderBy) const {
    return run<Rows>(Access::read, [table, orderBy](SqliteConnection& c) { return c.selectAll(table, orderBy); });
}

Pending<ExecResult> Database::insert(const QString& table, const Row& row, Conflict conflict) const {
    return run<ExecResult>(Access::write, [table, row, conflict](SqliteConnection& c) { return c.insert(table, row, conflict); });
}

Pending<void> Database::insertOrReplace(const QString& table, const Row& row) const {
    return run<void>(Access::write, [table, row](SqliteConnection& c) { c.insert(table, row, Conflict::replace); });
}

Pending<std::int64_t> Database::update(const QString& table, const Row& row, const QString& where,
                                       const Params& whereParams) const {
    return run<std::int64_t>(Access::write,
        [table, row, where, whereParams](SqliteConnection& c) { return c.update(table, row, where, whereParams); });
}

Pending<TableState> Database::tableState(const QString& table) const {
    return run<TableState>(Access::read, [table](SqliteConnection& c) { return c.tableState(table); });
}

Pending<NotedRows> Database::queryNoted(const QString& table, const QString& sql, const Params& params,
                                        std::optional<std::uint64_t> sinceWrites) const {
    return run<NotedRows>(Access::read, [table, sql, params, sinceWrites](SqliteConnection& c) {
        NotedRows read;
        // The state is noted before the rows are read, so a change that slips in between makes the
        // table look newer than the noted state, not the rows look current when they are stale.
        read.state = c.tableState(table);
        constexpr size_t kBatchRows = 512;
        c.queryBatches(
            sql, params, kBatchRows, [&read](RowBatch&& batch) { read.batches.push_back(std::move(batch)); }, true);
        // Left empty when the caller gave no earlier count; otherwise it covers the writes from
        // that count on.
        if (sinceWrites) read.changes = c.changesSince(table, *sinceWrites);
        return read;
    });
}

Pending<TableWrite> Database::insertOrReplaceNoted(const QString& table, const Row& row) const {
    return run<TableWrite>(Access::write, [table, row](SqliteConnection& c) {
        // noted() reads the table's state, runs this lambda and reads the write count again, all
        // in one job, so no other job on the worker falls between the two.
        return noted(c, table, [&] { return c.insert(table, row, Conflict::replace).changes; });
    });
}

Pending<TableWrite> Database::deleteByIdNoted(const QString& table, const QString& id) const {
    return run<TableWrite>(Access::write, [table, id](SqliteConnection& c) {
        return noted(c, table, [&] { return c.deleteById(table, id); });
    });
}

Pending<std::int64_t> Database::deleteById(const QString& table, const QString& id) const {
    return run<std::int64_t>(Access::write, [table, id](SqliteConnection& c) { return c.deleteById(table, id); });
}

Pending<std::int64_t> Database::deleteWhere(const QString& table, const QString& where,
                                            const Params& whereParams) const {
    return run<std::int64_t>(Access::write,
        [table, where, whereParams](SqliteConnection& c) { return c.deleteWhere(table, where, whereParams); });
}

Pending<void> Database::commit(const DbBatch& batch) const {
    return run<void>(Access::write, [batch](SqliteConnection& c) {
        // The statements share one BEGIN IMMEDIATE and COMMIT: if the third of five throws, the
        // first two are rolled back and the Pending fails with that error.
        inTransaction<void>(c, [&batch](DbTransaction& t) { batch.runIn(t); });
    });
}

}  // namespace kalvo::db
