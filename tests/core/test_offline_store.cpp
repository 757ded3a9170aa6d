// The table-backed store over the real SQLite file: rows written and read
// back across two store lifetimes, the single notification of a load, the
// exact log lines, a failed write reported to the caller, deletes, a row
// that cannot be read, two failed load attempts, the reload delay and
// archiving, which writes the row and undoes itself when that fails. A load
// reads the table only when something but the store itself wrote it, and
// then makes and names only the records that differ; rows written past the
// store are taken in by id where a load would put them.
#include <QElapsedTimer>
#include <QSet>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/offline_store.h"
#include "database/raw_sqlite.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

using Json = nlohmann::ordered_json;

// A small record kept in the "doctors" table.
struct Memo {
    // The order of these fields matters, because memo() fills them by position: id, archived,
    // title, email, createdAt, updatedAt. A field added in the middle would shift the values given
    // there.
    QString id;
    std::optional<bool> archived;
    QString title;
    QString email;
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;

    bool locked() const { return false; }
    // Leaves out unset times, an unset flag and empty texts. toDatabaseJson below differs: it
    // writes every column and changes the record on the way.
    Json toJson() const {
        Json out = {{"id", id.toStdString()}};
        if (createdAt) out["created_at"] = *createdAt;
        if (updatedAt) out["updated_at"] = *updatedAt;
        if (archived) out["archived"] = *archived;
        if (!title.isEmpty()) out["title"] = title.toStdString();
        if (!email.isEmpty()) out["email"] = email.toStdString();
        return out;
    }
    // Not const on purpose: building the row also stamps the record it is called on. A missing
    // createdAt becomes the current time, while one already set is kept, and updatedAt is
    // overwritten at every call. A record given createdAt = 7 keeps 7 and sorts by it, which
    // several tests below rely on.
    Json toDatabaseJson() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!createdAt) createdAt = now;
        updatedAt = now;
        // An unset archived flag is written as false, so a record saved without one would come
        // back with one and no longer compare equal. memo() sets the flag from the start for that
        // reason.
        Json row = {{"id", id.toStdString()},        {"title", title.toStdString()},
                    {"email", email.toStdString()},  {"archived", archived.value_or(false)},
                    {"created_at", *createdAt},      {"updated_at", *updatedAt}};
        return row;
    }
    // Turns a row into a record. A missing id throws from at(); a null or absent title, email or
    // time leaves the field as it was made. The flag is taken from a number, as SQLite gives it
    // back (0 or 1), so a JSON boolean here would leave it unset.
    static Memo fromJson(const Json& map) {
        Memo m;
        m.id = QString::fromStdString(map.at("id").get<std::string>());
        if (map.contains("title") && !map["title"].is_null()) m.title = QString::fromStdString(map["title"].get<std::string>());
        if (map.contains("email") && !map["email"].is_null()) m.email = QString::fromStdString(map["email"].get<std::string>());
        if (map.contains("archived") && map["archived"].is_number()) m.archived = map["archived"].get<int>() != 0;
        if (map.contains("created_at") && !map["created_at"].is_null()) {
            // This throw is what makes a row unreadable in the tests, which store text such as 'x'
            // in created_at to reach it. The message is part of the log lines they compare, so the
            // two must change together. A non-numeric updated_at is passed over without an error.
            if (!map["created_at"].is_number()) throw std::invalid_argument("created_at must be a number");
            m.createdAt = map["created_at"].get<qint64>();
        }
        if (map.contains("updated_at") && map["updated_at"].is_number()) m.updatedAt = map["updated_at"].get<qint64>();
        return m;
    }
    // Compares every field, time stamps included, so tests that compare a store's memory with a
    // fresh read also prove that the stamps in memory are those of the row.
    bool operator==(const Memo&) const = default;
};

using MemoStore = OfflineStore<Memo>;

// Rows always hold the flag, so a record read back has it too.
Memo memo(const QString& id, const QString& title) { return Memo{id, false, title, id + "@clinic.test", {}, {}}; }

// Records every notification of a store's dictionary.
struct Heard {
    // The callback keeps the address of this object, so a Heard must stay where it was made. Tests
    // run the queue before making one, so that notices of earlier writes are not counted, and
    // again before they look at the list.
    explicit Heard(ObservableDict<Memo>& dict) {
        dict.observe(ObserverKey::named(this, "heard"), [this](const DictEvents& e) { notifications.push_back(e); });
    }
    std::vector<DictEvents> notifications;
};

// Holds every record made until it is opened, so a load stops half way
// with the worker in the middle of the table. Opens itself when dropped.
struct Gate {
    // Guards open. reached is atomic instead, because the test thread polls it without taking the
    // lock.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> reached{false};
    // Tells the test that a record is being made before it blocks. The wait has a predicate, so a
    // spurious wake-up does not let a record through, and once the gate is open every later record
    // passes without waiting.
    void pass() {
        reached = true;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    // The flag changes under the lock, so a thread between its check and its wait cannot miss the
    // wake-up. All waiters are woken, since records can be made on several threads. Calling it
    // twice does no harm, which happens when a test opens the gate and its GateOpener does so
    // again.
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};
// A failed QVERIFY returns from the test at once, past the explicit release. Without this
// destructor a thread held in pass() would then wait for ever.
struct GateOpener {
    std::shared_ptr<Gate> gate;
    ~GateOpener() { gate->release(); }
};

}  // namespace

// Qt Test runs init before and cleanup after each test slot, and calls a slot once for each row of
// the slot named like it with _data added. No database state passes from one test to the next,
// since each has its own home directory.
class TestOfflineStore : public QObject {
    Q_OBJECT
private slots:
    // The stores hold the archived state by reference and read false from it, so present() lists
    // the records that are not archived.
    void init() {
        _home = std::make_unique<test::TemporaryHome>();
        _archived = std::make_unique<ObservableState<bool>>(false);
    }
    // What a test left in the queue runs while the home directory still exists; taken away first,
    // a late callback could find its database file gone.
    void cleanup() {
        QVERIFY(test::runQueued());
        _home.reset();
    }

    void savedRowsComeBackInAnotherLifetime() {
        Memo first = memo("m1", "Dr. Ada");
        Memo second = memo("m2", "Dr. Bo");
        second.archived = true;
        {
            // The inner scope ends this store before the second one is made, so nothing of its
            // memory can reach the comparison below.
            auto store = makeStore();
            QVERIFY(test::waitSettled(store->firstLoad()));
            test::LogCapture log;
            // Both saves are started before either is waited for, so the test also covers two
            // writes under way together.
            auto saved1 = store->set(first);
            auto saved2 = store->set(second);
            QVERIFY(test::waitSettled(saved1) && test::waitSettled(saved2));
            QCOMPARE(test::settledError(saved1), QString());
            QVERIFY(log.containsPlain("Saved item m1 to doctors table"));
            // The stored record carries the time stamps of its row.
            QVERIFY(store->find("m1")->createdAt.has_value());
            // The records passed to set carried no time stamps. The stored copies do, and these
            // are what the second lifetime has to give back; comparing with the originals would
            // fail on createdAt and updatedAt.
            first = *store->find("m1");
            second = *store->find("m2");
        }
        // Closing the connection makes the second store open the file again, so what it finds was
        // really written to disk.
        QVERIFY(test::waitSettled(db::DatabaseHelper::close()));
        auto store = makeStore();
        test::LogCapture log;
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(store->docs().size(), 2);
        QCOMPARE(*store->find("m1"), first);
        QCOMPARE(*store->find("m2"), second);
        QVERIFY(log.containsPlain("Loaded 2 items from doctors table"));
    }

