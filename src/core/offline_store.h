// OfflineStore<R>: a Store kept in one SQLite table. It loads the whole
// table (newest created first), writes each saved, archived or restored
// record as a row with insert-or-replace and deletes rows. A load's result
// keeps what was saved after the load began. A load that finds the table
// where the store last saw it (nothing written since but the store's own
// writes, which memory already holds) reads nothing. A load that finds it
// changed reads every row but makes records only of the rows that differ
// from what the store last read (told by a digest of each row's stored
// values), and memory takes just the records that differ from it. All
// database work goes to the database worker; completions come back on the
// user-interface thread. A load makes its records on threads of its own,
// so `modeling` must read nothing but the row it is given.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <QSet>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
#include "core/database/row_digest.h"
#include "core/database/seen_rows.h"
#include "core/lan_client_hooks.h"
#include "core/parallel_chunks.h"
#include "core/store.h"
#include "utils/timers.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

template <class R>
class OfflineStore : public Store<R> {
public:
    using typename Store<R>::Json;
    using typename Store<R>::Modeling;

    // Runs on the database worker over every record a load made, in their
    // blocks, before they are put in order: where records repeat texts a
    // record kind can make them share one copy. Like `modeling`, it must
    // read nothing but the records.
    using Compact = std::function<void(std::vector<QList<R>>&)>;

    OfflineStore(QString table, Modeling modeling, bool demoMode, ObservableState<bool>& showArchived,
                 Compact compact = {})
        : Store<R>(demoMode, std::move(modeling), showArchived), table(std::move(table)),
          _compact(std::move(compact)) {
        _loaded = _loadFromDatabase();
    }

    const QString table;
    // True while a load replaces the records.
    bool isLoading = false;
    // Why the last load failed (after its retry), for the screen to show in
    // place of a list that would look empty; "" once a load succeeds.
    ObservableState<QString> loadError{QString()};

    // The first table load, started by the constructor. Never fails.
    Pending<void> firstLoad() const { return _loaded; }

    // How many times the table was read whole (loads that found it
    // unchanged do not count).
    int tableReads() const { return _tableReads; }
    // How many rows loads made into records (or found unreadable).
    qint64 modeledRows() const { return _modeledRows; }

    // Reads these records' rows again, written past the store, and takes
    // them into memory where a load would put them (an id without a row
    // leaves memory). Ids asked for while a read of rows runs are read
    // together once it ends. Completes when the ids are taken in; never
    // fails (failures are logged, and the next load reads the whole table).
    Pending<void> takeStoredRows(const QStringList& ids) {
        if (!_nextTake) _nextTake = std::make_shared<RowsToTake>();
        for (const QString& id : ids) _nextTake->ids.insert(id);
        Pending<void> taken = _nextTake->done.pending();
        if (!_takeRunning) startTake();
        return taken;
    }

    // Reads the table again; never fails (failures are logged).
    Pending<void> load() override { return _loadFromDatabase(); }

    // Reads the table again once the reload interval has passed.
    Pending<void> reload() {
        Promise<void> delay;
        afterInterval(Interval::storeReload, QCoreApplication::instance(), [delay] { delay.resolve(); });
        return delay.pending().then(this->lifetime(), [this] { return _loadFromDatabase(); });
    }

    // From now on, and for as long as the store lives, `reload` after each
    // synchronisation from the Doctor PC. Calling it again changes nothing.
    void reloadAfterEachLanSync() {
        if (_lanSyncs.isActive()) return;
        _lanSyncs = lanDataSynced().stream().listen([this](const DataSynced&) { reload(); });
    }

    // Puts the record into the store and writes its row. The write is
    // queued, not waited for; a failed write is logged and fails the
    // returned result, so the caller can tell the user.
    Pending<void> set(const R& record) override {
        if (isLoading) {
            // Memory only: the table no longer tells what memory holds.
            _seen->forget();
            _seen->forgetRows();
            Pending<void> kept = Store<R>::set(record);
            memoryKept();
            return kept;
        }
        return _keepAndWrite(record);
    }

    // Writes the record's row; fails with the error after logging it.
    Pending<void> saveToDatabase(const R& record) {
        R stamped = record;
        touch(stamped.id);
        return _writeRow(stamped.id, stamped.toDatabaseJson(), false);
    }

    // Removes the record from memory and its row from the table; a failed
    // delete is logged and raised (the record stays out of memory).
    Pending<void> deleteItem(const QString& id) {
        if (!this->has(id)) return Pending<void>::resolved();
        if (db::closedForRestore()) return refusedDuringRestore();
        checkMemoryKept();
        this->noteChanged(id);
        touch(id);
        this->observableDict.remove(id);
        memoryKept();
        _addedSinceRead.remove(id);
        const QString tableName = table;
        return _deleteRow(id, true).catchError([tableName, id](std::exception_ptr error) {
            logger("Error deleting " + tableName + " item " + id + ": " + errorText(error), currentStackTrace());
            std::rethrow_exception(error);
        });
    }

    Pending<void> deleteFromDatabase(const QString& id) {
        touch(id);
        return _deleteRow(id, false);
    }

protected:
    // Archiving is no edit: the row is written without the content rules of
    // `set` (an old appointment that is not done can still be archived).
    Pending<void> setArchived(const QString& id, bool archived) override {
        return changeStored(id, &R::archived, std::optional<bool>(archived),
                            [this](const R& changed) { return _keepAndWrite(changed); });
    }

