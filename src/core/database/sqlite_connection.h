// One open SQLite connection, used only on the database worker's thread.
// Every call runs at once and throws DatabaseError on failure.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/db_types.h"
#include "core/database/row_batch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kalvo::db {

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // How long a statement waits for a lock another connection holds
    // before it fails with "database is locked".
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};
    // For tests; applies to connections opened afterwards.
    static void setBusyTimeout(std::chrono::milliseconds timeout);

    // Opens a file path (created when missing) or ":memory:" for reading
    // and writing; a file that can only be read is refused.
    void open(const QString& path);
    void close();
    bool isOpen() const { return _db != nullptr; }
    const QString& path() const { return _path; }
    // Tells one open from the next: handles of a closed connection fail.
    quint64 serial() const { return _serial; }

    // Statements with "?" parameters; `sql` is always a fixed text.
    Rows query(const QString& sql, const Params& params = {});
    // Like query, but hands each row to `each` as soon as it is read, so
    // the rows of a large table are never all held at once.
    void queryEach(const QString& sql, const Params& params, const std::function<void(Row&&)>& each);
    // Like queryEach, but hands the rows on in batches of up to `batchRows`
    // rows copied as they stand, for making them into rows elsewhere. With
    // `leadingRowid` the statement's first column is the rowid, which the
    // batches keep apart (RowBatch::rowid).
    void queryBatches(const QString& sql, const Params& params, size_t batchRows,
                      const std::function<void(RowBatch&&)>& each, bool leadingRowid = false);
    ExecResult execute(const QString& sql, const Params& params = {});

    // Table helpers: the table must be one of the schema's tables and every
    // key of `row` one of its fixed columns, so no outside text reaches SQL.
    Rows selectAll(const QString& table, const QString& orderBy = QString());
    void selectBatches(const QString& table, const QString& orderBy, size_t batchRows,
                       const std::function<void(RowBatch&&)>& each);
    // At most `limit` rows of a table (0: all) whose rowid is above
    // `afterRowid`, in rowid order, in batches that keep their rowids
    // (RowBatch::rowid); `afterRowid` becomes the last rowid read. Gives
    // the number of rows read.
    size_t selectSlice(const QString& table, std::int64_t& afterRowid, size_t limit, size_t batchRows,
                       const std::function<void(RowBatch&&)>& each);
    ExecResult insert(const QString& table, const Row& row, Conflict conflict = Conflict::fail);
    std::int64_t update(const QString& table, const Row& row, const QString& where, const Params& whereParams);
    std::int64_t deleteWhere(const QString& table, const QString& where, const Params& whereParams);
    std::int64_t deleteById(const QString& table, const QString& id);

    // Where the table stands now (see TableState). Every row this
    // connection inserts, updates or deletes counts for its table, whatever
    // statement or trigger changed it; other connections' commits show in
    // the data version.
    TableState tableState(const QString& table);
    // The row changes this connection made to the table since it opened.
    std::uint64_t tableWrites(const QString& table) const;
    // Those of them made once the table's count stood at `writes`, oldest
    // first; none when they are not all kept any more (the latest few
    // thousand of each table are).
    std::optional<std::vector<RowChange>> changesSince(const QString& table, std::uint64_t writes) const;
    static constexpr size_t kChangesKept = 4096;

    // Writes a consistent copy of the whole database into the file at
    // `path` (an empty or database file), page by page in one go.
    void copyTo(const QString& path);

    int userVersion();
    bool inTransaction() const;

    // The columns of a table as the file has them, in order ("" for none).
    QStringList tableColumns(const QString& table);

private:
    static std::atomic<std::int64_t>& busyTimeoutSetting();
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* stmt, const Params& params, const QString& sql);
    // Steps the statement to its end, calling `onRow` at each row.
    void stepEach(sqlite3_stmt* stmt, const QString& sql, const std::function<void()>& onRow);
    [[noreturn]] void fail(const QString& sql, int code);
    void finalizeAll();
    const QStringList& checkedColumns(const QString& table) const;
    QStringList checkedRowColumns(const QString& table, const Row& row) const;

    static void rowChanged(void* self, int operation, const char* database, const char* table, long long rowid);
    static int authorize(void*, int action, const char*, const char*, const char*, const char*);
    std::int64_t pragmaNumber(const QString& sql);

    sqlite3* _db = nullptr;
    // Row changes per table name since the connection opened, and the
    // latest of them.
    struct TableChanges {
        std::uint64_t writes = 0;
        std::deque<RowChange> recent;
    };
    std::unordered_map<std::string, TableChanges> _tableWrites;
    // The table a DROP TABLE being prepared names: its own delete must go on.
    std::string _droppingTable;
    QString _path;
    quint64 _serial = 0;
    QHash<QString, sqlite3_stmt*> _statements;
};

}  // namespace kalvo::db
