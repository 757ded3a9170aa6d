// The database worker and the row API: order of statements, transactions
// and batches run whole, values and their types, fixed column lists,
// replies on the user-interface thread and the drain at shut-down.
#include <QScopeGuard>
#include <QSemaphore>
#include <algorithm>
#include <atomic>
#include <QTemporaryDir>
#include <QThread>

#include "core/database/database_helper.h"
#include "database/raw_sqlite.h"
#include "support/numbered_id.h"
#include "support/temporary_home.h"
#include "support/test_folders.h"
#include "support/test_lan_mode.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;
using namespace kalvo::db;

namespace {

// Only id and title vary, so a caller can tell rows apart by either. Callers add or overwrite keys
// afterwards: the folding tests set created_at to choose the sort order, and the name checks put
// in a column that does not exist.
Row patientRow(const std::string& id, const std::string& title) {
    return {{"id", id}, {"title", title}, {"birth", 1990}, {"gender", 0}, {"created_at", 1}, {"updated_at", 1}};
}

}  // namespace

// Qt Test calls init before and cleanup after each test function, and once per data row, so every
// case starts on a database in a folder of its own. DatabaseHelper is reached through static
// calls, so whatever a case leaves open or closed there would carry over into the next one.
class TestDatabaseWorker : public QObject {
    Q_OBJECT
private:
    // Must outlive the worker, because the database files lie inside it. cleanup therefore resets
    // it last, after the shut-down.
    std::unique_ptr<QTemporaryDir> _dir;
    // Handle to the open database. A case that shuts the database down or closes it for a restore
    // assigns a new handle from DatabaseHelper::database() before it writes again.
    Database _db;

    // The query goes through the same queue as everything else, so it sees the writes queued
    // before it even if nobody waited for them. A failed read gives "<failed>" instead of an empty
    // list, so a missing table cannot pass for an empty one where a caller expects no rows.
    QStringList titles() {
        auto rows = _db.query("SELECT title FROM patients ORDER BY rowid");
        if (!test::waitSettled(rows) || rows.hasError()) return {"<failed>"};
        QStringList out;
        for (const auto& r : rows.value()) out << QString::fromStdString(r.at("title").get<std::string>());
        return out;
    }

private slots:
    void init() {
        test::openDatabaseInNewFolder(_dir, _db);
    }
    void cleanup() {
        // Goes first: the worker has to finish with its files before the folder settings change
        // and the folder is deleted.
        DatabaseHelper::shutdown();
        test::setLanMode({});
        test::setAppSupportDir(QString());
        _dir.reset();
    }

    void statementsRunInTheOrderQueued() {
        std::vector<int> completed;
        std::vector<Pending<void>> all;
        // Round i records 2i for its write and 2i+1 for its read, so round 3 adds 6 and then 7.
        // Sixty rounds must give 120 numbers, already ascending; a reply that overtook another
        // would break the sort, and a lost one the count.
        for (int i = 0; i < 60; ++i) {
            // Writes and reads interleaved, none waited for before the next.
            auto write = _db.insertOrReplace("patients", patientRow(test::numbered("p", i), std::to_string(i)));
            all.push_back(write.then([&completed, i] { completed.push_back(2 * i); }));
            auto read = _db.query("SELECT count(*) AS n FROM patients");
            all.push_back(read.then([&completed, i](const Rows& rows) {
                // A failed QCOMPARE returns from this callback only, not from the test. The push
                // below it is then skipped, so the size check at the end fails as well.
                QCOMPARE(rows.at(0).at("n").get<int>(), i + 1);  // sees exactly the writes before it
                completed.push_back(2 * i + 1);
            }));
        }
        auto done = whenAll(all);
        QVERIFY(test::waitSettled(done, 20000));
        QCOMPARE(test::settledError(done), QString());
        QCOMPARE(completed.size(), size_t(120));
        QVERIFY(std::is_sorted(completed.begin(), completed.end()));
    }

