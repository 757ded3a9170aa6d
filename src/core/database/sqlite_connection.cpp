/*
 * Runs SQL on one SQLite handle and logs the row changes made through it. A call takes its
 * compiled statement from a cache keyed by the SQL text, binds the parameters, steps to the end,
 * and resets the statement on leaving, also when an exception passes. The table helpers check the
 * table name against the schema, build their text and take the same path. Two callbacks registered
 * by open feed the per-table change log that tableState and changesSince read. Preparing without
 * an open connection throws, so open must come first.
 */
#include "core/database/sqlite_connection.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <string>

#include "core/database/database_error.h"
#include "core/database/db_schema.h"

namespace kalvo::db {

namespace {

// Prepared statements are kept per fixed text; the texts are few.
constexpr int kStatementCacheLimit = 128;

// The trailing space matters, as insert appends the table name directly. With Conflict::fail the
// plain INSERT reports a broken constraint as an error, which execute throws.
QString conflictClause(Conflict conflict) {
    switch (conflict) {
    case Conflict::replace: return QStringLiteral("INSERT OR REPLACE INTO ");
    case Conflict::ignore: return QStringLiteral("INSERT OR IGNORE INTO ");
    case Conflict::fail: break;
    }
    return QStringLiteral("INSERT INTO ");
}

// Resets a statement when the call that used it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : _stmt(stmt) {}
    // Without the reset a cached statement stopped midway would keep its read transaction open.
    // Clearing the bindings also drops the pointers bind passed as SQLITE_STATIC, which are valid
    // only during the call. The result of the reset is ignored because it merely repeats a step
    // error that was already thrown.
    ~StatementUse() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* _stmt;
};

}  // namespace

SqliteConnection::~SqliteConnection() { close(); }

void SqliteConnection::open(const QString& path) {
    // Closing first means a failed open leaves the object closed, not on its former file.
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the detailed
        // message and still has to be closed. Only when no handle could be allocated is the text
        // taken from the code alone.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(message, rc);
    }
    // SQLite quietly opens a file it may not write for reading only; every
    // save would then fail later, so refuse it now.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        // No call has failed at this point, so the handle holds no fitting message and the text
        // comes from the code.
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)), SQLITE_READONLY);
    }
    static quint64 opens = 0;
    _db = db;
    _path = path;
    // The first open gets 1, so 0 is left to mean closed.
    _serial = ++opens;
    // Another program (a backup tool, a test) may hold the file briefly.
    sqlite3_busy_timeout(_db, int(busyTimeoutSetting().load()));
    // The counts start again from zero with each open, so a count can be compared only together
    // with the serial it was read under.
    _tableWrites.clear();
    // Both callbacks get this object's address as their first argument, so the object must stay in
    // place while the connection is open; the deleted copy operations see to that.
    sqlite3_update_hook(_db, &SqliteConnection::rowChanged, this);
    sqlite3_set_authorizer(_db, &SqliteConnection::authorize, this);
}

// SQLite calls this in the middle of a step, when the connection must not be used for other
// statements, so it only records. The first change to a table gets number 1. After 4097 changes
// the log holds numbers 2 to 4097 while the count stands at 4097.
void SqliteConnection::rowChanged(void* self, int operation, const char*, const char* table, long long rowid) {
    TableChanges& changes = static_cast<SqliteConnection*>(self)->_tableWrites[table];
    const RowChange::Kind kind = operation == SQLITE_INSERT   ? RowChange::Kind::insert
                                 : operation == SQLITE_DELETE ? RowChange::Kind::remove
                                                              : RowChange::Kind::update;
    changes.recent.push_back({++changes.writes, std::int64_t(rowid), kind});
    if (changes.recent.size() > kChangesKept) changes.recent.pop_front();
}