    // Changes one field (of R or of a base, as `archived`) of the stored
    // record and hands the changed record to `save`. When that fails
    // (refused or not written), memory follows the row again: a field that
    // was changed goes back to what it was, unless it changed since, and
    // views hear of it; the result fails with why. An absent id does nothing.
    template <class Base, class V, class Save>
        requires std::derived_from<R, Base>
    Pending<void> changeStored(const QString& id, V Base::*field, V value, Save save) {
        const R* stored = this->find(id);
        if (!stored) return Pending<void>::resolved();
        V before = (*stored).*field;
        R changed = *stored;
        changed.*field = value;
        return save(std::as_const(changed))
            .catchError(this->lifetime(), [this, id, field, before = std::move(before),
                                           value = std::move(value)](std::exception_ptr error) {
                const R* now = this->find(id);
                if (now && (*now).*field == value) {
                    R reverted = *now;
                    reverted.*field = before;
                    checkMemoryKept();
                    this->noteChanged(id);
                    touch(id);
                    this->observableDict.set(reverted);
                    memoryKept();
                }
                std::rethrow_exception(error);
            });
    }

private:
    // Where the table stood when the store last read it, moved on by the
    // store's own writes. Shared with the writes' completions, which may
    // come after the store is gone.
    struct SeenTable {
        std::optional<db::TableState> state;
        // The rows the store last read, on the connection of this serial;
        // none: the next read makes every row a record.
        std::shared_ptr<const db::SeenRows> rows;
        std::uint64_t rowsSerial = 0;
        void forget() { state.reset(); }
        void forgetRows() { rows.reset(); }
        // A write memory already holds, made with the table where the store
        // saw it, leaves memory and table alike; any other leaves them apart.
        void wrote(const db::TableWrite& write) {
            if (state && *state == write.before)
                state = write.after;
            else
                forget();
        }
    };

    // Puts the record into memory and writes its row; a failed write is
    // logged and fails the result. Building the row stamps the record; the
    // stored one keeps the stamps its row gets.
    Pending<void> _keepAndWrite(const R& record) {
        if (db::closedForRestore()) return refusedDuringRestore();
        R stamped = record;
        Json row = stamped.toDatabaseJson();
        if (!this->has(stamped.id)) _addedSinceRead.insert(stamped.id);
        checkMemoryKept();
        touch(stamped.id);
        Store<R>::set(stamped);
        memoryKept();
        const QString tableName = table;
        return _writeRow(stamped.id, std::move(row), true).catchError([tableName](std::exception_ptr error) {
            logger("Error saving " + tableName + " item to database: " + errorText(error));
            std::rethrow_exception(error);
        });
    }

    // A write asked for while a restore replaces the table changes nothing,
    // memory included: memory would otherwise show as saved what the
    // restored table never holds (a load that ends after the restore keeps
    // what changed while it ran).
    static Pending<void> refusedDuringRestore() {
        logger(QStringLiteral("Not saved: ") + db::DatabaseClosedForRestore::kMessage);
        return Pending<void>::failedWith(db::DatabaseClosedForRestore());
    }

    // Rows hold flags as 1 and 0.
    static Json flagsAsNumbers(Json row) {
        for (auto& [key, value] : row.items()) {
            if (value.is_boolean()) value = value.template get<bool>() ? 1 : 0;
        }
        return row;
    }

    // `inMemory`: memory already holds what the write leaves in the table.
    Pending<void> _writeRow(const QString& id, Json row, bool inMemory) {
        const QString tableName = table;
        const std::weak_ptr<SeenTable> seen = _seen;
        return db::DatabaseHelper::database()
            .then([tableName, id, row = std::move(row)](const db::Database& database) {
                if (id.isEmpty()) throw KalvoError(QStringLiteral("Item ID cannot be empty"));
                return database.insertOrReplaceNoted(tableName, flagsAsNumbers(row));
            })
            .then([tableName, id, seen, inMemory](const db::TableWrite& write) {
                noteWrite(seen, inMemory ? &write : nullptr);
                logger("Saved item " + id + " to " + tableName + " table");
            })
            .catchError([seen](std::exception_ptr error) {
                noteFailedWrite(seen);
                logger("Error saving item to database: " + errorText(error), currentStackTrace());
                std::rethrow_exception(error);
            });
    }

    Pending<void> _deleteRow(const QString& id, bool inMemory) {
        const QString tableName = table;
        const std::weak_ptr<SeenTable> seen = _seen;
        return db::DatabaseHelper::database()
            .then([tableName, id](const db::Database& database) { return database.deleteByIdNoted(tableName, id); })
            .then([tableName, id, seen, inMemory](const db::TableWrite& write) {
                noteWrite(seen, inMemory ? &write : nullptr);
                if (write.changes < 1)
                    logger("Item " + id + " not found in " + tableName + " table");
                else
                    logger("Deleted item " + id + " from " + tableName + " table");
            })
            .catchError([seen](std::exception_ptr error) {
                noteFailedWrite(seen);
                logger("Error deleting item from database: " + errorText(error), currentStackTrace());
                std::rethrow_exception(error);
            });
    }

    // A write that failed, or that memory does not hold, leaves the next
    // load to read the table.
    static void noteWrite(const std::weak_ptr<SeenTable>& seen, const db::TableWrite* held) {
        const std::shared_ptr<SeenTable> table = seen.lock();
        if (!table) return;
        if (held)
            table->wrote(*held);
        else
            table->forget();
    }
    // A write that failed may have left memory apart from the table in ways
    // no row tells: the next load reads the table and makes every record.
    static void noteFailedWrite(const std::weak_ptr<SeenTable>& seen) {
        const std::shared_ptr<SeenTable> table = seen.lock();
        if (!table) return;
        table->forget();
        table->forgetRows();
    }

    // The record may no longer be what the row the store last read of it
    // tells: the next read makes it anew.
    void touch(const QString& id) { _touched.insert(id, std::nullopt); }
    // Memory changed past the store (straight through its map) holds what
    // no row tells: the next read makes every record anew. Called before
    // each change the store makes, and `memoryKept` after it.
    void checkMemoryKept() {
        if (this->observableDict.edits() != _keptEdits) _seen->forgetRows();
    }
    void memoryKept() { _keptEdits = this->observableDict.edits(); }

