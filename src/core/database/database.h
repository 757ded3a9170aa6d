// Database: the handle of the open clinic database that DatabaseHelper
// gives. Every call queues one job on the database worker and completes
// later, on the user-interface thread. SQL texts, table names, where and
// order texts are fixed texts of the calling code; values always go in as
// "?" parameters. A handle of a connection that has been closed fails every
// call with "database_closed".
//
// While a restore replaces the database files (DatabaseHelper::
// closeForRestore), no call reaches them: every write fails at once with
// DatabaseClosedForRestore, and every read waits and then runs on the
// restored database, whichever handle it was asked of.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/database/db_batch.h"
#include "core/database/db_transaction.h"
#include "core/database/db_worker.h"
#include "core/database/row_batch.h"
#include "core/pending.h"

namespace kalvo::db {

class Database;

// Whether a restore holds the database closed now.
bool closedForRestore();
// The database once the restore under way has ended and it is open again.
Pending<Database> databaseAfterRestore();

// A read that was skipped when the table stood where the caller last saw it.
template <class U>
struct TableRead {
    TableState state;        // where the table stood when it was (or would have been) read
    std::optional<U> value;  // none: unchanged, nothing was read
};

// A write of one table, with where the table stood just before and just
// after it: a caller that saw `before` and has applied the same change in
// memory now stands at `after`.
struct TableWrite {
    TableState before;
    TableState after;
    std::int64_t changes = 0;
};

// Rows of one table read by a fixed query, with where the table stood as
// they were read and, when asked for, every row change this connection
// made to it since it stood at a count of writes (none when they are not
// all known any more).
struct NotedRows {
    std::vector<RowBatch> batches;
    TableState state;
    std::optional<std::vector<RowChange>> changes;
};

class Database {
public:
    Database() = default;
    explicit Database(quint64 serial) : _serial(serial) {}

    quint64 serial() const { return _serial; }
    bool operator==(const Database&) const = default;

    Pending<Rows> query(const QString& sql, const Params& params = {}) const;
    Pending<ExecResult> execute(const QString& sql, const Params& params = {}) const;
    // Every row of a table, ordered by a fixed text such as "created_at DESC".
    Pending<Rows> selectAll(const QString& table, const QString& orderBy = QString()) const;
    // Every row of a table, in the same order as selectAll, handed on the
    // worker in batches of up to `batchRows` rows as they stand
    // (`fold(T& value, RowBatch&& batch)`) as soon as they are read, so a
    // large table is never held as rows all at once and the rows can be
    // made on other threads. `start() -> T` makes the value first and
    // `finish(T&&) -> U` gives the result. All three run on the worker:
    // they must touch no user-interface object and hold no Pending or
    // Promise.
    template <class Start, class Fold, class Finish>
    auto foldBatches(const QString& table, const QString& orderBy, size_t batchRows, Start start, Fold fold,
                     Finish finish) const {
        using T = std::invoke_result_t<Start&>;
        using U = std::invoke_result_t<Finish&, T&&>;
        return run<U>(Access::read, [table, orderBy, batchRows, start = std::move(start), fold = std::move(fold),
                       finish = std::move(finish)](SqliteConnection& c) mutable {
            T value = start();
            c.selectBatches(table, orderBy, batchRows,
                            [&value, &fold](RowBatch&& batch) { fold(value, std::move(batch)); });
            return finish(std::move(value));
        });
    }
    // The same for a fixed query with bound values: its rows handed on the
    // worker in batches as they are read.
    template <class Start, class Fold, class Finish>
    auto foldQuery(const QString& sql, const Params& params, size_t batchRows, Start start, Fold fold,
                   Finish finish) const {
        using T = std::invoke_result_t<Start&>;
        using U = std::invoke_result_t<Finish&, T&&>;
        return run<U>(Access::read, [sql, params, batchRows, start = std::move(start), fold = std::move(fold),
                       finish = std::move(finish)](SqliteConnection& c) mutable {
            T value = start();
            c.queryBatches(sql, params, batchRows, [&value, &fold](RowBatch&& batch) { fold(value, std::move(batch)); });
            return finish(std::move(value));
        });
    }
    // Like foldBatches, but reads nothing when the table still stands at
    // `known` (the result tells where it stood), and the rows come in the
    // table's own (rowid) order, each batch keeping its rows' rowids, read
    // in slices of up to `sliceRows` rows, each slice a job of its
    // own: statements queued meanwhile run in between, so a large table
    // holds nothing up for long. When the table is written between two
    // slices, the value is made again (`start`) and every row read anew
    // in one go, so the result is always one moment's table.
    template <class Start, class Fold, class Finish>
    auto foldSlicesUnlessAt(const std::optional<TableState>& known, const QString& table, size_t sliceRows,
                            size_t batchRows, Start start, Fold fold, Finish finish) const
        -> Pending<TableRead<std::invoke_result_t<Finish&, std::invoke_result_t<Start&>&&>>> {
        using T = std::invoke_result_t<Start&>;
        using U = std::invoke_result_t<Finish&, T&&>;
        if (closedForRestore()) {
            return databaseAfterRestore().then(
                [known, table, sliceRows, batchRows, start = std::move(start), fold = std::move(fold),
                 finish = std::move(finish)](const Database& restored) {
                    return restored.foldSlicesUnlessAt(known, table, sliceRows, batchRows, start, fold, finish);
                });
        }
        struct Progress {
            bool begun = false;
            TableState state;
            std::optional<T> value;
            std::int64_t afterRowid = std::numeric_limits<std::int64_t>::min();
        };
        auto progress = std::make_shared<Progress>();
        const quint64 serial = _serial;
        return DbWorker::submitInSlices<TableRead<U>>(
            [serial, known, table, sliceRows, batchRows, progress, start = std::move(start), fold = std::move(fold),
             finish = std::move(finish)](SqliteConnection& c) mutable -> std::optional<TableRead<U>> {
                checkOpen(c, serial);
                Progress& p = *progress;
                auto each = [&p, &fold](RowBatch&& batch) { fold(*p.value, std::move(batch)); };
                auto done = [&p, &finish] {
                    TableRead<U> read;
                    read.state = p.state;
                    read.value.emplace(finish(std::move(*p.value)));
                    p.value.reset();
                    return read;
                };
                size_t limit = sliceRows;
                if (!p.begun) {
                    p.begun = true;
                    // Taken before the rows, so a write in between reads again later.
                    p.state = c.tableState(table);
                    if (known && *known == p.state) return TableRead<U>{p.state, std::nullopt};
                    p.value.emplace(start());
                } else if (c.tableState(table) != p.state) {
                    p.value.reset();
                    p.state = c.tableState(table);
                    p.value.emplace(start());
                    p.afterRowid = std::numeric_limits<std::int64_t>::min();
                    limit = 0;
                }
                const size_t read = c.selectSlice(table, p.afterRowid, limit, batchRows, each);
                if (limit == 0 || read < limit) return done();
                return std::nullopt;
            });
    }
    // Where the table stands now.
    Pending<TableState> tableState(const QString& table) const;
    // The rows of a fixed query over `table` whose first column is the
    // rowid, in batches that keep it apart, with where the table stood and
    // its row changes since `sinceWrites` (see NotedRows).
    Pending<NotedRows> queryNoted(const QString& table, const QString& sql, const Params& params,
                                  std::optional<std::uint64_t> sinceWrites) const;
    // Keys of `row` must be columns of the table's fixed list.
    Pending<ExecResult> insert(const QString& table, const Row& row, Conflict conflict = Conflict::fail) const;
    Pending<void> insertOrReplace(const QString& table, const Row& row) const;
    // Gives the number of changed rows.
    Pending<std::int64_t> update(const QString& table, const Row& row, const QString& where,
                                 const Params& whereParams) const;
    // insertOrReplace, telling where the table stood around the write.
    Pending<TableWrite> insertOrReplaceNoted(const QString& table, const Row& row) const;
    // Gives the number of deleted rows.
    Pending<std::int64_t> deleteById(const QString& table, const QString& id) const;
    // deleteById, telling where the table stood around the delete.
    Pending<TableWrite> deleteByIdNoted(const QString& table, const QString& id) const;
    Pending<std::int64_t> deleteWhere(const QString& table, const QString& where, const Params& whereParams) const;