    void savingAgainKeepsTheCreationTime() {
        qint64 nowMs = clock::nowMs();
        test::InstalledSeam<Clock> stepped(clockSeam(), std::make_shared<test::FakeClock>(std::function<QDateTime()>(
                                                            [&nowMs] { return QDateTime::fromMSecsSinceEpoch(nowMs); })));
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
        const qint64 created = *store->find("m1")->createdAt;
        nowMs += 5;
        // Starts from the stored record, which already has its createdAt. A new memo("m1", "B")
        // would have none, and toDatabaseJson would stamp it with a later time.
        Memo changed = *store->find("m1");
        changed.title = "B";
        QVERIFY(test::waitSettled(store->set(changed)));
        QCOMPARE(*store->find("m1")->createdAt, created);
        QVERIFY(*store->find("m1")->updatedAt > created);
        test::RawSqlite raw(_home->databaseFile());
        // rows() joins the columns of a row with "|", so the single expected string also shows
        // that the second save replaced the row instead of adding another.
        QCOMPARE(raw.rows("SELECT title, created_at FROM doctors"), QStringList{"B|" + QString::number(created)});
    }

    void loadNotifiesOnceWithTheIgnoreMarker() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
        // Delivers the notice of the save before Heard starts to listen; otherwise it would be
        // counted along with that of the load.
        QVERIFY(test::runQueued());
        Heard heard(store->observableDict);
        QVERIFY(test::waitSettled(store->load()));
        QVERIFY(test::runQueued());
        // The table holds only the store's own write: nothing is read, and
        // the record it added is named as put where a load puts it.
        QCOMPARE(heard.notifications.size(), size_t(1));
        // A load's notice starts with an event for kIgnoreViewId, followed by one modify event for
        // each record it names. Even a record that left memory is named with modify and not
        // remove, as the second half of this test shows.
        QCOMPARE(heard.notifications[0],
                 (DictEvents{{DictEventType::modify, kIgnoreViewId}, {DictEventType::modify, "m1"}}));
        QCOMPARE(store->docs().keys(), QStringList{"m1"});