    Pending<void> _loadFromDatabase() {
        this->loadStarted();
        return attemptLoad()
            .catchError(this->lifetime(),
                        [this](std::exception_ptr error) -> Pending<void> {
                            logger("Error loading data from database: " + errorText(error), currentStackTrace());
                            isLoading = false;
                            return db::DatabaseHelper::close()
                                .then(this->lifetime(), [this] { return attemptLoad(); })
                                .catchError(this->lifetime(), [this](std::exception_ptr retryError) {
                                    logger("Retry failed: " + errorText(retryError), currentStackTrace());
                                    setLoadError(loadErrorText(table, retryError));
                                });
                        })
            .finally(this->lifetime(), [this] { this->loadFinished(); });
    }

    // What the worker made of the table: the records in table order, and
    // the id and error of each row that could not be read. Shared, so the
    // hop to this thread passes a pointer, and the map moves in whole.
    using Skipped = std::vector<std::pair<QString, std::exception_ptr>>;
    // Where a record's row stands in a load's order: newest created first,
    // and among rows created at the same moment the one stored first.
    struct LoadOrder {
        db::RowBatch::SortValue created;
        std::int64_t rowid = 0;
        bool operator<(const LoadOrder& other) const {
            if (created != other.created) return created > other.created;
            return rowid < other.rowid;
        }
    };
    // What a load knows before it reads: the rows the store last read, and
    // the ids whose records may not be what those rows tell (written,
    // deleted or taken in since), each with the row memory follows where
    // that is known. A load without it makes every row a record.
    struct Previous {
        std::shared_ptr<const db::SeenRows> rows;
        std::unordered_map<std::uint64_t, std::optional<db::SeenRow>> touched;
        QList<QString> touchedIds;
        // More rows to make than this, and the table is read whole.
        size_t mostChanges = 0;
    };
    // Where a readable row stands, in a read of changes (its load order
    // spelled out: one is kept for every row of the table).
    struct RowPlace {
        long double created = 0;
        std::int64_t rowid = 0;
        std::uint64_t id = 0;
        // Its record's place in the chunk when it was made; -1 when not.
        std::int32_t made = -1;
        int createdRank = 0;
        LoadOrder order() const { return {{createdRank, created}, rowid}; }
    };
    struct ReadChunk {
        QList<R> records;
        // A whole read: one for each record, in the same order.
        std::vector<LoadOrder> order;
        // A read of changes: one for each readable row.
        std::vector<RowPlace> places;
        // One for each row with an id.
        std::vector<db::SeenRow> seen;
        Skipped skipped;
        // A row whose id is no text (no digest tells its record apart), or
        // more changed rows than a read of changes takes.
        bool unseen = false;
    };
    // A record a read of changes made, and the row after it in load order.
    struct Change {
        R record;
        std::uint64_t id = 0;
        std::optional<std::uint64_t> next;
    };
    struct ReadTable {
        // A whole read.
        RecordMap<R> records;
        // A read of changes: what it knew, the records it made in load
        // order, the rows read before that are gone (but those touched since,
        // which are in `touchedGone`).
        std::shared_ptr<const Previous> previous;
        std::vector<Change> changes;
        std::vector<std::uint64_t> gone;
        std::vector<std::uint64_t> touchedGone;
        bool readWhole = false;
        Skipped skipped;
        // None when the next read must make every row a record.
        std::shared_ptr<const db::SeenRows> seen;
        qint64 made = 0;
    };
    using ReadResult = std::shared_ptr<ReadTable>;
    using TableRead = db::TableRead<ReadResult>;
    using RowsToRecords = ParallelChunks<db::RowBatch, ReadChunk>;
    // Rows handed on at a time: enough to make a thread's start worth it.
    static constexpr size_t kRowsPerBatch = 512;
    // Rows read in one go on the database worker before the statements
    // queued meanwhile get their turn.
    static constexpr size_t kRowsPerSlice = 8 * kRowsPerBatch;
    // A read that finds more changed rows than this (and than an eighth of
    // the table) makes the whole table anew: each change would be placed
    // and refiled on its own, and past this a whole replacement costs less.
    static constexpr size_t kFewestChangesRead = 64;
    static constexpr size_t kMostChangesRead = 2048;

    static RowPlace placeOf(const LoadOrder& order, std::uint64_t id, std::int32_t made) {
        return {order.created.number, order.rowid, id, made, order.created.rank};
    }

    static bool unchangedSince(const Previous& previous, const db::SeenRow& row) {
        const auto touched = previous.touched.find(row.id);
        if (touched != previous.touched.end()) return touched->second == row;
        const db::SeenRow* seen = previous.rows->find(row.id);
        return seen && *seen == row;
    }

    // Makes the records of a batch of rows; runs on a pool thread, so the
    // rows are made, read and freed on one thread. With what the store
    // last read, only rows that differ from it are made (`made` counts
    // them across the read); the others are only told apart and placed.
    static ReadChunk readChunk(const Modeling& modeling, const db::RowBatch& rows, const Previous* previous,
                               std::atomic<size_t>* made) {
        ReadChunk chunk;
        if (!previous) {
            chunk.records.reserve(qsizetype(rows.size()));
            chunk.order.reserve(rows.size());
        } else {
            chunk.places.reserve(rows.size());
        }
        chunk.seen.reserve(rows.size());
        const int created = rows.columns().indexOf("created_at");
        const int idColumn = rows.columns().indexOf("id");
        for (size_t i = 0; i < rows.size(); ++i) {
            const LoadOrder order{created >= 0 ? rows.sortValue(i, created) : db::RowBatch::SortValue{},
                                  rows.rowid(i)};
            const std::optional<std::string_view> id = idColumn >= 0 ? rows.text(i, idColumn) : std::nullopt;
            if (!id) chunk.unseen = true;
            const db::SeenRow seen{id ? db::idDigest(*id) : 0, rows.digest(i), rows.rowid(i)};
            if (previous) {
                if (chunk.unseen) return chunk;
                if (unchangedSince(*previous, seen)) {
                    chunk.seen.push_back(seen);
                    chunk.places.push_back(placeOf(order, seen.id, -1));
                    continue;
                }
                if (made->fetch_add(1, std::memory_order_relaxed) >= previous->mostChanges) {
                    chunk.unseen = true;
                    return chunk;
                }
            }
            const Json row = rows.row(i);
            try {
                chunk.records.push_back(modeling(row));
                if (previous)
                    chunk.places.push_back(placeOf(order, seen.id, std::int32_t(chunk.records.size() - 1)));
                else
                    chunk.order.push_back(order);
                chunk.seen.push_back(seen);
            } catch (...) {
                chunk.skipped.emplace_back(rowId(row), std::current_exception());
                // Unchanged, it stays unreadable: the next read passes it by.
                if (id) chunk.seen.push_back(seen);
            }
        }
        return chunk;
    }