    void statementQueuedDuringATransactionRunsAfterIt() {
        // The two semaphores pin the transaction open. bodyStarted tells this thread that the
        // first row is in, and mayFinish keeps the second one back until the query has been
        // queued. Without them the transaction could commit before the query existed, and the
        // order would show nothing.
        QSemaphore bodyStarted;
        QSemaphore mayFinish;
        std::vector<QString> order;
        auto transaction = _db.transaction([&](DbTransaction& t) {
            t.insertOrReplace("patients", patientRow("t1", "inside-1"));
            bodyStarted.release();
            mayFinish.acquire();
            t.insertOrReplace("patients", patientRow("t2", "inside-2"));
            return 2;
        });
        bodyStarted.acquire();  // the worker is inside the transaction now
        // Queued with one of the two rows inserted. A query that slipped into the transaction
        // would find a single row, and one that ran before it none; the two rows expected below
        // are possible only after the commit.
        auto outside = _db.query("SELECT title FROM patients ORDER BY rowid");
        // The query's callback is attached before the transaction's, the reverse of the order
        // expected, and both are attached while the transaction is still held. The recorded order
        // therefore comes from when each one settles, not from when it was subscribed to.
        auto outsideDone = outside.then([&](const Rows&) { order.push_back("query"); });
        auto transactionDone = transaction.then([&](const int&) { order.push_back("transaction"); });
        mayFinish.release();
        QVERIFY(test::waitSettled(outsideDone));
        // Read without a wait of its own: the query runs after the transaction, so once its reply
        // has arrived the transaction has settled too.
        QCOMPARE(transaction.value(), 2);
        QCOMPARE(order, (std::vector<QString>{"transaction", "query"}));
        QCOMPARE(outside.value().size(), size_t(2));  // it saw the committed transaction whole
    }

    void failingTransactionRollsBackWhole() {
        auto failed = _db.transaction([](DbTransaction& t) {
            t.insertOrReplace("patients", patientRow("x1", "lost"));
            // Has to be insert. insertOrReplace would overwrite x1 and let the transaction commit,
            // and there would be no failure to roll back. The empty title list afterwards shows
            // that the first insert, which had succeeded, was undone.
            t.insert("patients", patientRow("x1", "duplicate"));  // the key exists: fails
        });
        QVERIFY(test::waitSettled(failed));
        QVERIFY(test::settledError(failed).contains("UNIQUE constraint failed"));
        QCOMPARE(titles(), QStringList());
        // The connection is usable again afterwards.
        QVERIFY(test::waitSettled(_db.insertOrReplace("patients", patientRow("x2", "after"))));
        QCOMPARE(titles(), QStringList{"after"});
    }

    void batchCommitsAtOnceOrNotAtAll() {
        DbBatch good;
        for (int i = 0; i < 3; ++i) good.insertOrReplace("patients", patientRow(test::numbered("b", i), "b"));
        // The update works on a row inserted earlier in the same batch, so it also shows that a
        // batch runs in the order it was filled. Of b0, b1 and b2 only the middle one is renamed,
        // which gives "b", "renamed", "b" in rowid order.
        good.update("patients", {{"title", "renamed"}}, "id = ?", {"b1"});
        auto committed = _db.commit(good);
        QVERIFY(test::waitSettled(committed));
        QCOMPARE(test::settledError(committed), QString());
        QCOMPARE(titles(), QStringList({"b", "renamed", "b"}));

        DbBatch bad;
        // A valid delete comes before the statement that fails. If the batch were applied
        // statement by statement, b0 would be gone and two titles left; all three must still be
        // there.
        bad.deleteById("patients", "b0");
        bad.execute("INSERT INTO nowhere VALUES (1)");
        auto failed = _db.commit(bad);
        QVERIFY(test::waitSettled(failed));
        QVERIFY(test::settledError(failed).contains("no such table: nowhere"));
        QCOMPARE(titles(), QStringList({"b", "renamed", "b"}));
    }