        // An emptied table empties the store, with the same one notification
        // naming the record that left.
        test::RawSqlite(_home->databaseFile()).exec("DELETE FROM doctors");
        // Forgets the first load's notice, so the count of one below belongs to the second load
        // alone.
        heard.notifications.clear();
        QVERIFY(test::waitSettled(store->load()));
        QVERIFY(test::runQueued());
        QCOMPARE(heard.notifications.size(), size_t(1));
        QCOMPARE(heard.notifications[0],
                 (DictEvents{{DictEventType::modify, kIgnoreViewId}, {DictEventType::modify, "m1"}}));
        QVERIFY(store->docs().isEmpty());
    }

    void loadOrdersNewestCreatedFirst() {
        {
            // The rows go in as old, new, mid. Neither that order nor the order of the ids (mid,
            // new, old) matches the expected one, so only sorting by created_at, 3 then 2 then 1,
            // can pass.
            test::RawSqlite raw(dbFileAfterCreate());
            QCOMPARE(raw.exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                              "('old', 'O', '', 1, 1), ('new', 'N', '', 3, 3), ('mid', 'M', '', 2, 2)"),
                     QString());
        }
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(store->docs().keys(), (QStringList{"new", "mid", "old"}));
    }

    void emptyIdIsKeptInMemoryAndTheWriteFails() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        test::LogCapture log;
        auto saved = store->set(memo("", "Nameless id"));
        // Checked before the write settles: the record is in memory under the empty key as soon as
        // set returns, and the later error does not take it out.
        QVERIFY(store->has(""));
        QVERIFY(test::waitSettled(saved));
        QCOMPARE(test::settledError(saved), QString("Item ID cannot be empty"));
        // One failure gives two lines, the first without the table's name and the second with it.
        // The caller gets the bare message, which both lines repeat at their end.
        QVERIFY(log.containsPlain("Error saving item to database: Item ID cannot be empty"));
        QVERIFY(log.containsPlain("Error saving doctors item to database: Item ID cannot be empty"));
    }

    void failedWriteIsLoggedAndReportedToTheCaller() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        // The trigger makes SQLite itself refuse the insert, so the error takes the real way up
        // from the database. Its WHEN clause limits it to this one title.
        QCOMPARE(test::RawSqlite(_home->databaseFile())
                     .exec("CREATE TRIGGER refuse BEFORE INSERT ON doctors WHEN NEW.title = 'Refused' "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"),
                 QString());
        test::LogCapture log;
        auto saved = store->set(memo("m1", "Refused"));
        QVERIFY(test::waitSettled(saved));
        // waitSettled is content with a failure as well as a success, so that the save failed has
        // to be checked on its own.
        QVERIFY(saved.hasError());
        // SQLite's text is wrapped in more words on the way up, so the test looks for its own
        // phrase in the error and then builds the expected log lines from the whole of it.
        const QString error = test::settledError(saved);
        QVERIFY2(error.contains("disk is full"), qPrintable(error));
        QVERIFY(log.containsPlain("Error saving item to database: " + error));
        QVERIFY(log.containsPlain("Error saving doctors item to database: " + error));
        // The record stays in memory with its changes; the table has no row.
        QCOMPARE(store->find("m1")->title, QString("Refused"));
        QCOMPARE(test::RawSqlite(_home->databaseFile()).rows("SELECT id FROM doctors"), QStringList());
    }

    // Three cases in turn: an id the store does not hold, a record whose row is already gone, and
    // a record with its row. None of them is an error to the caller; they differ in what is logged
    // and what observers hear.
    void deleteItemCases() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("kept", "K"))));
        QVERIFY(test::waitSettled(store->set(memo("gone", "G"))));
        // Takes the row away behind the store's back, so memory still holds "gone" while the table
        // does not.
        test::RawSqlite(_home->databaseFile()).exec("DELETE FROM doctors WHERE id = 'gone'");
        QVERIFY(test::runQueued());

        test::LogCapture log;
        Heard heard(store->observableDict);
        QVERIFY(test::waitSettled(store->deleteItem("never-loaded")));
        QVERIFY(test::runQueued());
        // For an id that is not in memory the delete settles without a log line or a notice. That
        // also makes the next delete's notice the first in the list, which the check of
        // notifications[0] counts on.
        QVERIFY(log.records().empty());
        QVERIFY(heard.notifications.empty());

        auto missingRow = store->deleteItem("gone");
        // Looked at before the delete settles, since the record leaves memory when deleteItem is
        // called and not when the row is gone.
        QVERIFY(!store->has("gone"));
        QVERIFY(test::waitSettled(missingRow));
        QCOMPARE(test::settledError(missingRow), QString());
        QVERIFY(log.containsPlain("Item gone not found in doctors table"));

        auto withRow = store->deleteItem("kept");
        QVERIFY(test::waitSettled(withRow));
        QVERIFY(log.containsPlain("Deleted item kept from doctors table"));
        QVERIFY(test::runQueued());
        QCOMPARE(heard.notifications[0], (DictEvents{{DictEventType::remove, "gone"}}));
        QCOMPARE(test::RawSqlite(_home->databaseFile()).rows("SELECT id FROM doctors"), QStringList());
    }

    // Unlike a failed archive, which puts the flag back, a failed delete does not return the
    // record to memory. Here the row is still in the table and "m1" is gone from the store.
    void failedDeleteIsRaisedAndTheRecordStaysOutOfMemory() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
        test::RawSqlite(_home->databaseFile())
            .exec("CREATE TRIGGER keep BEFORE DELETE ON doctors BEGIN SELECT RAISE(ABORT, 'locked row'); END");
        test::LogCapture log;
        // The trigger has no WHEN clause, so it refuses the delete of any row in this table.
        auto deleted = store->deleteItem("m1");
        QVERIFY(test::waitSettled(deleted));
        const QString error = test::settledError(deleted);
        QVERIFY2(error.contains("locked row"), qPrintable(error));
        QVERIFY(log.containsPlain("Error deleting item from database: " + error));
        QVERIFY(log.containsPlain("Error deleting doctors item m1: " + error));
        QVERIFY(!store->has("m1"));
    }

    void unreadableRowIsSkippedAndTheRestLoads() {
        {
            test::RawSqlite raw(dbFileAfterCreate());
            // Text in created_at makes Memo::fromJson throw for 'bad', while 'good' is an ordinary
            // row. One of two rows becomes a record, so the count in the log line is of records
            // and not of rows.
            QCOMPARE(raw.exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                              "('good', 'G', '', 1, 1), ('bad', 'B', '', 'not a time', 1)"),
                     QString());
        }
        test::LogCapture log;
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(store->docs().keys(), QStringList{"good"});
        QVERIFY(log.containsPlain("Skipped unreadable row bad of doctors table: created_at must be a number"));
        QVERIFY(log.containsPlain("Loaded 1 items from doctors table"));
        // Reloads of the changed table skip it again without another line each.
        log.clear();
        // Each round first changes the table through another connection. Without that the load
        // would have nothing to read, and the missing log line would prove nothing about the
        // skipped row.
        for (int reload = 0; reload < 2; ++reload) {
            QCOMPARE(test::RawSqlite(_home->databaseFile())
                         .exec("UPDATE doctors SET updated_at = updated_at + 1 WHERE id = 'good'"),
                     QString());
            QVERIFY(test::waitSettled(store->load()));
        }
        QCOMPARE(store->docs().keys(), QStringList{"good"});
        QVERIFY(!log.containsPlain("Skipped unreadable row bad"));
        QVERIFY(log.containsPlain("Loaded 1 items from doctors table"));
    }

    // A table of many runs of rows (they are made into records on several
    // threads) loads whole, newest first, with unreadable rows in different
    // runs skipped and each one logged.
    void aLargeTableLoadsInOrderWithItsUnreadableRowsSkipped() {
        const int rows = 2000;
        // The bad rows lie near the start, in the middle and at the very end, so that they fall in
        // different runs. 2000 rows less these 3 leave the 1997 items of the final log line.
        const QSet<int> bad{5, 700, 1999};
        {
            test::RawSqlite raw(dbFileAfterCreate());
            // One transaction around all inserts makes SQLite commit once instead of 2000 times,
            // which keeps the preparation quick.
            QString sql = "BEGIN; ";
            for (int i = 0; i < rows; ++i) {
                // created_at equals the row's number, so newest first means m1999 down to m0. A
                // bad row gets the text 'x' in its place, quotes included, as this goes straight
                // into the SQL.
                const QString created = bad.contains(i) ? QStringLiteral("'x'") : QString::number(i);
                // The first arg() replaces both places marked %1, in the id and in the title, and
                // the second fills created_at. Row 12 thus becomes ('m12', 'T12', '', 12, 1).
                sql += QStringLiteral("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                                      "('m%1', 'T%1', '', %2, 1); ")
                           .arg(i)
                           .arg(created);
            }
            QCOMPARE(raw.exec(sql + "COMMIT;"), QString());
        }
        test::LogCapture log;
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QStringList expected;
        for (int i = rows - 1; i >= 0; --i)
            if (!bad.contains(i)) expected << QStringLiteral("m%1").arg(i);
        QCOMPARE(store->docs().keys(), expected);
        // The order of the ids alone would not show contents mixed up between rows, so one record
        // from the middle is checked against its title as well.
        QCOMPARE(store->find("m1234")->title, QString("T1234"));
        for (int i : bad) {
            QVERIFY(!store->has(QStringLiteral("m%1").arg(i)));
            QVERIFY(log.containsPlain(
                QStringLiteral("Skipped unreadable row m%1 of doctors table: created_at must be a number").arg(i)));
        }
        QVERIFY(log.containsPlain(QStringLiteral("Loaded %1 items from doctors table").arg(rows - bad.size())));
    }

    void twoFailedAttemptsKeepTheRecords() {
        // A table the database does not have fails both attempts.
        MemoStore store("no_such_table", &Memo::fromJson, false, *_archived);
        // The first load of a missing table settles as well; it must be over so that its log lines
        // do not mix with those of the load under test.
        QVERIFY(test::waitSettled(store.firstLoad()));
        // This save fails too, as there is no table to write to. The error is swallowed because
        // all that matters is the record it leaves in memory, which the failed load must not drop.
        store.set(memo("m1", "A")).catchError([](std::exception_ptr) {});
        QVERIFY(test::runQueued());
        test::LogCapture log;
        auto loading = store.load();
        // Given a longer wait than elsewhere, because this load settles after its second attempt
        // and not after the first.
        QVERIFY(test::waitSettled(loading, 10000));
        // A load that fails twice still settles without an error. Callers learn of it from the log
        // lines alone, and keep the records they had.
        QCOMPARE(test::settledError(loading), QString());
        const QStringList lines = log.plainMessages().filter(QRegularExpression("^(Error loading|Retry failed)"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("Error loading data from database: ") && lines[0].contains("no such table"),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("Retry failed: ") && lines[1].contains("no such table"), qPrintable(lines[1]));
        QCOMPARE(store.docs().keys(), QStringList{"m1"});
        // The loading flag has to fall after a failure too, or whoever watches it would see a load
        // that never ends.
        QVERIFY(!store.isLoading);
    }

    // A store closed while a load and a reload are under way: neither
    // touches it afterwards; both results are dropped with it.
    void aClosedStoreIsNotTouchedByItsLoads() {
        auto store = makeStore();
        // The test keeps its own handles to both results, so it can still ask about them after the
        // store is gone.
        const Pending<void> first = store->firstLoad();
        const Pending<void> reloading = store->reload();
        store.reset();
        // Dropping may come after reset() returns, so the event loop is run until it is seen.
        // Dropped is not the same as settled: neither result ends in success or failure.
        QTRY_VERIFY(first.isDropped());
        QTRY_VERIFY(reloading.isDropped());
        QVERIFY(!first.isSettled());
        QVERIFY(!reloading.isSettled());
    }

    void reloadReadsTheTableAfterTheDelay() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(test::RawSqlite(_home->databaseFile())
                     .exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('x', 'X', '', 1, 1)"),
                 QString());
        QElapsedTimer clock;
        // Started before reload() is called, so the time measured covers the whole delay. The
        // observer notes the first notice alone; later ones leave seenAt as it is.
        clock.start();
        qint64 seenAt = -1;
        store->observableDict.observe(ObserverKey::named(this, "reload"), [&](const DictEvents&) {
            if (seenAt < 0) seenAt = clock.elapsed();
        });
        auto reloading = store->reload();
        // Calling reload() reads nothing by itself; the row stored elsewhere is still unknown at
        // this point.
        QVERIFY(!store->has("x"));
        QVERIFY(test::waitSettled(reloading));
        QVERIFY(store->has("x"));
        QVERIFY(test::runQueued());
        QVERIFY2(seenAt >= 102, qPrintable(QString::number(seenAt)));
    }

    void archiveAndRestoreWriteTheRow() {
        {
            auto store = makeStore();
            QVERIFY(test::waitSettled(store->firstLoad()));
            QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
            QVERIFY(test::waitSettled(store->set(memo("m2", "B"))));
            test::LogCapture log;
            auto archiving = store->archive("m1");
            // Memory changes at once.
            QCOMPARE(store->find("m1")->archived, std::optional<bool>(true));
            // The archived state is false, so present() drops "m1" at once, without waiting for
            // the write.
            QCOMPARE(store->present().keys(), QStringList{"m2"});
            QVERIFY(test::waitSettled(archiving));
            QCOMPARE(test::settledError(archiving), QString());
            QVERIFY(log.containsPlain("Saved item m1 to doctors table"));
            QVERIFY(test::waitSettled(store->archive("m2")));
            // "m2" goes both ways while "m1" stays archived, so the table must end with one flag
            // of each value: m1|1 and m2|0.
            QVERIFY(test::waitSettled(store->unarchive("m2")));
            QCOMPARE(test::RawSqlite(_home->databaseFile()).rows("SELECT id, archived FROM doctors ORDER BY id"),
                     (QStringList{"m1|1", "m2|0"}));
            // Lets queued notices run while the store still exists; it is destroyed at the end of
            // this scope.
            QVERIFY(test::runQueued());
        }
        QVERIFY(test::waitSettled(db::DatabaseHelper::close()));
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(store->find("m1")->archived, std::optional<bool>(true));
        QCOMPARE(store->find("m2")->archived, std::optional<bool>(false));
    }

    void failedArchiveWritePutsTheFlagBack() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
        // The condition on NEW.archived lets ordinary saves through and stops the write that
        // archives. It can be an insert trigger because an existing row is saved by an insert as
        // well.
        QCOMPARE(test::RawSqlite(_home->databaseFile())
                     .exec("CREATE TRIGGER refuse BEFORE INSERT ON doctors WHEN NEW.archived = 1 "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"),
                 QString());
        QVERIFY(test::runQueued());
        Heard heard(store->observableDict);
        test::LogCapture log;
        auto archiving = store->archive("m1");
        // The flag is first seen set and, after the write has failed, seen unset again, which
        // shows that the change was really undone and not just held back.
        QCOMPARE(store->find("m1")->archived, std::optional<bool>(true));
        QVERIFY(test::waitSettled(archiving));
        const QString error = test::settledError(archiving);
        QVERIFY2(error.contains("disk is full"), qPrintable(error));
        QVERIFY(log.containsPlain("Error saving doctors item to database: " + error));
        // Memory agrees with the row again, and views heard of it.
        QCOMPARE(store->find("m1")->archived, std::optional<bool>(false));
        QCOMPARE(store->present().keys(), QStringList{"m1"});
        QCOMPARE(test::RawSqlite(_home->databaseFile()).rows("SELECT id, archived FROM doctors"), QStringList{"m1|0"});
        QVERIFY(test::runQueued());
        // One notice for the archiving and one for taking it back. Without the second, views would
        // go on hiding a record that is present again.
        QCOMPARE(heard.notifications.size(), size_t(2));
        QCOMPARE(heard.notifications[1], (DictEvents{{DictEventType::modify, "m1"}}));
    }


    // Each row: what happens between two loads, and whether the second
    // reads the table whole.
    void aLoadReadsTheTableOnlyWhenSomethingElseWroteIt_data() {
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("readsAgain");
        // The first column picks the branch in the test below, so its text must match one of the
        // names compared there. "nothing" matches none of them and leaves the table as it was.
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("the store's own save") << "save" << false;
        QTest::newRow("the store's own archiving") << "archive" << false;
        QTest::newRow("the store's own delete") << "delete" << false;
        QTest::newRow("another connection inserts") << "other insert" << true;
        QTest::newRow("another connection empties the table") << "other delete all" << true;
        QTest::newRow("this connection inserts past the store") << "own insert" << true;
        QTest::newRow("this connection updates past the store") << "own update" << true;
        QTest::newRow("this connection empties the table") << "own delete all" << true;
        // The store tells a write to its own table from one to another table when both come
        // through this connection. For another connection's commit it does not: the reload test
        // further down expects a read there, though one that names nothing.
        QTest::newRow("this connection writes another table") << "own other table" << false;
        // No row changes here, yet a new connection is reason enough to read the table again.
        QTest::newRow("the connection is opened again") << "reopen" << true;
    }
    void aLoadReadsTheTableOnlyWhenSomethingElseWroteIt() {
        QFETCH(QString, between);
        QFETCH(bool, readsAgain);
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QVERIFY(test::waitSettled(store->set(memo("m1", "A"))));
        QVERIFY(test::waitSettled(store->set(memo("m2", "B"))));
        QVERIFY(test::waitSettled(store->load()));
        // The load just before puts the two added records in their places, so that the next one
        // has no reason left to move and name them. Without it even the "nothing" row would bring
        // a notice.
        const int reads = store->tableReads();
        QVERIFY(test::runQueued());

        // Writes through the program's own connection but not through the store. A failing QVERIFY
        // in here returns from the lambda alone, so the test asks currentTestFailed() after the
        // branches.
        auto onThisConnection = [](const QString& sql) {
            auto done = db::DatabaseHelper::database().then(
                [sql](const db::Database& database) { return database.execute(sql); });
            QVERIFY(test::waitSettled(done));
            QCOMPARE(test::settledError(done), QString());
        };
        const QString file = _home->databaseFile();
        if (between == "save") {
            // Changes a record the store already holds. A new one would be moved into place by the
            // next load and named, and the expected count of zero notices would not hold.
            Memo changed = *store->find("m1");
            changed.title = "A2";
            QVERIFY(test::waitSettled(store->set(changed)));
        } else if (between == "archive") {
            QVERIFY(test::waitSettled(store->archive("m2")));
        } else if (between == "delete") {
            QVERIFY(test::waitSettled(store->deleteItem("m2")));
        } else if (between == "other insert") {
            QCOMPARE(test::RawSqlite(file).exec("INSERT INTO doctors (id, title, email, created_at, updated_at) "
                                                "VALUES ('x', 'X', '', 1, 1)"),
                     QString());
        } else if (between == "other delete all") {
            QCOMPARE(test::RawSqlite(file).exec("DELETE FROM doctors"), QString());
        } else if (between == "own insert") {
            onThisConnection("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('x', 'X', '', 1, 1)");
        } else if (between == "own update") {
            onThisConnection("UPDATE doctors SET title = 'Z' WHERE id = 'm1'");
        } else if (between == "own delete all") {
            onThisConnection("DELETE FROM doctors");
        } else if (between == "own other table") {
            onThisConnection("INSERT INTO expenses (id, date, amount, created_at, updated_at) VALUES ('e', 1, 2, 1, 1)");
        } else if (between == "reopen") {
            QVERIFY(test::waitSettled(db::DatabaseHelper::close()));
        }
        if (QTest::currentTestFailed()) return;
        QVERIFY(test::runQueued());
        // A copy of memory just before the load, to show at the end that a load which reads
        // nothing also moves nothing.
        const RecordMap<Memo> before = store->docs();
        Heard heard(store->observableDict);
        QVERIFY(test::waitSettled(store->load()));
        QVERIFY(test::runQueued());
        QCOMPARE(store->tableReads(), reads + (readsAgain ? 1 : 0));
        // A load that reads gives exactly one notice, and one that does not gives none, so views
        // are not refreshed without cause.
        QCOMPARE(heard.notifications.size(), size_t(readsAgain ? 1 : 0));
        // Whether read or not, memory is what a fresh store reads.
        auto fresh = makeStore();
        QVERIFY(test::waitSettled(fresh->firstLoad()));
        QCOMPARE(store->docs().keys(), fresh->docs().keys());
        fresh->docs().forEach([&](const Memo& m) { QCOMPARE(*store->find(m.id), m); });
        if (!readsAgain) QCOMPARE(store->docs().keys(), before.keys());
    }

    // A write that fails leaves memory apart from the table, so the next
    // load reads it and memory follows the table again.
    void aFailedSaveMakesTheNextLoadReadTheTable() {
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        QCOMPARE(test::RawSqlite(_home->databaseFile())
                     .exec("CREATE TRIGGER refuse BEFORE INSERT ON doctors WHEN NEW.title = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"),
                 QString());
        // Creating the trigger through another connection is itself a change to the file. This
        // load takes it in, so that the extra read counted below can come from the failed save
        // alone.
        QVERIFY(test::waitSettled(store->load()));
        const int reads = store->tableReads();
        auto refused = store->set(memo("m1", "refused"));
        QVERIFY(test::waitSettled(refused));
        QVERIFY(!test::settledError(refused).isEmpty());
        QVERIFY(store->has("m1"));
        QVERIFY(test::waitSettled(store->load()));
        QCOMPARE(store->tableReads(), reads + 1);
        // The record was never stored, so following the table again means that it leaves memory.
        QVERIFY(!store->has("m1"));
    }

    // A record the store added stands last in memory until the next load,
    // which puts it where its row sorts (newest created first) without
    // reading the table, as a read would.
    void aRecordTheStoreAddedMovesWhereALoadPutsIt() {
        {
            test::RawSqlite raw(dbFileAfterCreate());
            QCOMPARE(raw.exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                              "('old', 'O', '', 1, 1), ('mid', 'M', '', 2, 2)"),
                     QString());
        }
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        Memo between = memo("between", "B");
        between.createdAt = 2;  // created with "mid": after it, as its row was stored later
        QVERIFY(test::waitSettled(store->set(memo("new", "N"))));
        QVERIFY(test::waitSettled(store->set(between)));
        // A saved record joins at the end of memory: "mid" and "old" come from the first load, the
        // other two in the order of their saves.
        QCOMPARE(store->docs().keys(), (QStringList{"mid", "old", "new", "between"}));
        const int reads = store->tableReads();
        QVERIFY(test::runQueued());
        Heard heard(store->observableDict);
        QVERIFY(test::waitSettled(store->load()));
        QVERIFY(test::runQueued());
        QCOMPARE(store->tableReads(), reads);
        // "new" has the current time and goes first. "between" and "mid" were both created at 2,
        // and the one stored earlier stands first; "old", created at 1, comes last.
        QCOMPARE(store->docs().keys(), (QStringList{"new", "mid", "between", "old"}));
        QCOMPARE(heard.notifications.size(), size_t(1));
        auto fresh = makeStore();
        QVERIFY(test::waitSettled(fresh->firstLoad()));
        QCOMPARE(fresh->docs().keys(), store->docs().keys());
    }

    // Rows written past the store (as the LAN host stores a receptionist
    // PC's records) are read by id: a new one where a load puts it, a
    // changed one in its place, a deleted one out; the table is not read.
    void storedRowsAreTakenInByTheirIds() {
        {
            test::RawSqlite raw(dbFileAfterCreate());
            QCOMPARE(raw.exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                              "('old', 'O', '', 1, 1), ('mid', 'M', '', 2, 2), ('gone', 'G', '', 3, 3)"),
                     QString());
        }
        auto store = makeStore();
        QVERIFY(test::waitSettled(store->firstLoad()));
        // One insert, one update and one delete, each through the program's own connection, so the
        // store is not told of any of them.
        for (const char* sql : {"INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                                "('new', 'N', '', 5, 5)",
                                "UPDATE doctors SET title = 'M2' WHERE id = 'mid'", "DELETE FROM doctors WHERE id = 'gone'"}) {
            auto done = db::DatabaseHelper::database().then(
                [sql](const db::Database& database) { return database.execute(QString::fromLatin1(sql)); });
            QVERIFY(test::waitSettled(done));
        }
        const int reads = store->tableReads();
        QVERIFY(test::runQueued());
        Heard heard(store->observableDict);
        // Asked for one by one, as records arrive: the first read runs at
        // once, the others are read together after it.
        std::vector<Pending<void>> taken;
        // "mid" is asked for twice on purpose. The first call reads {"new"} alone; the other three
        // are joined into one read of {"mid", "gone"}, in which the repeated id counts once.
        for (const char* id : {"new", "mid", "gone", "mid"}) taken.push_back(store->takeStoredRows({id}));
        QVERIFY(test::waitSettled(whenAll(taken)));
        QVERIFY(test::runQueued());
        QCOMPARE(store->tableReads(), reads);
        QCOMPARE(store->docs().keys(), (QStringList{"new", "mid", "old"}));
        QCOMPARE(store->find("mid")->title, QString("M2"));
        // Each read's notice is for the views alone and names the ids it took.
        QCOMPARE(heard.notifications.size(), size_t(2));
        // Sets, because the order of the ids within one notice is left open; the outer list keeps
        // the order of the notices.
        QList<QSet<QString>> named;
        for (const auto& events : heard.notifications) {
            QVERIFY(!events.isEmpty());
            QCOMPARE(events.first(), (DictEvent{DictEventType::modify, kIgnoreViewId}));
            QSet<QString> ids;
            // Starts at 1, as the first event is the marker already checked above. "gone" is named
            // with modify as well, though its record has left memory.
            for (qsizetype i = 1; i < events.size(); ++i) {
                QCOMPARE(events.at(i).type, DictEventType::modify);
                ids.insert(events.at(i).id);
            }
            named.push_back(ids);
        }
        QCOMPARE(named, (QList<QSet<QString>>{{"new"}, {"mid", "gone"}}));
        // The table changed past the store: the next load reads it, and
        // finds what memory already holds.
        QVERIFY(test::waitSettled(store->load()));
        // Three rows were changed and taken in by two reads here. A later test shows the other
        // side: rows taken together in one read, with no other change, leave the next load nothing
        // to read.
        QCOMPARE(store->tableReads(), reads + 1);
        QCOMPARE(store->docs().keys(), (QStringList{"new", "mid", "old"}));
    }

    // A burst of new rows taken in at once stands where a load puts each:
    // newest first, a row created with a stored one after it; also when
    // every new row is newer than some stored ones, which the placing never
    // walks past.
    void aBurstOfTakenRowsStandsWhereALoadPutsThem_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("ids");
        // The ids are asked for in another order than the rows are stored or sorted, so a placing
        // that merely followed the call would fail. The order column lists memory as it must stand
        // afterwards.
        QTest::addColumn<QStringList>("order");
        QTest::newRow("older and newer than the stored")
            << "('newest', 'N', '', 20, 20), ('withB', 'W', '', 5, 5), ('oldest', 'O', '', 0, 0), "
               "('between', 'T', '', 7, 7)"
            << QStringList{"withB", "oldest", "newest", "between"}
            << QStringList{"newest", "a", "between", "b", "withB", "c", "oldest"};
        // Two new rows share the time 20. "newest" is stored first and must stand first, although
        // "alsoNewest" is asked for before it: ties follow the table, not the list of ids.
        QTest::newRow("newer than the oldest stored")
            << "('newest', 'N', '', 20, 20), ('between', 'T', '', 7, 7), ('alsoNewest', 'M', '', 20, 20)"
            << QStringList{"between", "alsoNewest", "newest"}
            << QStringList{"newest", "alsoNewest", "a", "between", "b", "c"};
        // The oldest new row was created at 5, the same as "b", so it goes right behind "b" and
        // ahead of "c", created at 1.
        QTest::newRow("as old as a stored one") << "('newest', 'N', '', 20, 20), ('withB', 'W', '', 5, 5)"
                                                << QStringList{"withB", "newest"}
                                                << QStringList{"newest", "a", "b", "withB", "c"};
    }
    void aBurstOfTakenRowsStandsWhereALoadPutsThem() {
        QFETCH(QString, rows);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, order);
        auto store = storeOverRows("('a', 'A', '', 10, 10), ('b', 'B', '', 5, 5), ('c', 'C', '', 1, 1)");
        QCOMPARE(store->docs().keys(), (QStringList{"a", "b", "c"}));
        // All rows go in with one statement, in the order of the text, which settles how rows
        // created at the same time are sorted.
        auto inserted = db::DatabaseHelper::database().then([rows](const db::Database& database) {
            return database.execute("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES " + rows);
        });
        QVERIFY(test::waitSettled(inserted));
        // One call takes every id, so the rows are placed together and not one after the other.
        QVERIFY(test::waitSettled(store->takeStoredRows(ids)));
        QVERIFY(test::runQueued());
        QCOMPARE(store->docs().keys(), order);
        auto fresh = makeStore();
        QVERIFY(test::waitSettled(fresh->firstLoad()));
        QCOMPARE(fresh->docs().keys(), store->docs().keys());
    }

    // A large table is read a slice at a time: a statement asked for while
    // the load is under way is answered before it ends, and when it writes
    // the table the load still gives exactly the table's rows, in the
    // order SQLite sorts them (newest created first, ties as stored).
    void aStatementDuringALargeLoadIsAnsweredFirstAndTheLoadKeepsEveryRow_data() {
        QTest::addColumn<QString>("between");
        QTest::newRow("a read") << "SELECT count(*) FROM doctors";
        // Creation times run from 0 to 6, so both new rows tie with many stored ones and belong
        // behind all of these, being stored last.
        QTest::newRow("an insert") << "INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES "
                                      "('late', 'L', '', 3, 3), ('first', 'F', '', 0, 0)";
        // 'm2' was created at 2 and moves to 5, so it changes its place as well as its title in
        // the middle of the read.
        QTest::newRow("an update") << "UPDATE doctors SET title = 'changed', created_at = 5 WHERE id = 'm2'";
        // 'm1' has the time 1, and 'm19999' has 0, since 19999 is 7 times 2857. One row is lost
        // from each of the two oldest groups, which come last in the order.
        QTest::newRow("a delete") << "DELETE FROM doctors WHERE id IN ('m1', 'm19999')";
        QTest::newRow("the store's own save") << "save";
    }
    void aStatementDuringALargeLoadIsAnsweredFirstAndTheLoadKeepsEveryRow() {
        QFETCH(QString, between);
        {
            test::RawSqlite raw(dbFileAfterCreate());
            // Creation times repeat, so ties are sorted too.
            QCOMPARE(raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                              "INSERT INTO doctors (id, title, email, created_at, updated_at) "
                              "SELECT 'm' || i, 'T' || i, '', i % 7, 1 FROM n"),
                     QString());
        }
        auto gate = std::make_shared<Gate>();
        GateOpener opener{gate};
        // Making the store starts its first load. The function given here goes through the gate
        // before it makes a record, so the load halts at its first records until the test lets it
        // go on. It shares ownership of the gate, which thus lasts as long as the function does.
        MemoStore store(QStringLiteral("doctors"),
                        [gate](const Json& row) {
                            gate->pass();
                            return Memo::fromJson(row);
                        },
                        false, *_archived);
        // From here on the load is known to be among its rows, so whatever is asked next truly
        // falls in the middle of it.
        QTRY_VERIFY(gate->reached);

        QStringList done;
        Pending<void> statement;
        if (between == "save") {
            Memo saved = memo("saved", "S");
            // Joins the rows created at 4, behind those already stored with that time.
            saved.createdAt = 4;
            statement = store.set(saved);
        } else {
            // The result of the statement is of no interest, so it is dropped to fit the same type
            // as the store's save.
            statement = db::DatabaseHelper::database()
                            .then([between](const db::Database& database) { return database.execute(between); })
                            .discardValue();
        }
        // The statement goes to the worker, which is still in the table.
        QVERIFY(test::runQueued());
        QVERIFY(!store.firstLoad().isSettled());
        // Both results write into one list, which keeps the order in which they end. A failed
        // statement adds "failed" and so cannot pass for an answered one.
        statement.subscribe([&done] { done << "statement"; }, [&done](std::exception_ptr) { done << "failed"; });
        store.firstLoad().subscribe([&done] { done << "load"; }, [](std::exception_ptr) {});
        gate->release();
        QVERIFY(test::waitSettled(store.firstLoad()));
        QVERIFY(test::runQueued());
        // Had the load kept the connection to its end, "load" would stand first.
        QCOMPARE(done, (QStringList{"statement", "load"}));

        auto fresh = makeStore();
        QVERIFY(test::waitSettled(fresh->firstLoad()));
        QCOMPARE(store.docs().keys(), fresh->docs().keys());
        fresh->docs().forEach([&](const Memo& m) { QCOMPARE(*store.find(m.id), m); });
        // The same question put straight to SQLite, so the order is checked against the database
        // and not just against another store, which could share a mistake.
        QStringList sorted = test::RawSqlite(_home->databaseFile()).rows("SELECT id FROM doctors ORDER BY created_at DESC");
        QCOMPARE(store.docs().keys(), sorted);
    }

    // Each row: what a second connection (or the store, for a failed write
    // or a change during the load) does after the store has read the table
    // and written a row of its own; the ids the load's one notice must name
    // (none: no notice at all), how many rows it makes into records (the
    // store's own row is made again by the first read after its write), and
    // whether it replaces memory whole. Either way memory then equals, in
    // records and order, what a fresh store reads of the same file.
    void aReloadAfterChangesElsewhereMakesAndNamesOnlyWhatDiffers_data() {
        // sql holds the statements run on a second connection, and store is empty or says what the
        // store itself does. named must be sorted, because the test sorts the ids it found before
        // comparing.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<int>("made");
        QTest::addColumn<bool>("whole");
        auto row = [](const char* name, QStringList sql, QStringList named, int made, const char* store = "",
                      bool whole = false) {
            QTest::newRow(name) << sql << QString(store) << named << made << whole;
        };
        // The count of 1 in this row is "own", made again though it did not change. Most rows
        // below build on it: an edit of "b" makes "b" and "own", which is 2.
        row("a commit to another table", {"INSERT INTO expenses (id, date, amount, created_at, updated_at) "
                                          "VALUES ('e', 1, 2, 1, 1)"},
            {}, 1);
        row("edit", {"UPDATE doctors SET title = 'B2' WHERE id = 'b'"}, {"b"}, 2);
        // The edited row and the store's own row are the same one, so it is made once and not
        // twice.
        row("edit of the store's own row", {"UPDATE doctors SET title = 'O2' WHERE id = 'own'"}, {"own"}, 1);
        // "d" was last, created at 1. At 30 it is the newest and moves to the front.
        row("edit that moves it by its creation", {"UPDATE doctors SET created_at = 30 WHERE id = 'd'"}, {"d"}, 2);
        row("add", {"INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('n', 'N', '', 7, 7)"},
            {"n"}, 2);
        // Created at 5 like "b" and "c" but stored after them, so it stands behind both.
        row("add created with two stored", {"INSERT INTO doctors (id, title, email, created_at, updated_at) "
                                            "VALUES ('t', 'T', '', 5, 5)"},
            {"t"}, 2);
        // Both are new and "own" is made again, which gives 3. "y" is stored first and stands
        // before "x" in memory; the names are listed sorted.
        row("two rows created at the same moment",
            {"INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('y', 'Y', '', 30, 30), "
             "('x', 'X', '', 30, 30)"},
            {"x", "y"}, 3);
        row("delete", {"DELETE FROM doctors WHERE id = 'c'"}, {"c"}, 1);
        row("delete of the store's own row", {"DELETE FROM doctors WHERE id = 'own'"}, {"own"}, 0);
        row("emptied", {"DELETE FROM doctors"}, {"a", "b", "c", "d", "own"}, 0);
        // The row is new to the table, so it is made again, but the record equals the one in
        // memory and keeps its place: nothing to name.
        row("replaced with the same content", {"DELETE FROM doctors WHERE id = 'a'",
                                               "INSERT INTO doctors (id, title, email, archived, created_at, "
                                               "updated_at) VALUES ('a', 'A', 'a@clinic.test', 0, 10, 10)"},
            {}, 2);
        // The content is the same here too, but "b" is now stored after "c", created at the same
        // time, so the order turns from b, c to c, b. A moved record is named even when its fields
        // are equal.
        row("replaced with the same content behind one created with it",
            {"DELETE FROM doctors WHERE id = 'b'",
             "INSERT INTO doctors (id, title, email, archived, created_at, updated_at) "
             "VALUES ('b', 'B', 'b@clinic.test', 0, 5, 5)"},
            {"b"}, 2);
        // The attempt on the bad row counts as made, next to "own". No record comes of it, so no
        // id is named.
        row("an unreadable row added",
            {"INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('bad', 'X', '', 'x', 1)"}, {}, 2);
        // The record was in memory and can no longer be made from its row, so it leaves and is
        // named like a deleted one.
        row("a row made unreadable", {"UPDATE doctors SET created_at = 'x' WHERE id = 'd'"}, {"d"}, 2);
        row("a change during the load", {"UPDATE doctors SET title = 'B2' WHERE id = 'b'"}, {"b"}, 2, "during");
        // After a failed save memory can differ from the table without any trace in it, so all 5
        // rows are made again and memory is replaced. The notice then has the marker alone and
        // names no ids.
        row("a failed write before the load", {"UPDATE doctors SET title = 'B2' WHERE id = 'b'"}, {}, 5, "failed",
            true);
    }
    void aReloadAfterChangesElsewhereMakesAndNamesOnlyWhatDiffers() {
        QFETCH(QStringList, sql);
        QFETCH(QString, store);
        QFETCH(QStringList, named);
        QFETCH(int, made);
        QFETCH(bool, whole);
        {
            test::RawSqlite raw(dbFileAfterCreate());
            QCOMPARE(raw.exec("INSERT INTO doctors (id, title, email, archived, created_at, updated_at) VALUES "
                              "('a', 'A', 'a@clinic.test', 0, 10, 10), ('b', 'B', 'b@clinic.test', 0, 5, 5), "
                              "('c', 'C', 'c@clinic.test', 0, 5, 5), ('d', 'D', 'd@clinic.test', 0, 1, 1)"),
                     QString());
        }
        auto memos = makeStore();
        QVERIFY(test::waitSettled(memos->firstLoad()));
        Memo own = memo("own", "O");
        // Created at 7, between "a" (10) and "b" (5), so the load after the save moves it from the
        // end of memory to second place.
        own.createdAt = 7;
        QVERIFY(test::waitSettled(memos->set(own)));
        QVERIFY(test::waitSettled(memos->load()));
        QCOMPARE(memos->docs().keys(), (QStringList{"a", "own", "b", "c", "d"}));
        const QString file = _home->databaseFile();
        if (store == "failed") {
            QCOMPARE(test::RawSqlite(file).exec("CREATE TRIGGER refuse BEFORE INSERT ON doctors WHEN NEW.title = "
                                                "'refused' BEGIN SELECT RAISE(ABORT, 'disk is full'); END"),
                     QString());
            QVERIFY(test::waitSettled(memos->load()));
            // Memory keeps the refused title for "c" while its row still has the old one. The load
            // under test has to bring the two together.
            Memo refused = *memos->find("c");
            refused.title = "refused";
            auto saved = memos->set(refused);
            QVERIFY(test::waitSettled(saved));
            QVERIFY(!test::settledError(saved).isEmpty());
        }
        for (const QString& statement : sql) QCOMPARE(test::RawSqlite(file).exec(statement), QString());
        QVERIFY(test::runQueued());
        const int reads = memos->tableReads();
        const qint64 modeled = memos->modeledRows();
        Heard heard(memos->observableDict);
        // Not waited for yet, so that the "during" case can change a record while this load is
        // under way.
        Pending<void> loading = memos->load();
        if (store == "during") {
            // Set before the load's result is taken, written after its read.
            Memo changed = *memos->find("a");
            changed.title = "A2";
            QVERIFY(test::waitSettled(memos->set(changed)));
        }
        QVERIFY(test::waitSettled(loading));
        QVERIFY(test::runQueued());
        QCOMPARE(memos->tableReads(), reads + 1);
        QCOMPARE(memos->modeledRows() - modeled, qint64(made));
        // A save gives notices of its own, without the marker. Only those that begin with
        // kIgnoreViewId are from a load, and the "during" case needs the two told apart.
        std::vector<DictEvents> loadNotices;
        for (const DictEvents& events : heard.notifications) {
            if (!events.isEmpty() && events.first().id == kIgnoreViewId) loadNotices.push_back(events);
        }
        if (whole) {
            QCOMPARE(loadNotices.size(), size_t(1));
            QCOMPARE(loadNotices[0], (DictEvents{{DictEventType::modify, kIgnoreViewId}}));
        } else if (named.isEmpty()) {
            QCOMPARE(loadNotices.size(), size_t(0));
        } else {
            QCOMPARE(loadNotices.size(), size_t(1));
            QStringList ids;
            for (qsizetype i = 1; i < loadNotices[0].size(); ++i) ids << loadNotices[0].at(i).id;
            ids.sort();
            QCOMPARE(ids, named);
        }
        // The load read the row of "a" before the save was written. What it read is older than
        // memory and must not replace it.
        if (store == "during") QCOMPARE(memos->find("a")->title, QString("A2"));
        holdsAFreshRead(*memos);
        // A failed comparison in the helper returns from the helper alone, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed()) return;
        // In two of the cases the row of "own" has been deleted. The update below then matches
        // nothing, and no row is to be made.
        const bool ownStored = test::RawSqlite(_home->databaseFile()).rows("SELECT id FROM doctors WHERE id = 'own'") ==
                               QStringList{"own"};
        // What the load left is where the next one starts: an edit after it
        // is made and named alone.
        QCOMPARE(test::RawSqlite(file).exec("UPDATE doctors SET email = 'e' WHERE id = 'own'"), QString());
        heard.notifications.clear();
        const qint64 modeledBefore = memos->modeledRows();
        QVERIFY(test::waitSettled(memos->load()));
        QVERIFY(test::runQueued());
        // Left out for "during", where the store wrote "a" while the load was running, so that row
        // may be made again as well.
        if (store != "during") QCOMPARE(memos->modeledRows() - modeledBefore, qint64(ownStored ? 1 : 0));
        holdsAFreshRead(*memos);
    }

    // A record taken in by its id after another writer stored its row
    // (as the LAN host does) leaves nothing for the next load to read when
    // that row is the only change since the store saw the table; otherwise
    // the load reads the table and makes only what differs.
    void aTakenRowLeavesTheNextLoadNothingToReadWhenItWasTheOnlyChange_data() {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<bool>("readsAgain");
        QTest::newRow("a new row") << QStringList{"INSERT INTO doctors (id, title, email, created_at, updated_at) "
                                                  "VALUES ('n', 'N', '', 7, 7)"}
                                   << QStringList{"n"} << false;
        QTest::newRow("a changed row") << QStringList{"UPDATE doctors SET title = 'B2' WHERE id = 'b'"}
                                       << QStringList{"b"} << false;
        QTest::newRow("a deleted row") << QStringList{"DELETE FROM doctors WHERE id = 'b'"} << QStringList{"b"}
                                       << false;
        QTest::newRow("two rows taken together")
            << QStringList{"UPDATE doctors SET title = 'B2' WHERE id = 'b'",
                           "INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('n', 'N', '', 7, 7)"}
            << QStringList{"b", "n"} << false;
        // "a" changed too but is not among the ids taken, so memory does not know of it and the
        // table has to be read.
        QTest::newRow("another row changed too")
            << QStringList{"UPDATE doctors SET title = 'B2' WHERE id = 'b'", "UPDATE doctors SET title = 'A2' WHERE id = 'a'"}
            << QStringList{"b"} << true;
        // One statement touches two ids. Taking in "b" shows that it is gone, but nothing tells of
        // "z", which the next load must find.
        QTest::newRow("an id changed to one not taken") << QStringList{"UPDATE doctors SET id = 'z' WHERE id = 'b'"}
                                                        << QStringList{"b"} << true;
        // "elsewhere" is not SQL but a mark for the test, which then changes "c" through a second
        // connection. Taking in "b" does not cover that change.
        QTest::newRow("another connection wrote too") << QStringList{"UPDATE doctors SET title = 'B2' WHERE id = 'b'",
                                                                     "elsewhere"}
                                                      << QStringList{"b"} << true;
    }
    void aTakenRowLeavesTheNextLoadNothingToReadWhenItWasTheOnlyChange() {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, taken);
        QFETCH(bool, readsAgain);
        auto store = storeOverRows("('a', 'A', '', 10, 10), ('b', 'B', '', 5, 5), ('c', 'C', '', 1, 1)");
        QCOMPARE(store->docs().keys(), (QStringList{"a", "b", "c"}));
        for (const QString& statement : sql) {
            if (statement == "elsewhere") {
                QCOMPARE(test::RawSqlite(_home->databaseFile()).exec("UPDATE doctors SET title = 'C2' WHERE id = 'c'"),
                         QString());
                continue;
            }
            auto done = db::DatabaseHelper::database().then(
                [statement](const db::Database& database) { return database.execute(statement); });
            QVERIFY(test::waitSettled(done));
            QCOMPARE(test::settledError(done), QString());
        }
        QVERIFY(test::waitSettled(store->takeStoredRows(taken)));
        QVERIFY(test::runQueued());
        // Both counters are noted after the ids were taken in, so the rows made for that do not
        // count against the load.
        const int reads = store->tableReads();
        const qint64 modeled = store->modeledRows();
        QVERIFY(test::waitSettled(store->load()));
        QVERIFY(test::runQueued());
        QCOMPARE(store->tableReads(), reads + (readsAgain ? 1 : 0));
        // With no read there is nothing to make records from, so the count of rows made stays the
        // same too.
        if (!readsAgain) QCOMPARE(store->modeledRows(), modeled);
        holdsAFreshRead(*store);
    }

    // A record changed straight through the store's map holds what no row
    // tells: the next read makes every row again and memory follows the
    // table.
    void aRecordChangedPastTheStoreIsReadAgain() {
        auto store = storeOverRows("('a', 'A', '', 10, 10), ('b', 'B', '', 5, 5)");
        QCOMPARE(store->docs().keys(), (QStringList{"a", "b"}));
        Memo changed = *store->find("a");
        changed.title = "not stored";
        // Both calls go to the map and not through the store's set or deleteItem, so no row is
        // written or deleted. Memory now has a title the table does not know and lacks "b".
        store->observableDict.set(changed);
        store->observableDict.remove("b");
        // A small change from another connection, needed to make the next load read the table at
        // all.
        QCOMPARE(test::RawSqlite(_home->databaseFile()).exec("UPDATE doctors SET updated_at = 11 WHERE id = 'a'"),
                 QString());
        const qint64 modeled = store->modeledRows();
        QVERIFY(test::waitSettled(store->load()));
        // One row changed in the file, yet both are made: "a" gets its stored title back, and "b",
        // untouched in the table, returns to memory.
        QCOMPARE(store->modeledRows() - modeled, qint64(2));
        QCOMPARE(store->find("a")->title, QString("A"));
        holdsAFreshRead(*store);
    }