    // Puts the records of the blocks in load order, in place: the rows
    // arrive in the table's own order, which only mostly follows it.
    static void arrangeInLoadOrder(std::vector<QList<R>>& blocks, std::vector<LoadOrder>&& order) {
        const size_t count = order.size();
        std::vector<size_t> from(count);
        for (size_t i = 0; i < count; ++i) from[i] = i;
        std::sort(from.begin(), from.end(), [&order](size_t a, size_t b) { return order[a] < order[b]; });
        order = {};
        bool inOrder = true;
        for (size_t i = 0; i < count && inOrder; ++i) inOrder = from[i] == i;
        if (inOrder) return;
        std::vector<R*> at;
        at.reserve(count);
        for (QList<R>& block : blocks)
            for (R& record : block) at.push_back(&record);
        // Each cycle of the arrangement moves its records round once.
        for (size_t i = 0; i < count; ++i) {
            if (from[i] == i) continue;
            R held = std::move(*at[i]);
            size_t to = i;
            while (from[to] != i) {
                const size_t next = from[to];
                *at[to] = std::move(*at[next]);
                from[to] = to;
                to = next;
            }
            *at[to] = std::move(held);
            from[to] = to;
        }
    }

    // A whole read's records in load order, in one map.
    static ReadResult finishWhole(std::vector<ReadChunk>&& parts, const Compact& compact) {
        auto read = std::make_shared<ReadTable>();
        std::vector<QList<R>> blocks;
        blocks.reserve(parts.size());
        std::vector<LoadOrder> order;
        bool unseen = false;
        size_t rows = 0;
        for (ReadChunk& part : parts) {
            blocks.push_back(std::move(part.records));
            order.insert(order.end(), part.order.begin(), part.order.end());
            part.order = {};
            unseen = unseen || part.unseen;
            rows += part.seen.size();
            for (auto& skipped : part.skipped) read->skipped.push_back(std::move(skipped));
        }
        read->made = qint64(order.size() + read->skipped.size());
        if (compact) compact(blocks);
        arrangeInLoadOrder(blocks, std::move(order));
        read->records = RecordMap<R>::fromBlocks(std::move(blocks));
        // Gathered once the load order is freed: the peak of a large read
        // stays where it was without them.
        if (!unseen) {
            std::vector<db::SeenRow> seen;
            seen.reserve(rows);
            for (ReadChunk& part : parts) {
                seen.insert(seen.end(), part.seen.begin(), part.seen.end());
                part.seen = {};
            }
            read->seen = db::SeenRows::of(std::move(seen));
        }
        return read;
    }

    // A read of changes: the records made, in load order, each with the
    // row after it; the rows gone since the last read; what the next read
    // compares with. A row whose id has no text, two ids with one digest or
    // too many changes make the load read the table whole instead.
    static ReadResult finishChanges(std::vector<ReadChunk>&& parts, const std::shared_ptr<const Previous>& previous,
                                    const Compact& compact) {
        auto read = std::make_shared<ReadTable>();
        read->previous = previous;
        size_t rows = 0;
        for (const ReadChunk& part : parts) {
            if (part.unseen) {
                read->readWhole = true;
                return read;
            }
            rows += part.seen.size();
        }
        // The rows made, with their records' places across the read; the
        // places of the other rows stay in their parts.
        std::vector<db::SeenRow> seen;
        std::vector<QList<R>> blocks;
        std::vector<RowPlace> made;
        seen.reserve(rows);
        std::int32_t madeBefore = 0;
        for (ReadChunk& part : parts) {
            for (RowPlace place : part.places) {
                if (place.made < 0) continue;
                place.made += madeBefore;
                made.push_back(place);
            }
            seen.insert(seen.end(), part.seen.begin(), part.seen.end());
            part.seen = {};
            for (auto& skipped : part.skipped) read->skipped.push_back(std::move(skipped));
            madeBefore += std::int32_t(part.records.size());
            blocks.push_back(std::move(part.records));
        }
        read->seen = db::SeenRows::of(std::move(seen));
        if (!read->seen) {
            read->readWhole = true;
            return read;
        }
        // Both lists stand in the order of their id digests.
        const std::vector<db::SeenRow>& before = previous->rows->rows();
        const std::vector<db::SeenRow>& now = read->seen->rows();
        size_t at = 0;
        for (const db::SeenRow& row : before) {
            while (at < now.size() && now[at].id < row.id) ++at;
            if (at < now.size() && now[at].id == row.id) continue;
            if (!previous->touched.contains(row.id)) read->gone.push_back(row.id);
        }
        for (const auto& [id, known] : previous->touched) {
            if (!read->seen->find(id)) read->touchedGone.push_back(id);
        }
        std::sort(made.begin(), made.end(),
                  [](const RowPlace& a, const RowPlace& b) { return a.order() < b.order(); });
        // The row after a made one is the first of the rows not made that
        // follow it (each of those is put after the nearest made row before
        // it), unless the next made row comes first.
        std::vector<std::optional<RowPlace>> firstAfter(made.size());
        if (!made.empty()) {
            for (ReadChunk& part : parts) {
                for (const RowPlace& place : part.places) {
                    if (place.made >= 0) continue;
                    const LoadOrder order = place.order();
                    const auto past = std::partition_point(
                        made.begin(), made.end(), [&order](const RowPlace& m) { return m.order() < order; });
                    if (past == made.begin()) continue;
                    std::optional<RowPlace>& first = firstAfter[size_t(past - made.begin()) - 1];
                    if (!first || order < first->order()) first = place;
                }
                part.places = {};
            }
        }
        parts.clear();
        if (compact) compact(blocks);
        std::vector<R*> records;
        records.reserve(size_t(madeBefore));
        for (QList<R>& block : blocks)
            for (R& record : block) records.push_back(&record);
        read->changes.reserve(made.size());
        for (size_t k = 0; k < made.size(); ++k) {
            Change change{std::move(*records[size_t(made[k].made)]), made[k].id, std::nullopt};
            if (firstAfter[k])
                change.next = firstAfter[k]->id;
            else if (k + 1 < made.size())
                change.next = made[k + 1].id;
            read->changes.push_back(std::move(change));
        }
        read->made = qint64(made.size() + read->skipped.size());
        return read;
    }