    void valuesKeepTheirKinds() {
        // The title holds both kinds of quote and a piece of text that would end a string literal
        // and drop the table if it were pasted into the statement. It has to come back unchanged,
        // as plain text.
        Row row = patientRow("v1", "O'Brien \"quoted\" '); DROP TABLE patients; --");
        row["phone"] = nullptr;
        row["smoker"] = true;
        row["pregnant"] = false;
        // A column holds no arrays, so this one is stored as its JSON text and reads back as the
        // string ["a","b"]. In the same way true and false read back as the integers 1 and 0.
        row["tags"] = Row::array({"a", "b"});
        auto wrote = _db.insertOrReplace("patients", row);
        auto wroteAppointment = _db.insertOrReplace(
            "appointments", {{"id", "a1"}, {"patient_id", "v1"}, {"operators_ids", "[]"}, {"date", 1700000000000},
                             {"time", "10:00"}, {"price", 20.0}, {"paid", 7}, {"created_at", 1}, {"updated_at", 2}});
        // Waiting for the second write is enough for both, since statements complete in the order
        // they were queued.
        QVERIFY(test::waitSettled(wroteAppointment));
        QCOMPARE(test::settledError(wrote), QString());
        QCOMPARE(test::settledError(wroteAppointment), QString());

        auto rows = _db.query("SELECT title, phone, smoker, pregnant, tags, birth FROM patients WHERE id = ?", {"v1"});
        QVERIFY(test::waitSettled(rows));
        // Comparing the dump checks the values, their kinds and the key order in one step: a
        // number turned into text would gain quotes, and the keys must follow the order of the
        // SELECT list.
        QCOMPARE(QString::fromStdString(rows.value().at(0).dump()),
                 QString::fromStdString("{\"title\":\"O'Brien \\\"quoted\\\" '); DROP TABLE patients; --\","
                                        "\"phone\":null,\"smoker\":1,\"pregnant\":0,"
                                        "\"tags\":\"[\\\"a\\\",\\\"b\\\"]\",\"birth\":1990}"));
        auto appointment = _db.selectAll("appointments", "date DESC");
        QVERIFY(test::waitSettled(appointment));
        const Row& a = appointment.value().at(0);
        QVERIFY(a.at("price").is_number_float());
        QCOMPARE(a.at("price").dump(), std::string("20.0"));
        QCOMPARE(a.at("paid").dump(), std::string("7.0"));  // REAL column keeps the real kind
        QVERIFY(a.at("date").is_number_integer());
        // The insert named no notes, yet selectAll still delivers the column, as null, so a.at()
        // finds the key.
        QVERIFY(a.at("notes").is_null());
        QCOMPARE(a.begin().key(), std::string("id"));  // columns in table order
    }