private:
    // Each store made here loads the same table by itself as it starts, so a second one serves as
    // the reference for what the file holds. All of them share the archived state, which must
    // outlive them.
    std::unique_ptr<MemoStore> makeStore() {
        return std::make_unique<MemoStore>(QStringLiteral("doctors"), &Memo::fromJson, false, *_archived);
    }
    // A store that has read a table of these rows (of id, title, email,
    // created_at and updated_at).
    std::unique_ptr<MemoStore> storeOverRows(const QString& rows) {
        {
            // The scope ends the raw connection before the store is made. The rows are pasted into
            // the statement as they are, so callers pass complete value lists.
            test::RawSqlite raw(dbFileAfterCreate());
            const QString error =
                raw.exec("INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES " + rows);
            // A warning and not a QCOMPARE, because that macro returns without a value and this
            // function has to return a store. Callers check the keys right afterwards, which
            // catches rows that did not go in.
            if (!error.isEmpty()) qWarning("%s", qPrintable(error));
        }
        auto store = makeStore();
        test::waitSettled(store->firstLoad());
        return store;
    }
    // Memory holds, in records and order, what a fresh store reads.
    void holdsAFreshRead(const MemoStore& store) {
        auto fresh = makeStore();
        QVERIFY(test::waitSettled(fresh->firstLoad()));
        // The keys are compared first, for order and for presence. The next line depends on it, as
        // it dereferences what find() gives for each id. A failure returns from this helper alone,
        // so a test with more steps has to ask currentTestFailed().
        QCOMPARE(store.docs().keys(), fresh->docs().keys());
        fresh->docs().forEach([&](const Memo& m) { QCOMPARE(*store.find(m.id), m); });
    }
    // Opens the database once so the file has its schema, then closes it.
    QString dbFileAfterCreate() {
        auto opened = db::DatabaseHelper::database();
        test::waitSettled(opened);
        test::waitSettled(db::DatabaseHelper::close());
        return _home->databaseFile();
    }

    // Removed in cleanup, after the stores of the test, which are local to it, have been
    // destroyed.
    std::unique_ptr<test::TemporaryHome> _home;
    std::unique_ptr<ObservableState<bool>> _archived;
};

// The class with Q_OBJECT is declared in this source and not in a header, so the moc output has to
// be included here, below the class, for the program to link.
KALVO_CORE_TEST_MAIN(TestOfflineStore)
#include "test_offline_store.moc"
