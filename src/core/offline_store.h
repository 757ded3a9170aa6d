// OfflineStore<R>: a Store kept in one SQLite table. It loads the whole
// table (newest created first), writes each saved, archived or restored
// record as a row with insert-or-replace and deletes rows. A load's result
// keeps what was saved after the load began. A load that finds the table
// where the store last saw it (nothing written since but the store's own
// writes, which memory already holds) reads nothing. All database work goes to the
// database worker; completions come back on the user-interface thread.
// A load makes its records on threads of its own, so `modeling` must read
// nothing but the row it is given.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <concepts>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/database/database_error.h"
#include "core/database/database_helper.h"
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
            return Store<R>::set(record);
        }
        return _keepAndWrite(record);
    }

    // Writes the record's row; fails with the error after logging it.
    Pending<void> saveToDatabase(const R& record) {
        R stamped = record;
        return _writeRow(stamped.id, stamped.toDatabaseJson(), false);
    }

    // Removes the record from memory and its row from the table; a failed
    // delete is logged and raised (the record stays out of memory).
    Pending<void> deleteItem(const QString& id) {
        if (!this->has(id)) return Pending<void>::resolved();
        if (db::closedForRestore()) return refusedDuringRestore();
        this->noteChanged(id);
        this->observableDict.remove(id);
        _addedSinceRead.remove(id);
        const QString tableName = table;
        return _deleteRow(id, true).catchError([tableName, id](std::exception_ptr error) {
            logger("Error deleting " + tableName + " item " + id + ": " + errorText(error), currentStackTrace());
            std::rethrow_exception(error);
        });
    }

    Pending<void> deleteFromDatabase(const QString& id) { return _deleteRow(id, false); }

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
                    this->noteChanged(id);
                    this->observableDict.set(reverted);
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
        void forget() { state.reset(); }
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
        Store<R>::set(stamped);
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
                noteWrite(seen, nullptr);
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
                noteWrite(seen, nullptr);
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
    struct ReadChunk {
        QList<R> records;
        // One for each record, in the same order.
        std::vector<LoadOrder> order;
        Skipped skipped;
    };
    struct ReadTable {
        RecordMap<R> records;
        Skipped skipped;
    };
    using ReadResult = std::shared_ptr<ReadTable>;
    using TableRead = db::TableRead<ReadResult>;
    using RowsToRecords = ParallelChunks<db::RowBatch, ReadChunk>;
    // Rows handed on at a time: enough to make a thread's start worth it.
    static constexpr size_t kRowsPerBatch = 512;
    // Rows read in one go on the database worker before the statements
    // queued meanwhile get their turn.
    static constexpr size_t kRowsPerSlice = 8 * kRowsPerBatch;

    // Makes the records of a batch of rows; runs on a pool thread, so the
    // rows are made, read and freed on one thread.
    static ReadChunk readChunk(const Modeling& modeling, const db::RowBatch& rows) {
        ReadChunk chunk;
        chunk.records.reserve(qsizetype(rows.size()));
        chunk.order.reserve(rows.size());
        const int created = rows.columns().indexOf("created_at");
        for (size_t i = 0; i < rows.size(); ++i) {
            const Json row = rows.row(i);
            try {
                chunk.records.push_back(modeling(row));
                chunk.order.push_back({created >= 0 ? rows.sortValue(i, created) : db::RowBatch::SortValue{},
                                       rows.rowid(i)});
            } catch (...) {
                chunk.skipped.emplace_back(rowId(row), std::current_exception());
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

    // One attempt: all rows, then one silent replacement. A handle whose
    // connection was closed under it is replaced by a fresh one first.
    // The worker reads the rows a slice at a time, letting other
    // statements in between, and hands them on in runs; the records are
    // made on other threads as the reading goes on (they are plain values
    // and `modeling` reads only its row); they are put in load order and
    // into a map on the worker, so this thread only takes it over.
    Pending<void> attemptLoad() {
        const QString tableName = table;
        auto query = [tableName, modeling = this->modeling, compact = _compact, seen = _seen] {
            return db::DatabaseHelper::database().then([tableName, modeling, compact,
                                                        seen](const db::Database& database) {
                auto start = [modeling] {
                    return std::make_unique<RowsToRecords>(
                        [modeling](db::RowBatch&& rows) { return readChunk(modeling, rows); });
                };
                auto fold = [](std::unique_ptr<RowsToRecords>& chunks, db::RowBatch&& rows) {
                    chunks->add(std::move(rows));
                };
                auto finish = [compact](std::unique_ptr<RowsToRecords>&& chunks) {
                    std::vector<ReadChunk> parts = chunks->finish();
                    auto read = std::make_shared<ReadTable>();
                    std::vector<QList<R>> blocks;
                    blocks.reserve(parts.size());
                    std::vector<LoadOrder> order;
                    for (ReadChunk& part : parts) {
                        blocks.push_back(std::move(part.records));
                        order.insert(order.end(), part.order.begin(), part.order.end());
                        part.order = {};
                        for (auto& skipped : part.skipped) read->skipped.push_back(std::move(skipped));
                    }
                    if (compact) compact(blocks);
                    arrangeInLoadOrder(blocks, std::move(order));
                    read->records = RecordMap<R>::fromBlocks(std::move(blocks));
                    return read;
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
            .then(this->lifetime(), [this, tableName](const TableRead& read) {
                if (!read.value) {
                    keepUnchanged(read.state);
                    // Read as the store last saw it: a failure since is over.
                    setLoadError(QString());
                    return;
                }
                replaceWithRead(tableName, std::move(**read.value));
                _seen->state = read.state;
            });
    }

    // Nothing was written past the store since it last read the table:
    // memory is what a read would give, but for the place of the records
    // the store added since, which a read puts where their rows sort.
    void keepUnchanged(const db::TableState& state) {
        if (_seen->state != state) return;  // a write in between; the next load reads
        if (_addedSinceRead.isEmpty()) return;
        this->observableDict.silently([&] { placeAllAsLoaded(_addedSinceRead); });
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
        db::DatabaseHelper::database()
            .then([tableName, ids](const db::Database& database) {
                // The table is the store's own fixed name; the ids go in bound.
                return database.query("SELECT * FROM " + tableName +
                                          " WHERE id IN (SELECT value FROM json_each(?)) ORDER BY rowid",
                                      {Json(ids.dump())});
            })
            .then(this->lifetime(), [this, take](const db::Rows& rows) { takeRows(take->ids, rows); })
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

    void takeRows(const QSet<QString>& ids, const db::Rows& rows) {
        QHash<QString, R> read;
        // The ids in the order of their rows.
        QList<QString> inRowOrder;
        for (const Json& row : rows) {
            try {
                R record = this->modeling(row);
                if (!read.contains(record.id)) inRowOrder.push_back(record.id);
                read.insert(record.id, std::move(record));
            } catch (...) {
                logger("Skipped unreadable row " + rowId(row) + " of " + table + " table: " +
                       errorText(std::current_exception()));
            }
        }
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
        this->observableDict.notifyViewOf(ids);
    }

    void replaceWithRead(const QString& tableName, ReadTable read) {
        // One unreadable row (rows also arrive from LAN peers) must not hide
        // the rest of the table.
        // Each is logged once a run: a table reloads often.
        for (const auto& [id, error] : read.skipped) {
            const QString line = "Skipped unreadable row " + id + " of " + tableName + " table: " + errorText(error);
            if (_reportedSkips.contains(line)) continue;
            _reportedSkips.insert(line);
            logger(line);
        }
        const qsizetype count = read.records.size();
        ++_tableReads;
        _addedSinceRead.clear();
        isLoading = true;
        this->replaceAll(std::move(read.records));
        isLoading = false;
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
    int _tableReads = 0;
    std::shared_ptr<RowsToTake> _nextTake;
    bool _takeRunning = false;
    Pending<void> _loaded;
    // Cancelled with the store; the notice itself may outlive it or not.
    Subscription _lanSyncs;
    // The unreadable rows already logged.
    QSet<QString> _reportedSkips;
};

}  // namespace kalvo