// Emptying a whole table at once would change its rows without telling
// rowChanged; deleting them one by one does tell it. A DROP TABLE asks for
// the delete of its table and of its schema row too, and ignoring either
// would keep the table: those go on (the schema's version tells the change).
int SqliteConnection::authorize(void* self, int action, const char* first, const char*, const char*, const char*) {
    auto* connection = static_cast<SqliteConnection*>(self);
    if (action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE) {
        // Remembered for the SQLITE_DELETE requests that follow while the same DROP is compiled;
        // prepare clears it afterwards.
        connection->_droppingTable = first ? first : "";
        return SQLITE_OK;
    }
    if (action != SQLITE_DELETE || !first) return SQLITE_OK;
    if (std::strncmp(first, "sqlite_", 7) == 0 || connection->_droppingTable == first) return SQLITE_OK;
    // For SQLITE_DELETE this answer does not forbid the statement: the rows are still deleted, but
    // one at a time instead of by the truncate shortcut.
    return SQLITE_IGNORE;
}

std::atomic<std::int64_t>& SqliteConnection::busyTimeoutSetting() {
    // Set on the user-interface thread, read on the worker.
    static std::atomic<std::int64_t> milliseconds{kBusyTimeout.count()};
    return milliseconds;
}

void SqliteConnection::setBusyTimeout(std::chrono::milliseconds timeout) { busyTimeoutSetting() = timeout.count(); }

// Does nothing when already closed, so open and the destructor can call it freely. The statements
// go first, since sqlite3_close_v2 keeps the connection alive in the background until its last
// statement is finalized.
void SqliteConnection::close() {
    if (!_db) return;
    finalizeAll();
    sqlite3_close_v2(_db);
    _db = nullptr;
    _path.clear();
    _serial = 0;
}

void SqliteConnection::finalizeAll() {
    for (auto* stmt : std::as_const(_statements)) sqlite3_finalize(stmt);
    _statements.clear();
}

// The message belongs to the latest failed call on the connection, so it is read here, before
// unwinding lets StatementUse reset the statement.
void SqliteConnection::fail(const QString& sql, int code) {
    const QString message = _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QStringLiteral("database_closed");
    throw DatabaseError(message, code, sql);
}