    // One attempt: all rows, then memory takes what differs (or, reading
    // whole, one silent replacement). A handle whose connection was closed
    // under it is replaced by a fresh one first. The worker reads the rows
    // a slice at a time, letting other statements in between, and hands
    // them on in runs; the records are made on other threads as the reading
    // goes on (they are plain values and `modeling` reads only its row);
    // they are put in load order on the worker, so this thread only takes
    // them over.
    Pending<void> attemptLoad(bool whole = false) {
        const QString tableName = table;
        const std::shared_ptr<const Previous> previous = whole ? nullptr : changesSinceLastRead();
        auto query = [tableName, modeling = this->modeling, compact = _compact, seen = _seen, previous] {
            return db::DatabaseHelper::database().then([tableName, modeling, compact, seen,
                                                        previous](const db::Database& database) {
                // Rows read over another connection (a restored file, a
                // reopened one) tell nothing of this one's.
                const std::shared_ptr<const Previous> since =
                    previous && seen->rows && seen->rowsSerial == database.serial() ? previous : nullptr;
                auto start = [modeling, since] {
                    auto made = std::make_shared<std::atomic<size_t>>(0);
                    return std::make_unique<RowsToRecords>([modeling, since, made](db::RowBatch&& rows) {
                        return readChunk(modeling, rows, since.get(), made.get());
                    });
                };
                auto fold = [](std::unique_ptr<RowsToRecords>& chunks, db::RowBatch&& rows) {
                    chunks->add(std::move(rows));
                };
                auto finish = [compact, since](std::unique_ptr<RowsToRecords>&& chunks) {
                    std::vector<ReadChunk> parts = chunks->finish();
                    return since ? finishChanges(std::move(parts), since, compact)
                                 : finishWhole(std::move(parts), compact);
                };
                // Asked when the job is queued: what the store has seen by then.
                return database.foldSlicesUnlessAt(seen->state, tableName, kRowsPerSlice, kRowsPerBatch, start,
                                                   fold, finish);
            });
        };
        return query()
            .catchError([query](std::exception_ptr error) -> Pending<TableRead> {
                if (!isClosedConnection(error)) std::rethrow_exception(error);
                logger(QStringLiteral("Database is not open, attempting to reconnect..."));
                return db::DatabaseHelper::close().then([query] { return query(); });
            })
            .then(this->lifetime(), [this, tableName](const TableRead& read) -> Pending<void> {
                if (!read.value) {
                    keepUnchanged(read.state);
                    // Read as the store last saw it: a failure since is over.
                    setLoadError(QString());
                    return Pending<void>::resolved();
                }
                ReadTable& result = **read.value;
                if (result.readWhole) return attemptLoad(true);
                std::shared_ptr<const db::SeenRows> seenRows = std::move(result.seen);
                if (result.previous) {
                    if (!takeChanges(tableName, result)) return attemptLoad(true);
                } else {
                    replaceWithRead(tableName, std::move(result));
                }
                _seen->state = read.state;
                _seen->rows = std::move(seenRows);
                _seen->rowsSerial = read.state.serial;
                return Pending<void>::resolved();
            });
    }

    // What the next read compares with; none when it must make every row.
    std::shared_ptr<const Previous> changesSinceLastRead() {
        checkMemoryKept();
        if (!_seen->rows) return nullptr;
        auto previous = std::make_shared<Previous>();
        previous->rows = _seen->rows;
        previous->mostChanges = std::max(kFewestChangesRead, std::min(kMostChangesRead, _seen->rows->size() / 8));
        previous->touchedIds.reserve(_touched.size());
        for (auto it = _touched.cbegin(); it != _touched.cend(); ++it) {
            const auto [at, added] = previous->touched.emplace(db::idDigest(it.key()), it.value());
            // Two ids with one digest: neither row is known.
            if (!added) at->second.reset();
            previous->touchedIds.push_back(it.key());
        }
        return previous;
    }

    static bool sameRecord(const R& a, const R& b) {
        if constexpr (std::equality_comparable<R>)
            return a == b;
        else
            return false;
    }