    // Runs `body(DbTransaction&) -> R` whole on the worker inside BEGIN
    // IMMEDIATE ... COMMIT; a throw rolls back and fails the result. The body
    // must touch no user-interface object.
    template <class Body>
    auto transaction(Body body) const;

    // Runs every statement of the batch in one transaction.
    Pending<void> commit(const DbBatch& batch) const;

private:
    enum class Access { read, write };

    template <class T, class Work>
    Pending<T> run(Access access, Work work) const {
        if (closedForRestore()) {
            if (access == Access::write) return Pending<T>::failedWith(DatabaseClosedForRestore());
            auto held = std::make_shared<Work>(std::move(work));
            return databaseAfterRestore().then(
                [held](const Database& restored) { return restored.run<T>(Access::read, *held); });
        }
        const quint64 serial = _serial;
        return DbWorker::submit<T>([serial, work = std::move(work)](SqliteConnection& c) mutable {
            checkOpen(c, serial);
            return work(c);
        });
    }
    static void checkOpen(const SqliteConnection& connection, quint64 serial);
    template <class Write>
    static TableWrite noted(SqliteConnection& connection, const QString& table, Write write);
    template <class R>
    static R inTransaction(SqliteConnection& connection, const std::function<R(DbTransaction&)>& body);

    quint64 _serial = 0;
};

template <class Write>
TableWrite Database::noted(SqliteConnection& connection, const QString& table, Write write) {
    TableWrite result;
    result.before = connection.tableState(table);
    result.changes = write();
    // Other connections' commits since `before` are not this write's: the
    // data version stays the one seen before it.
    result.after = result.before;
    result.after.writes = connection.tableWrites(table);
    return result;
}

template <class R>
R Database::inTransaction(SqliteConnection& connection, const std::function<R(DbTransaction&)>& body) {
    connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        DbTransaction transaction(connection);
        if constexpr (std::is_void_v<R>) {
            body(transaction);
            connection.execute(QStringLiteral("COMMIT"));
        } else {
            R result = body(transaction);
            connection.execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        if (connection.inTransaction()) {
            try {
                connection.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

template <class Body>
auto Database::transaction(Body body) const {
    using R = std::invoke_result_t<Body&, DbTransaction&>;
    return run<R>(Access::write, [body = std::move(body)](SqliteConnection& c) mutable -> R {
        return inTransaction<R>(c, std::function<R(DbTransaction&)>(std::move(body)));
    });
}

}  // namespace kalvo::db