    void rowHelpersAcceptOnlyFixedNames() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        Row row = patientRow("n1", "n");
        // For the unknown table this overwrites the valid title, leaving the table name as the
        // only thing wrong. In the other cases it adds one bad column to an otherwise valid row.
        row[column.toStdString()] = "x";
        auto inserted = _db.insertOrReplace(table, row);
        QVERIFY(test::waitSettled(inserted));
        QCOMPARE(test::settledError(inserted), expected);
        // Checks two things at once: no row was written, and patients still exists, since a
        // dropped table would give "<failed>" here.
        QCOMPARE(titles(), QStringList());
    }
    void rowHelpersAcceptOnlyFixedNames_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown column") << "patients" << "nickname"
                                        << "DatabaseException(no such column: patients.nickname)";
        // Pasted into an INSERT, this text would close the column list and add a second statement.
        // The expected message repeats it whole, as the name of one column that does not exist.
        QTest::newRow("column text as SQL") << "patients" << "title) VALUES ('x'); DROP TABLE patients; --"
                                            << "DatabaseException(no such column: patients.title) VALUES ('x'); "
                                               "DROP TABLE patients; --)";
        QTest::newRow("unknown table") << "patients; DROP TABLE users" << "title"
                                       << "DatabaseException(no such table: patients; DROP TABLE users)";
    }

    void deleteAndUpdateCountRows() {
        // Nothing is waited for until the last call, so the counts depend on queue order. The
        // update archives d1 and d2 and gives 2, deleting d1 gives 1, the unknown id gives 0
        // without an error, and deleteWhere finds only d2 still archived and gives 1. d3 remains.
        for (const char* id : {"d1", "d2", "d3"}) _db.insertOrReplace("patients", patientRow(id, id));
        auto updated = _db.update("patients", {{"archived", 1}}, "id IN (?, ?)", {"d1", "d2"});
        auto deleted = _db.deleteById("patients", "d1");
        auto missing = _db.deleteById("patients", "nobody");
        auto rest = _db.deleteWhere("patients", "archived = ?", {1});
        QVERIFY(test::waitSettled(rest));
        QCOMPARE(updated.value(), std::int64_t(2));
        QCOMPARE(deleted.value(), std::int64_t(1));
        QCOMPARE(missing.value(), std::int64_t(0));
        QCOMPARE(rest.value(), std::int64_t(1));
        QCOMPARE(titles(), QStringList{"d3"});
    }

    void wrongArgumentCountFails() {
        // One placeholder and no argument. SQLite treats an unbound placeholder as NULL, which
        // would match no row and look like an empty result, so the mismatch has to surface as an
        // error.
        auto rows = _db.query("SELECT * FROM patients WHERE id = ?", {});
        QVERIFY(test::waitSettled(rows));
        QVERIFY(test::settledError(rows).contains("expected 1 arguments, got 0"));
    }

    void repliesArriveOnTheUserInterfaceThread() {
        QThread* replyThread = nullptr;
        QThread* workThread = nullptr;
        auto done = _db.transaction([&](DbTransaction&) { workThread = QThread::currentThread(); })
                        .then([&] { replyThread = QThread::currentThread(); });
        QVERIFY(test::waitSettled(done));
        QCOMPARE(replyThread, QThread::currentThread());
        QVERIFY(workThread != QThread::currentThread());
    }

    void foldBatchesHandsEveryRowInOrderOnTheWorker() {
        // Inserted as p1, p3, p2, so the expected p3, p2, p1 matches neither the insertion order
        // nor its reverse and can only come from sorting by created_at. Three rows in batches of
        // two give sizes 2 and 1, which covers a last batch that is not full.
        for (const auto& [id, created] : {std::pair{"p1", 1}, {"p3", 3}, {"p2", 2}}) {
            Row row = patientRow(id, id);
            row["created_at"] = created;
            _db.insertOrReplace("patients", row);
        }
        struct Seen {
            QStringList ids;
            QList<int> batchSizes;
            // Starts true and is combined with AND in fold and finish, so a single call on the
            // user-interface thread turns it false for good.
            bool onWorker = true;
        };
        // Taken here and captured by value, because inside the callbacks currentThread() names
        // whichever thread is running them.
        QThread* ui = QThread::currentThread();
        auto start = [] { return Seen{}; };
        auto fold = [ui](Seen& seen, RowBatch&& batch) {
            seen.batchSizes << int(batch.size());
            for (size_t i = 0; i < batch.size(); ++i)
                seen.ids << QString::fromStdString(batch.row(i).at("id").get<std::string>());
            seen.onWorker = seen.onWorker && QThread::currentThread() != ui;
        };
        auto finish = [ui](Seen&& seen) {
            seen.onWorker = seen.onWorker && QThread::currentThread() != ui;
            return seen;
        };
        auto folded = _db.foldBatches("patients", "created_at DESC", 2, start, fold, finish);
        QVERIFY(test::waitSettled(folded));
        QCOMPARE(test::settledError(folded), QString());
        QCOMPARE(folded.value().ids, (QStringList{"p3", "p2", "p1"}));
        QCOMPARE(folded.value().batchSizes, (QList<int>{2, 1}));
        QVERIFY(folded.value().onWorker);

        // An empty table gives the starting value; an unknown one fails.
        auto startAt = [] { return 10; };
        auto count = [](int& n, RowBatch&& batch) { n += int(batch.size()); };
        auto same = [](int&& n) { return n; };
        auto empty = _db.foldBatches("doctors", QString(), 2, startAt, count, same);
        auto unknown = _db.foldBatches("no_such_table", QString(), 2, startAt, count, same);
        QVERIFY(test::waitSettled(empty) && test::waitSettled(unknown));
        QCOMPARE(empty.value(), 10);
        QVERIFY(test::settledError(unknown).contains("no such table"));
    }

    // A table read in slices: the rows in rowid order with their rowids,
    // a statement queued during the read runs between two slices, and a
    // write there makes the read start again, so the result is one
    // moment's table; a table standing where the caller saw it is not read.
    void aSlicedReadLetsStatementsInAndGivesOneMomentsTable_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("readAgain");
        const QStringList all{"p1", "p2", "p3", "p4", "p5"};
        QTest::newRow("a read") << "SELECT count(*) FROM patients" << all << false;
        // p6 gets the highest rowid, so a read that merely carried on would reach it too and give
        // the same ids. Here it is the count of starts that shows the restart.
        QTest::newRow("an insert") << "INSERT INTO patients (id, title, birth, gender, created_at, updated_at) "
                                      "VALUES ('p6', 'p6', 1990, 0, 1, 1)"
                                   << (all + QStringList{"p6"}) << true;
        // p1 has already been folded in the first batch when it is deleted. A read that carried on
        // would still list it beside the later rows, a mix of two moments; only starting again
        // gives p2 to p5.
        QTest::newRow("a delete") << "DELETE FROM patients WHERE id = 'p1'" << all.mid(1) << true;
    }
    void aSlicedReadLetsStatementsInAndGivesOneMomentsTable() {
        QFETCH(QString, between);
        QFETCH(QStringList, ids);
        QFETCH(bool, readAgain);
        for (const char* id : {"p1", "p2", "p3", "p4", "p5"}) _db.insertOrReplace("patients", patientRow(id, id));
        struct Seen {
            QStringList ids;
            QList<std::int64_t> rowids;
        };
        // The first batch holds the worker until the statement is queued.
        auto queued = std::make_shared<QSemaphore>();
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<std::atomic<bool>>(false);
        auto starts = std::make_shared<std::atomic<int>>(0);
        auto start = [starts] {
            // Counts how often the read begins. Each start hands out an empty Seen, so the rows
            // collected before a restart are dropped and not listed twice.
            ++*starts;
            return Seen{};
        };
        auto fold = [queued, reached, held](Seen& seen, RowBatch&& batch) {
            // exchange returns the old value, so only the very first batch waits. After a restart
            // the first batch comes round again, and as queued is released only once, waiting a
            // second time would block the worker for good.
            if (!held->exchange(true)) {
                reached->release();
                queued->acquire();
            }
            for (size_t i = 0; i < batch.size(); ++i) {
                seen.ids << QString::fromStdString(batch.row(i).at("id").get<std::string>());
                seen.rowids << batch.rowid(i);
            }
        };
        auto finish = [](Seen&& seen) { return seen; };
        QStringList done;
        // nullopt means the caller has no earlier state to compare with, so the table is read in
        // any case.
        auto read = _db.foldSlicesUnlessAt(std::nullopt, "patients", 2, 1, start, fold, finish);
        read.subscribe([&done](const TableRead<Seen>&) { done << "read"; }, [](std::exception_ptr) {});
        // Blocks until the worker is inside the first batch. Only then is the statement queued, so
        // it falls in the middle of the read and not before it.
        reached->acquire();
        auto statement = _db.query(between);
        statement.subscribe([&done](const Rows&) { done << "statement"; }, [](std::exception_ptr) {});
        queued->release();
        QVERIFY(test::waitSettled(read));
        QCOMPARE(test::settledError(read), QString());
        // Lets callbacks still queued on this thread run, so that both entries are in done before
        // it is compared.
        QVERIFY(test::runQueued());
        QCOMPARE(done, (QStringList{"statement", "read"}));
        QCOMPARE(read.value().value->ids, ids);
        QCOMPARE(*starts, readAgain ? 2 : 1);
        QList<std::int64_t> sorted = read.value().value->rowids;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(read.value().value->rowids, sorted);

        // Standing where the read left it: nothing is read.
        auto unchanged = _db.foldSlicesUnlessAt(read.value().state, "patients", 2, 1, start, fold, finish);
        QVERIFY(test::waitSettled(unchanged));
        QVERIFY(!unchanged.value().value);
        QCOMPARE(unchanged.value().state, read.value().state);
    }

    // While a restore holds the database closed, no statement reaches the
    // files: every kind of write fails at once, whichever handle it was
    // asked of, and every kind of read waits, then runs on the database
    // opened afterwards.
    void aRestoreRefusesWritesAtOnceAndHoldsReads() {
        _db.insertOrReplace("patients", patientRow("p1", "Ann"));
        QVERIFY(test::waitSettled(DatabaseHelper::closeForRestore()));
        // A failing check returns from the test at once. The guard then reopens the database, so
        // that cleanup and the next case do not find it closed for a restore.
        auto reopen = qScopeGuard([] { DatabaseHelper::openAfterRestore(); });
        // A handle can still be had while the database is closed, and it settles at once. The
        // writes below go through both this one and the older _db, since the refusal must not
        // depend on when a handle was obtained.
        auto gated = DatabaseHelper::database();
        QVERIFY(gated.isSettled() && !gated.hasError());
        // discardValue brings the calls that return a count or other value to the one type
        // Pending<void>, so a single loop can check them all. The name is printed when a check
        // fails.
        const std::vector<std::pair<const char*, std::function<Pending<void>(const Database&)>>> writes{
            {"insert", [](const Database& d) { return d.insert("patients", patientRow("p2", "Bob")).discardValue(); }},
            {"insertOrReplace", [](const Database& d) { return d.insertOrReplace("patients", patientRow("p2", "Bob")); }},
            {"noted", [](const Database& d) { return d.insertOrReplaceNoted("patients", patientRow("p2", "Bob")).discardValue(); }},
            {"update", [](const Database& d) { return d.update("patients", {{"title", "X"}}, "id = ?", {"p1"}).discardValue(); }},
            {"delete", [](const Database& d) { return d.deleteById("patients", "p1").discardValue(); }},
            {"deleteWhere", [](const Database& d) { return d.deleteWhere("patients", "id = ?", {"p1"}).discardValue(); }},
            {"execute", [](const Database& d) { return d.execute("DELETE FROM patients").discardValue(); }},
            {"transaction", [](const Database& d) {
                 return d.transaction([](DbTransaction& t) { t.insert("patients", patientRow("p2", "Bob")); });
             }},
        };
        for (const Database& handle : {_db, gated.value()}) {
            for (const auto& [name, write] : writes) {
                const Pending<void> refused = write(handle);
                // Without waiting for the restore: only what is queued runs.
                QVERIFY(test::runQueued());
                QVERIFY2(refused.isSettled() && refused.hasError(), name);
                QCOMPARE(test::settledError(refused), QString("DatabaseException(" + DatabaseClosedForRestore::kMessage + ")"));
            }
        }
        // Three kinds of read, spread over both handles. They must still be unsettled after the
        // queued work has run, which separates waiting from both failing and answering early.
        auto rows = _db.query("SELECT title FROM patients ORDER BY rowid");
        auto all = gated.value().selectAll("patients");
        auto state = _db.tableState("patients");
        QVERIFY(test::runQueued());
        QVERIFY(!rows.isSettled() && !all.isSettled() && !state.isSettled());

        // The restore swapped in a database with one other patient.
        {
            test::RawSqlite raw(DatabaseHelper::getDbFilePath());
            QCOMPARE(raw.exec("DELETE FROM patients; INSERT INTO patients (id, title, birth, gender, created_at, "
                              "updated_at) VALUES ('r1', 'Restored', 1990, 0, 1, 1)"),
                     QString());
        }
        // Dismissed just before the explicit call, so the database is opened once and not again
        // when the test returns.
        reopen.dismiss();
        DatabaseHelper::openAfterRestore();
        QVERIFY(test::waitSettled(rows) && test::waitSettled(all) && test::waitSettled(state));
        QCOMPARE(test::settledError(rows), QString());
        // One row, the restored one. A read that had run before the swap would have found Ann, and
        // a refused write carried out later would have changed the count.
        QCOMPARE(rows.value().size(), size_t(1));
        QCOMPARE(rows.value()[0].at("title"), Row("Restored"));
        QCOMPARE(all.value().size(), size_t(1));
        // Written again once it is open.
        QVERIFY(test::waitSettled(DatabaseHelper::database()));
        _db = DatabaseHelper::database().value();
        _db.insertOrReplace("patients", patientRow("p2", "Bob"));
        QCOMPARE(titles(), (QStringList{"Restored", "Bob"}));
    }

    // Batched rows read exactly as whole queries do: every kind of value,
    // empty texts and blobs, nulls and a repeated column name.
    void batchedRowsMatchQueriedRows() {
        // The name d stands for two columns. A row keeps one entry per name and the later value
        // wins, so nine columns give eight keys and d reads 2.
        const QString sql = QStringLiteral(
            "SELECT 7 AS i, 2.5 AS r, 'text' AS t, '' AS e, x'00ff' AS b, x'' AS eb, NULL AS n, 1 AS d, 2 AS d");
        auto queried = _db.query(sql);
        QVERIFY(test::waitSettled(queried));
        QCOMPARE(test::settledError(queried), QString());
        QCOMPARE(queried.value().size(), size_t(1));
        const Row& row = queried.value().front();
        auto dumped = [&row](const char* key) { return QString::fromStdString(row.at(key).dump()); };
        QCOMPARE(dumped("i"), "7");
        QVERIFY(row.at("i").is_number_integer());
        QCOMPARE(dumped("r"), "2.5");
        QCOMPARE(dumped("t"), "\"text\"");
        QCOMPARE(dumped("e"), "\"\"");
        QVERIFY(row.at("b").is_binary());
        const std::vector<std::uint8_t> bytes{0x00, 0xff};
        // The cast reduces the JSON library's binary type to its plain byte vector, so only the
        // bytes are compared and not the subtype it can also carry.
        QVERIFY(static_cast<const std::vector<std::uint8_t>&>(row.at("b").get_binary()) == bytes);
        QVERIFY(row.at("eb").is_binary() && row.at("eb").get_binary().empty());
        QVERIFY(row.at("n").is_null());
        QCOMPARE(dumped("d"), "2");
        QCOMPARE(row.size(), size_t(8));

        // More rows than one batch holds: every row, in order, equal to the
        // whole query's.
        for (int i = 0; i < 7; ++i) {
            Row patient = patientRow(test::numbered("b", i), test::numbered("Name ", i));
            patient["created_at"] = i;
            _db.insertOrReplace("patients", patient);
        }
        auto whole = _db.selectAll("patients", "created_at DESC");
        auto batched = _db.foldBatches(
            "patients", "created_at DESC", 3, [] { return Rows{}; },
            [](Rows& rows, RowBatch&& batch) {
                for (size_t i = 0; i < batch.size(); ++i) rows.push_back(batch.row(i));
            },
            [](Rows&& rows) { return rows; });
        QVERIFY(test::waitSettled(whole) && test::waitSettled(batched));
        QCOMPARE(batched.value().size(), size_t(7));
        QVERIFY(batched.value() == whole.value());
    }

    // A folded query hands on its rows with their values bound; each row's
    // JSON text written from the batch is the row's own dump, for every
    // kind of value and every text that needs escaping.
    void foldedQueryRowsWriteTheirJson() {
        // The values are picked for their edges: big is one past the range where a double holds
        // every integer, sum needs all its digits, broken contains a byte that is not valid UTF-8,
        // and the last column's name itself needs escaping. The two-row subquery at the end makes
        // two batches of one row.
        const QString sql = QStringLiteral(
            "SELECT ? AS bound, 7 AS i, -9007199254740993 AS big, 2.5 AS r, 0.1 + 0.2 AS sum, 1e300 * 10 AS inf, "
            "'a\"b\\c/' AS quoted, char(8, 9, 10, 12, 13, 1, 31, 127) AS controls, '' AS e, "
            "char(10) || 'one' || char(34, 34) || 'two' || char(92) AS mixed, "
            "'مريم 😀' AS arabic, CAST(x'41ff42' AS TEXT) AS broken, x'00ff' AS b, "
            "NULL AS n, 'x\"y' AS \"key \"\"q\"\"\" FROM (SELECT 1 UNION ALL SELECT 2)");
        auto folded = _db.foldQuery(
            sql, {"given"}, 1, [] { return std::vector<std::pair<std::string, Row>>{}; },
            [](auto& rows, RowBatch&& batch) {
                for (size_t i = 0; i < batch.size(); ++i) {
                    // Made anew for each row, since appendJson adds to the text it is given.
                    std::string json;
                    batch.appendJson(i, json);
                    rows.emplace_back(json, batch.row(i));
                }
            },
            [](auto&& rows) { return rows; });
        QVERIFY(test::waitSettled(folded));
        QCOMPARE(test::settledError(folded), QString());
        QCOMPARE(folded.value().size(), size_t(2));
        for (const auto& [json, row] : folded.value()) {
            QCOMPARE(row.at("bound"), Value("given"));
            // Written without indentation and with non-ASCII text left as it is. The replace
            // handler matters for broken: by default dump throws on invalid UTF-8, while here the
            // bad byte becomes the replacement character, and appendJson has to do the same.
            QCOMPARE(QString::fromStdString(json),
                     QString::fromStdString(row.dump(-1, ' ', false, Value::error_handler_t::replace)));
        }
        // Spelled out by hand, so that the escapes do not rest on the comparison with dump alone.
        // Codes 8, 9, 10, 12 and 13 have short forms, while 1 and 31 need the four-digit one.
        QVERIFY(QString::fromStdString(folded.value()[0].first).contains("\"controls\":\"\\b\\t\\n\\f\\r\\u0001\\u001f"));
        QVERIFY(QString::fromStdString(folded.value()[0].first).contains("\"mixed\":\"\\none\\\"\\\"two\\\\\""));
    }

    void shutdownRunsEverythingQueued() {
        // None of the twenty writes is waited for, so some may still be queued when shutdown is
        // called. The count is then read from the file through a separate connection, which shows
        // that they were on disk by the time shutdown returned.
        for (int i = 0; i < 20; ++i) _db.insertOrReplace("patients", patientRow(test::numbered("s", i), "s"));
        DatabaseHelper::shutdown();
        test::RawSqlite raw(_dir->filePath("database/kalvo_clinic.db"));
        QCOMPARE(raw.rows("SELECT count(*) FROM patients"), QStringList{"20"});
        // A later call starts a new worker and opens again.
        auto again = DatabaseHelper::database();
        QVERIFY(test::waitSettled(again));
        QCOMPARE(test::settledError(again), QString());
        _db = again.value();
        QCOMPARE(titles().size(), 20);
    }
};

KALVO_CORE_TEST_MAIN(TestDatabaseWorker)
#include "test_database_worker.moc"