    // Takes what a read of changes found: records made that differ from
    // memory are set, rows gone leave it, every record made stands where a
    // load puts it, all silently; then views hear of exactly those ids, or
    // of nothing. Records changed during the load stay as they are. False,
    // with memory untouched, when memory changed past the store or a
    // record's id is not its row's: the table is then read whole.
    bool takeChanges(const QString& tableName, ReadTable& read) {
        if (this->observableDict.edits() != _keptEdits) return false;
        QHash<std::uint64_t, QString> idOf;
        idOf.reserve(qsizetype(read.changes.size()));
        for (const Change& change : read.changes) {
            if (db::idDigest(change.record.id) != change.id) return false;
            idOf.insert(change.id, change.record.id);
        }
        reportSkips(tableName, read.skipped);
        ++_tableReads;
        _modeledRows += read.made;
        const QSet<QString>& during = this->changedDuringLoad();
        // Records known only by their ids' digests, found in one walk.
        QHash<std::uint64_t, QString> found;
        auto findIds = [this, &found](std::unordered_set<std::uint64_t> wanted) {
            if (wanted.empty()) return;
            this->records().forEachWhile([&](const R& record) {
                const std::uint64_t id = db::idDigest(record.id);
                if (wanted.erase(id) > 0) found.insert(id, record.id);
                return !wanted.empty();
            });
        };
        findIds({read.gone.begin(), read.gone.end()});
        QSet<QString> told;
        QSet<QString> unsure;
        this->observableDict.silently([&] {
            auto removeUnlessChanged = [&](const QString& id) {
                if (id.isNull() || during.contains(id) || !this->has(id)) return;
                this->observableDict.remove(id);
                told.insert(id);
            };
            for (std::uint64_t id : read.gone) removeUnlessChanged(found.value(id));
            for (const auto& [id, error] : read.skipped) removeUnlessChanged(id);
            if (!read.touchedGone.empty()) {
                const std::unordered_set<std::uint64_t> gone(read.touchedGone.begin(), read.touchedGone.end());
                for (const QString& id : read.previous->touchedIds) {
                    if (gone.contains(db::idDigest(id))) removeUnlessChanged(id);
                }
            }
            for (Change& change : read.changes) {
                const QString id = idOf.value(change.id);
                if (during.contains(id)) continue;
                const R* now = this->find(id);
                if (now && sameRecord(*now, change.record)) continue;
                this->observableDict.set(std::move(change.record));
                told.insert(id);
            }
            placeChanges(read.changes, idOf, found, findIds, told, unsure);
        });
        memoryKept();
        _touched.clear();
        for (const QString& id : during) touch(id);
        for (const QString& id : std::as_const(unsure)) touch(id);
        _addedSinceRead.clear();
        setLoadError(QString());
        logger("Loaded " + QString::number(this->records().size()) + " items from " + tableName + " table");
        if (!told.isEmpty()) this->observableDict.notifyViewOf(told);
        return true;
    }