// The returned statement belongs to the cache: callers reset it through StatementUse and must not
// finalize it. Texts must match exactly to share a statement, so values belong in parameters, not
// in the text.
sqlite3_stmt* SqliteConnection::prepare(const QString& sql) {
    if (!_db) throw DatabaseError(QStringLiteral("database_closed"), SQLITE_MISUSE, sql);
    if (auto* cached = _statements.value(sql)) return cached;
    if (_statements.size() >= kStatementCacheLimit) finalizeAll();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(_db, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Cleared before the error checks, so that a DROP TABLE that fails to compile cannot exempt a
    // later DELETE on the same table from row-by-row deletion.
    _droppingTable.clear();
    if (rc != SQLITE_OK) fail(sql, rc);
    // SQLite reports success without a statement when the text holds only blanks or comments.
    if (!stmt) throw DatabaseError(QStringLiteral("empty statement"), SQLITE_MISUSE, sql);
    _statements.insert(sql, stmt);
    return stmt;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, const Params& params, const QString& sql) {
    // SQLite would quietly read an unbound parameter as NULL, so a wrong count is refused before
    // anything runs.
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(params.size())) {
        throw DatabaseError(QStringLiteral("expected %1 arguments, got %2").arg(expected).arg(params.size()),
                            SQLITE_RANGE, sql);
    }
    for (int i = 0; i < expected; ++i) {
        const Value& v = params[static_cast<size_t>(i)];
        // SQLite numbers parameters from 1, the vector from 0.
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::value_t::null:
        case Value::value_t::discarded: rc = sqlite3_bind_null(stmt, at); break;
        case Value::value_t::boolean: rc = sqlite3_bind_int(stmt, at, v.get<bool>() ? 1 : 0); break;
        case Value::value_t::number_integer: rc = sqlite3_bind_int64(stmt, at, v.get<std::int64_t>()); break;
        case Value::value_t::number_unsigned: {
            const auto u = v.get<std::uint64_t>();
            // SQLite integers are signed 64-bit. 9223372036854775807 still fits and is bound
            // exactly; 9223372036854775808 would turn negative in the cast, so it goes in as a
            // double, which may round large values.
            rc = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                     ? sqlite3_bind_int64(stmt, at, static_cast<std::int64_t>(u))
                     : sqlite3_bind_double(stmt, at, static_cast<double>(u));
            break;
        }
        case Value::value_t::number_float: rc = sqlite3_bind_double(stmt, at, v.get<double>()); break;
        case Value::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            // The parameters outlive the statement's use, so no copy is needed.
            rc = sqlite3_bind_text64(stmt, at, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        case Value::value_t::binary: {
            const auto& b = v.get_binary();
            rc = sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        case Value::value_t::array:
        case Value::value_t::object: {
            // Nested values are stored as JSON text. The string dies at the end of this case,
            // before the statement is stepped, so SQLite has to take its own copy.
            const std::string text = v.dump();
            rc = sqlite3_bind_text64(stmt, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) fail(sql, rc);
    }
}

Rows SqliteConnection::query(const QString& sql, const Params& params) {
    Rows rows;
    queryEach(sql, params, [&rows](Row&& row) { rows.push_back(std::move(row)); });
    return rows;
}

// The statement stays active while `each` runs. An exception from `each` ends the reading and
// passes to the caller, with the statement reset on the way.
void SqliteConnection::queryEach(const QString& sql, const Params& params, const std::function<void(Row&&)>& each) {
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bind(stmt, params, sql);
    const auto columns = RowBatch::columnsOf(stmt);
    stepEach(stmt, sql, [&] { each(RowBatch::currentRow(stmt, *columns)); });
}

void SqliteConnection::queryBatches(const QString& sql, const Params& params, size_t batchRows,
                                    const std::function<void(RowBatch&&)>& each, bool leadingRowid) {
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bind(stmt, params, sql);
    const auto columns = RowBatch::columnsOf(stmt, leadingRowid);
    RowBatch batch(columns);
    batch.reserve(batchRows);
    stepEach(stmt, sql, [&] {
        batch.append(stmt);
        if (batch.size() < batchRows) return;
        // The moved-from batch is replaced at once, before the next append. Five rows with a
        // batchRows of 2 arrive as batches of 2, 2 and 1, the last one handed over after the loop;
        // an empty result calls `each` not at all.
        each(std::move(batch));
        batch = RowBatch(columns);
        batch.reserve(batchRows);
    });
    if (!batch.empty()) each(std::move(batch));
}

void SqliteConnection::stepEach(sqlite3_stmt* stmt, const QString& sql, const std::function<void()>& onRow) {
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return;
        if (rc != SQLITE_ROW) fail(sql, rc);
        onRow();
    }
}

// Rows the statement yields are stepped over and dropped, since the work is complete only at
// SQLITE_DONE.
ExecResult SqliteConnection::execute(const QString& sql, const Params& params) {
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    bind(stmt, params, sql);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(sql, rc);
    }
    // Both numbers describe the connection's latest row changes, so they mean something only after
    // a statement that changes rows; the rowid only after an insert.
    return {sqlite3_changes64(_db), sqlite3_last_insert_rowid(_db)};
}

const QStringList& SqliteConnection::checkedColumns(const QString& table) const {
    const QStringList* columns = schema::columnsOf(table);
    if (!columns) throw DatabaseError("no such table: " + table, SQLITE_ERROR);
    return *columns;
}

// The names come back in the order of row.items(). insert and update walk the same row again for
// the values, so name and value pair up by position.
QStringList SqliteConnection::checkedRowColumns(const QString& table, const Row& row) const {
    const QStringList& allowed = checkedColumns(table);
    if (!row.is_object() || row.empty()) throw DatabaseError("empty row for " + table, SQLITE_MISUSE);
    QStringList used;
    for (const auto& [key, value] : row.items()) {
        const qsizetype at = allowed.indexOf(QString::fromStdString(key));
        if (at < 0) throw DatabaseError("no such column: " + table + "." + QString::fromStdString(key), SQLITE_ERROR);
        used << allowed.at(at);  // the fixed name, never the caller's text
    }
    return used;
}

namespace {
QString selectAllText(const QString& table, const QString& orderBy) {
    QString sql = "SELECT * FROM " + table;
    if (!orderBy.isEmpty()) sql += " ORDER BY " + orderBy;
    return sql;
}
}  // namespace

// Only the table name is checked; `orderBy` goes into the SQL as given and must be fixed text.
Rows SqliteConnection::selectAll(const QString& table, const QString& orderBy) {
    checkedColumns(table);
    return query(selectAllText(table, orderBy));
}

void SqliteConnection::selectBatches(const QString& table, const QString& orderBy, size_t batchRows,
                                     const std::function<void(RowBatch&&)>& each) {
    checkedColumns(table);
    queryBatches(selectAllText(table, orderBy), {}, batchRows, each);
}

// Repeated calls walk a table piece by piece. With rowids 1 to 5, a limit of 3 and a batchRows of
// 2, the first call hands on batches of 2 and 1, sets afterRowid to 3 and gives 3; the next starts
// at rowid 4.
size_t SqliteConnection::selectSlice(const QString& table, std::int64_t& afterRowid, size_t limit, size_t batchRows,
                                    const std::function<void(RowBatch&&)>& each) {
    checkedColumns(table);
    const QString sql = "SELECT rowid, * FROM " + table + " WHERE rowid > ? ORDER BY rowid LIMIT ?";
    sqlite3_stmt* stmt = prepare(sql);
    StatementUse use(stmt);
    // SQLite reads a negative limit as none.
    bind(stmt, {Value(afterRowid), Value(limit > 0 ? std::int64_t(limit) : std::int64_t(-1))}, sql);
    const auto columns = RowBatch::columnsOf(stmt, true);
    RowBatch batch(columns);
    batch.reserve(batchRows);
    size_t rows = 0;
    stepEach(stmt, sql, [&] {
        batch.append(stmt);
        ++rows;
        // Read before the batch is moved away below.
        afterRowid = batch.rowid(batch.size() - 1);
        if (batch.size() < batchRows) return;
        each(std::move(batch));
        batch = RowBatch(columns);
        batch.reserve(batchRows);
    });
    if (!batch.empty()) each(std::move(batch));
    return rows;
}

ExecResult SqliteConnection::insert(const QString& table, const Row& row, Conflict conflict) {
    const QStringList columns = checkedRowColumns(table, row);
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    const QString sql =
        conflictClause(conflict) + table + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    Params params;
    params.reserve(row.size());
    for (const auto& [key, value] : row.items()) params.push_back(value);
    return execute(sql, params);
}

// The question marks are filled from left to right, so the SET values come before those of
// `where`. A row with only `name` and the condition "id = ?" gives "SET name = ? WHERE id = ?",
// bound as name, then id. An empty `where` updates the whole table.
std::int64_t SqliteConnection::update(const QString& table, const Row& row, const QString& where,
                                      const Params& whereParams) {
    const QStringList columns = checkedRowColumns(table, row);
    QStringList sets;
    for (const auto& c : columns) sets << c + " = ?";
    QString sql = "UPDATE " + table + " SET " + sets.join(", ");
    if (!where.isEmpty()) sql += " WHERE " + where;
    Params params;
    for (const auto& [key, value] : row.items()) params.push_back(value);
    params.insert(params.end(), whereParams.begin(), whereParams.end());
    return execute(sql, params).changes;
}

// An empty `where` deletes every row of the table; because of authorize they still reach
// rowChanged singly.
std::int64_t SqliteConnection::deleteWhere(const QString& table, const QString& where, const Params& whereParams) {
    checkedColumns(table);
    QString sql = "DELETE FROM " + table;
    if (!where.isEmpty()) sql += " WHERE " + where;
    return execute(sql, whereParams).changes;
}

std::int64_t SqliteConnection::deleteById(const QString& table, const QString& id) {
    return deleteWhere(table, QStringLiteral("id = ?"), {Value(id.toStdString())});
}

std::int64_t SqliteConnection::pragmaNumber(const QString& sql) {
    const Rows rows = query(sql);
    return rows.empty() ? 0 : rows.front().begin()->get<std::int64_t>();
}

TableState SqliteConnection::tableState(const QString& table) {
    checkedColumns(table);
    TableState state;
    state.serial = _serial;
    state.dataVersion = pragmaNumber(QStringLiteral("PRAGMA data_version"));
    state.schemaVersion = pragmaNumber(QStringLiteral("PRAGMA schema_version"));
    state.writes = tableWrites(table);
    return state;
}

std::uint64_t SqliteConnection::tableWrites(const QString& table) const {
    const auto found = _tableWrites.find(table.toStdString());
    return found == _tableWrites.end() ? 0 : found->second.writes;
}

// An empty list means nothing changed; nullopt means the caller has to read the table afresh. With
// numbers 2 to 4097 kept, asking from 1 gives all 4096 changes, while asking from 0 gives nullopt
// because change 1 is gone.
std::optional<std::vector<RowChange>> SqliteConnection::changesSince(const QString& table,
                                                                     std::uint64_t writes) const {
    const auto found = _tableWrites.find(table.toStdString());
    const std::uint64_t now = found == _tableWrites.end() ? 0 : found->second.writes;
    // A count above the present one cannot come from this open of the connection.
    if (writes > now) return std::nullopt;
    std::vector<RowChange> out;
    if (writes == now) return out;
    const std::deque<RowChange>& recent = found->second.recent;
    // Every change since `writes` is kept when the first kept one is the
    // change right after it, or an earlier one.
    if (recent.empty() || recent.front().write > writes + 1) return std::nullopt;
    for (const RowChange& change : recent) {
        if (change.write > writes) out.push_back(change);
    }
    return out;
}

void SqliteConnection::copyTo(const QString& path) {
    if (!_db) throw DatabaseError(QStringLiteral("database_closed"), SQLITE_MISUSE);
    sqlite3* target = nullptr;
    const QByteArray name = path.toUtf8();
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes the message before closing, as it lives in the handle, and throws, so code after a
    // call to it does not run.
    auto failWith = [&target](const QString& what, int code) {
        const QString reason = target ? QString::fromUtf8(sqlite3_errmsg(target)) : QStringLiteral("out of memory");
        sqlite3_close_v2(target);
        throw DatabaseError(what + ": " + reason, code);
    };
    if (rc != SQLITE_OK) failWith("Cannot open " + path, rc);
    // The copy is whole or thrown away, and whoever keeps it syncs it:
    // neither a journal nor a sync of its own is of any use.
    for (const char* pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF"}) {
        rc = sqlite3_exec(target, pragma, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) failWith("Cannot prepare " + path, rc);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", _db, "main");
    if (!backup) failWith("Cannot copy the database to " + path, sqlite3_errcode(target));
    // All pages in one step: the copy is of one moment.
    rc = sqlite3_backup_step(backup, -1);
    // Finished even when the step failed: this frees the backup and releases the target before
    // failWith closes it. The step's error is reported first, being the original cause.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) failWith("Cannot copy the database to " + path, rc);
    if (finished != SQLITE_OK) failWith("Cannot copy the database to " + path, finished);
    rc = sqlite3_close_v2(target);
    // The handle has already been given up here, so failWith, which would read and close it again,
    // must not be used.
    if (rc != SQLITE_OK) throw DatabaseError("Cannot close " + path, rc);
}

// A database that never set its version gives 0.
int SqliteConnection::userVersion() {
    const Rows rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.empty() ? 0 : static_cast<int>(rows.front().begin()->get<std::int64_t>());
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK. A closed
// connection gives false.
bool SqliteConnection::inTransaction() const { return _db && sqlite3_get_autocommit(_db) == 0; }

QStringList SqliteConnection::tableColumns(const QString& table) {
    checkedColumns(table);
    QStringList out;
    for (const auto& row : query("PRAGMA table_info(" + table + ")"))
        out << QString::fromStdString(row.at("name").get<std::string>());
    return out;
}

}  // namespace kalvo::db