    // Each record made stands before the row after it, the last of the
    // table last. Done in reverse load order, so the row after it already
    // stands where it belongs; one that stands so already stays. A record
    // whose next row left memory during the load stands where its creation
    // puts it, and the next read makes it again (`unsure`).
    template <class FindIds>
    void placeChanges(const std::vector<Change>& changes, const QHash<std::uint64_t, QString>& idOf,
                      QHash<std::uint64_t, QString>& found, const FindIds& findIds, QSet<QString>& told,
                      QSet<QString>& unsure) {
        auto inPlace = [this](const QString& id, const Change& change) {
            const QString after = this->records().idAfter(id);
            if (!change.next) return after.isNull();
            return !after.isNull() && db::idDigest(after) == *change.next;
        };
        auto idOfRow = [&](std::uint64_t row) { return idOf.contains(row) ? idOf.value(row) : found.value(row); };
        std::unordered_set<std::uint64_t> wanted;
        for (const Change& change : changes) {
            const QString id = idOf.value(change.id);
            if (!change.next || !this->has(id) || inPlace(id, change)) continue;
            if (idOfRow(*change.next).isNull()) wanted.insert(*change.next);
        }
        findIds(std::move(wanted));
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            const QString id = idOf.value(change->id);
            if (!this->has(id) || inPlace(id, *change)) continue;
            QString before;
            if (change->next) {
                before = idOfRow(*change->next);
                if (before.isNull() || !this->has(before)) {
                    placeAsLoaded(id);
                    unsure.insert(id);
                    told.insert(id);
                    continue;
                }
            }
            this->observableDict.moveAll({{id, before}});
            told.insert(id);
        }
    }

    // Nothing was written past the store since it last read the table:
    // memory is what a read would give, but for the place of the records
    // the store added since, which a read puts where their rows sort.
    void keepUnchanged(const db::TableState& state) {
        if (_seen->state != state) return;  // a write in between; the next load reads
        if (_addedSinceRead.isEmpty()) return;
        checkMemoryKept();
        this->observableDict.silently([&] { placeAllAsLoaded(_addedSinceRead); });
        memoryKept();
        const QSet<QString> placed = std::exchange(_addedSinceRead, {});
        this->observableDict.notifyViewOf(placed);
    }

    // Moves the record to where a load puts it: newest created first, and
    // among records created at the same moment after those stored before.
    void placeAsLoaded(const QString& id) {
        const R* record = this->find(id);
        if (!record) return;
        const qint64 created = record->createdAt.value_or(0);
        QString before;
        this->records().forEachWhile([&](const R& other) {
            if (other.id == id || other.createdAt.value_or(0) >= created) return true;
            before = other.id;
            return false;
        });
        this->observableDict.moveBefore(id, before);
    }

    // The places `placeAsLoaded` gives the records one after the other,
    // found in one pass over the map and made in one move of those records:
    // moving each on its own, or arranging the whole map, held the event
    // loop for seconds when a burst of records arrived at a large clinic.
    // The records that stay keep their order; the first of them created
    // before a moment is found by halving over the lowest creation moment
    // up to each. The moving ones stand in the gaps between them, in order
    // within a gap, and are few. The pass stops once a staying record is
    // older than every moving one: no place lies beyond it, and a burst of
    // new records, which go to the front, costs what it moves.
    template <class Ids>
    void placeAllAsLoaded(const Ids& added) {
        if (added.size() <= 1) {
            for (const QString& id : added) placeAsLoaded(id);
            return;
        }
        std::vector<const R*> moving;
        for (const QString& id : added) {
            if (const R* record = this->find(id)) moving.push_back(record);
        }
        std::sort(moving.begin(), moving.end());
        qint64 oldestMoving = std::numeric_limits<qint64>::max();
        for (const R* record : moving) oldestMoving = std::min(oldestMoving, record->createdAt.value_or(0));
        struct Floating {
            QString id;
            qint64 created;
            size_t gap;  // before the staying record of this number; their count for the end
            qint64 seq;  // order within the gap
        };
        std::vector<const R*> staying;
        std::vector<qint64> lowest;
        std::vector<Floating> floating;
        qint64 seq = 0;
        QSet<QString> passed;
        this->records().forEachWhile([&](const R& r) {
            const qint64 created = r.createdAt.value_or(0);
            if (std::binary_search(moving.begin(), moving.end(), &r)) {
                floating.push_back({r.id, created, staying.size(), seq++});
                passed.insert(r.id);
                return true;
            }
            staying.push_back(&r);
            lowest.push_back(lowest.empty() ? created : std::min(lowest.back(), created));
            return lowest.back() >= oldestMoving;
        });
        // Those the pass did not reach stand beyond every place found, where
        // none of them is a place for another.
        for (const R* record : moving) {
            if (!passed.contains(record->id))
                floating.push_back({record->id, record->createdAt.value_or(0), staying.size() + 1, seq++});
        }
        QList<std::pair<QString, QString>> moves;
        for (const QString& id : added) {
            auto self = std::find_if(floating.begin(), floating.end(), [&id](const Floating& f) { return f.id == id; });
            if (self == floating.end()) continue;
            Floating x = std::move(*self);
            floating.erase(self);
            // The first record created before x: a staying one, or a moving
            // one in a gap up to that one's, whichever comes first.
            const size_t firstStaying = size_t(
                std::partition_point(lowest.begin(), lowest.end(), [&x](qint64 low) { return low >= x.created; }) -
                lowest.begin());
            const Floating* target = nullptr;
            for (const Floating& f : floating) {
                if (f.created >= x.created || f.gap > firstStaying) continue;
                if (!target || f.gap < target->gap || (f.gap == target->gap && f.seq < target->seq)) target = &f;
            }
            QString before;
            if (target) {
                before = target->id;
                x.gap = target->gap;
                x.seq = target->seq;
                for (Floating& f : floating) {
                    if (f.gap == x.gap && f.seq >= x.seq) ++f.seq;
                }
            } else {
                if (firstStaying < staying.size()) before = staying[firstStaying]->id;
                x.gap = firstStaying;
                x.seq = seq++;
            }
            moves.push_back({x.id, before});
            floating.push_back(std::move(x));
        }
        this->observableDict.moveAll(moves);
    }

    void startTake() {
        std::shared_ptr<RowsToTake> take = std::move(_nextTake);
        if (!take) return;
        _takeRunning = true;
        const QString tableName = table;
        Json ids = Json::array();
        for (const QString& id : std::as_const(take->ids)) ids.push_back(id.toStdString());
        // Where the store saw the table as the read was queued.
        auto known = std::make_shared<std::optional<db::TableState>>();
        db::DatabaseHelper::database()
            .then([tableName, ids, known, seen = _seen](const db::Database& database) {
                *known = seen->state;
                // The table is the store's own fixed name; the ids go in bound.
                return database.queryNoted(tableName,
                                           "SELECT rowid, * FROM " + tableName +
                                               " WHERE id IN (SELECT value FROM json_each(?)) ORDER BY rowid",
                                           {Json(ids.dump())},
                                           *known ? std::optional<std::uint64_t>((*known)->writes) : std::nullopt);
            })
            .then(this->lifetime(),
                  [this, take, known](const db::NotedRows& rows) { takeRows(take->ids, rows, *known); })
            .catchError(this->lifetime(),
                        [this](std::exception_ptr error) {
                            logger("Error reading stored rows of " + table + " table: " + errorText(error),
                                   currentStackTrace());
                            _seen->forget();
                        })
            .finally(this->lifetime(), [this, take] {
                _takeRunning = false;
                take->done.resolve();
                startTake();
            });
    }

    void takeRows(const QSet<QString>& ids, const db::NotedRows& rows, const std::optional<db::TableState>& known) {
        QHash<QString, R> read;
        // The ids in the order of their rows, the rows they were made of,
        // and the rowids read.
        QList<QString> inRowOrder;
        QHash<QString, db::SeenRow> rowOf;
        QSet<std::int64_t> rowids;
        for (const db::RowBatch& batch : rows.batches) {
            const int idColumn = batch.columns().indexOf("id");
            for (size_t i = 0; i < batch.size(); ++i) {
                rowids.insert(batch.rowid(i));
                const Json row = batch.row(i);
                try {
                    R record = this->modeling(row);
                    const std::optional<std::string_view> id = idColumn >= 0 ? batch.text(i, idColumn) : std::nullopt;
                    if (id) rowOf.insert(record.id, {db::idDigest(*id), batch.digest(i), batch.rowid(i)});
                    if (!read.contains(record.id)) inRowOrder.push_back(record.id);
                    read.insert(record.id, std::move(record));
                } catch (...) {
                    logger("Skipped unreadable row " + rowId(row) + " of " + table + " table: " +
                           errorText(std::current_exception()));
                }
            }
        }
        const bool onlyThese = onlyTheseChanged(ids, rows, known, rowids);
        // A record changed in its place stands where a load puts it and is
        // what its row tells; any other is made again by the next read.
        QHash<QString, std::optional<db::SeenRow>> touched;
        for (const QString& id : ids) {
            std::optional<db::SeenRow> follows;
            const R* now = this->find(id);
            const auto row = rowOf.constFind(id);
            if (now && row != rowOf.constEnd() && read.contains(id) && !_touched.contains(id) && _seen->rows &&
                _seen->rowsSerial == rows.state.serial && now->createdAt && now->createdAt == read.value(id).createdAt) {
                const db::SeenRow* was = _seen->rows->find(row->id);
                if (was && was->rowid == row->rowid) follows = *row;
            }
            touched.insert(id, follows);
        }
        checkMemoryKept();
        this->observableDict.silently([&] {
            for (const QString& id : ids) {
                this->noteChanged(id);
                if (!read.contains(id)) this->observableDict.remove(id);
            }
            // New records created at the same moment stand as a load meets
            // them: in the order their rows were stored.
            QList<QString> added;
            for (const QString& id : std::as_const(inRowOrder)) {
                if (!ids.contains(id)) continue;
                if (!this->has(id)) added.push_back(id);
                this->observableDict.set(read.value(id));
            }
            placeAllAsLoaded(added);
        });
        memoryKept();
        for (auto it = touched.cbegin(); it != touched.cend(); ++it) _touched.insert(it.key(), it.value());
        // Memory holds the table as it was read: the next load need not read it.
        if (onlyThese) _seen->state = rows.state;
        this->observableDict.notifyViewOf(ids);
    }

    // Whether every row changed since the store last saw the table is a row
    // of these ids, which were just read: before, it held one of them (as
    // the store last read it, untouched since) or did not exist; now it is
    // one of the rows read, or gone. Then memory, once it takes the rows
    // read, holds the table as it stood for that read. (An insert that
    // replaces a row of the same id removes the old row unannounced: that
    // row held the same id.)
    bool onlyTheseChanged(const QSet<QString>& ids, const db::NotedRows& rows,
                          const std::optional<db::TableState>& known, const QSet<std::int64_t>& rowids) const {
        if (!known || _seen->state != known || !rows.changes) return false;
        if (rows.state.serial != known->serial || rows.state.dataVersion != known->dataVersion ||
            rows.state.schemaVersion != known->schemaVersion)
            return false;
        QHash<std::int64_t, QString> heldBefore;
        if (_seen->rows && _seen->rowsSerial == known->serial) {
            for (const QString& id : ids) {
                if (_touched.contains(id)) continue;
                if (const db::SeenRow* row = _seen->rows->find(db::idDigest(id))) heldBefore.insert(row->rowid, id);
            }
        }
        using Kind = db::RowChange::Kind;
        QHash<std::int64_t, std::pair<Kind, Kind>> firstAndLast;
        for (const db::RowChange& change : *rows.changes) {
            auto at = firstAndLast.find(change.rowid);
            if (at == firstAndLast.end())
                firstAndLast.insert(change.rowid, {change.kind, change.kind});
            else
                at->second = change.kind;
        }
        for (auto it = firstAndLast.cbegin(); it != firstAndLast.cend(); ++it) {
            if (it->first != Kind::insert && !heldBefore.contains(it.key())) return false;
            if (it->second != Kind::remove && !rowids.contains(it.key())) return false;
        }
        return true;
    }

    // One unreadable row (rows also arrive from LAN peers) must not hide
    // the rest of the table. Each is logged once a run: a table reloads
    // often.
    void reportSkips(const QString& tableName, const Skipped& skipped) {
        for (const auto& [id, error] : skipped) {
            const QString line = "Skipped unreadable row " + id + " of " + tableName + " table: " + errorText(error);
            if (_reportedSkips.contains(line)) continue;
            _reportedSkips.insert(line);
            logger(line);
        }
    }

    void replaceWithRead(const QString& tableName, ReadTable read) {
        reportSkips(tableName, read.skipped);
        const qsizetype count = read.records.size();
        ++_tableReads;
        _modeledRows += read.made;
        _addedSinceRead.clear();
        isLoading = true;
        this->replaceAll(std::move(read.records));
        isLoading = false;
        memoryKept();
        _touched.clear();
        for (const QString& id : this->changedDuringLoad()) touch(id);
        setLoadError(QString());
        logger("Loaded " + QString::number(count) + " items from " + tableName + " table");
    }

    void setLoadError(const QString& text) {
        if (loadError() != text) loadError.set(text);
    }

    // SQLite's own reason, without the statement.
    static QString loadErrorText(const QString& tableName, const std::exception_ptr& error) {
        QString reason = errorText(error);
        try {
            std::rethrow_exception(error);
        } catch (const db::DatabaseError& e) {
            reason = e.message();
        } catch (...) {
        }
        return "Could not load the " + tableName + " from the clinic database: " + reason;
    }

    static bool isClosedConnection(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const db::DatabaseError& e) {
            return e.message() == QLatin1String("database_closed");
        } catch (...) {
            return false;
        }
    }

    static QString rowId(const Json& row) {
        auto it = row.find("id");
        if (it != row.end() && it->is_string()) return QString::fromStdString(it->template get<std::string>());
        return it != row.end() ? QString::fromStdString(it->dump()) : QStringLiteral("(without id)");
    }

    struct RowsToTake {
        QSet<QString> ids;
        Promise<void> done;
    };

    const Compact _compact;
    std::shared_ptr<SeenTable> _seen = std::make_shared<SeenTable>();
    // Records the store added since it last read the table.
    QSet<QString> _addedSinceRead;
    // The ids whose records may not be what the rows the store last read
    // tell, with the row memory follows where that is known.
    QHash<QString, std::optional<db::SeenRow>> _touched;
    // The map's count of edits after the store's own last change.
    quint64 _keptEdits = 0;
    int _tableReads = 0;
    qint64 _modeledRows = 0;
    std::shared_ptr<RowsToTake> _nextTake;
    bool _takeRunning = false;
    Pending<void> _loaded;
    // Cancelled with the store; the notice itself may outlive it or not.
    Subscription _lanSyncs;
    // The unreadable rows already logged.
    QSet<QString> _reportedSkips;
};

}  // namespace kalvo
