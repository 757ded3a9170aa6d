// The generic store: which records `present` shows, archiving in memory,
// the load from a box with its single notification, and change processing
// that writes changed records to the box (and keeps them pending when the
// write fails).
#include <QTemporaryDir>

#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/store.h"
#include "support/log_capture.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// The smallest record the store template takes.
struct Note {
    QString id;
    // Three states matter here: unset leaves the key out of the JSON, while true and false are
    // both written. A record that was archived and then restored therefore differs from one that
    // was never archived.
    std::optional<bool> archived;
    QString text;
    // Not part of toJson, so a locked record comes back unlocked after a round trip through the
    // box.
    bool lockedForUser = false;

    bool locked() const { return lockedForUser; }
    // ordered_json keeps insertion order: id, archived, text. changesAreWrittenToTheBox compares
    // whole strings, so reordering these lines breaks it.
    nlohmann::ordered_json toJson() const {
        nlohmann::ordered_json out = {{"id", id.toStdString()}};
        if (archived) out["archived"] = *archived;
        if (!text.isEmpty()) out["text"] = text.toStdString();
        return out;
    }
    // Missing keys are tolerated: id and text become empty strings and archived stays unset. A
    // value of another type, even null for archived, makes the JSON library throw.
    static Note fromJson(const nlohmann::ordered_json& map) {
        Note n;
        n.id = QString::fromStdString(map.value("id", std::string()));
        if (map.contains("archived")) n.archived = map["archived"].get<bool>();
        n.text = QString::fromStdString(map.value("text", std::string()));
        return n;
    }
};

using NoteStore = Store<Note>;

Note note(const QString& id, std::optional<bool> archived = std::nullopt, bool locked = false) {
    return Note{id, archived, "text of " + id, locked};
}

// Change processing runs once the notification is delivered, the box write
// after that; both go through the delivery queue.
bool written(const NoteStore& store) {
    // Both conditions are needed. Before the notification is delivered pendingChanges is still
    // empty, so on its own it would look finished too early. The result is false after five
    // seconds, hence the QVERIFY around each call.
    return QTest::qWaitFor(
        [&] { return DeliveryQueue::instance().isEmpty() && store.pendingChanges.isEmpty(); }, 5000);
}

const QString kBox = QStringLiteral("notes_test");

}  // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void presentLeavesOutArchivedAndLocked_data();
    void presentLeavesOutArchivedAndLocked();
    void archiveChangesTheFlagInMemory();
    void docsIsASnapshot();
    void initRegistersOnce();
    void changesAreWrittenToTheBox();
    void loadFromBoxNotifiesOnceAndWritesNothing();
    void removedRecordStaysInTheBox();
    void failedBoxWriteKeepsIdsPending();
    void demoModeRedrawsAfterEveryChange();
    void changesDuringABoxLoadStay();

private:
    std::unique_ptr<NoteStore> boxStore();
    std::unique_ptr<QTemporaryDir> _documents;
    // Shared by the stores of a test, which must see later changes to it:
    // presentLeavesOutArchivedAndLocked sets it only after the store is built and filled.
    ObservableState<bool> _showArchived{false};
};

void TestStore::init() {
    _documents = std::make_unique<QTemporaryDir>();
    test::setDocumentsDir(_documents->path());
    _showArchived.set(false);
}

void TestStore::cleanup() {
    // Deliveries still queued by the finished test run while its boxes are open. The queue is
    // drained again after closing, so that nothing queued is left when the folder goes away.
    QVERIFY(test::runQueued());
    SaveLocal names(kBox);
    BoxStore::instance().close(names.mainBoxName());
    BoxStore::instance().close(names.metaBoxName());
    QVERIFY(test::runQueued());
    test::setDocumentsDir(QString());
    _documents.reset();
}

std::unique_ptr<NoteStore> TestStore::boxStore() {
    // The first argument is the demo flag; demoModeRedrawsAfterEveryChange passes true instead.
    auto store = std::make_unique<NoteStore>(false, &Note::fromJson, _showArchived);
    store->init();
    // Set after init, so a new store starts without the box's records. Tests that want them call
    // load themselves.
    store->local = std::make_shared<SaveLocal>(kBox);
    return store;
}

void TestStore::presentLeavesOutArchivedAndLocked_data() {
    QTest::addColumn<bool>("showArchived");
    QTest::addColumn<QStringList>("shown");
    // Of the five records, the two locked ones are missing from both rows. "restored" has archived
    // set to false, which counts as not archived, so it shows either way.
    QTest::newRow("archived hidden") << false << QStringList{"plain", "restored"};
    QTest::newRow("archived shown") << true << QStringList{"plain", "archived", "restored"};
}

void TestStore::presentLeavesOutArchivedAndLocked() {
    QFETCH(bool, showArchived);
    QFETCH(QStringList, shown);
    NoteStore store(false, &Note::fromJson, _showArchived);
    store.set(note("plain"));
    store.set(note("archived", true));
    store.set(note("locked", std::nullopt, true));
    store.set(note("restored", false));
    store.set(note("locked archived", true, true));
    _showArchived.set(showArchived);
    QCOMPARE(store.present().keys(), shown);
    QCOMPARE(store.docs().size(), 5);
}

void TestStore::archiveChangesTheFlagInMemory() {
    NoteStore store(false, &Note::fromJson, _showArchived);
    store.set(note("a"));
    // Delivers the add event before the observer exists, so that `seen` holds only what archiving
    // causes.
    QVERIFY(test::runQueued());
    QList<DictEvents> seen;
    store.observableDict.observe([&](const DictEvents& e) { seen << e; });

    store.archive("a");
    QCOMPARE(store.get("a")->archived, std::optional<bool>(true));
    store.unarchive("a");
    QCOMPARE(store.get("a")->archived, std::optional<bool>(false));
    // An unknown id must neither create a record nor notify, which is why `seen` still ends with
    // two entries.
    store.archive("missing");
    QVERIFY(!store.has("missing"));
    QVERIFY(test::runQueued());
    const DictEvents modifyA{{DictEventType::modify, "a"}};
    QCOMPARE(seen, (QList<DictEvents>{modifyA, modifyA}));
}

void TestStore::docsIsASnapshot() {
    NoteStore store(false, &Note::fromJson, _showArchived);
    store.set(note("a"));
    const auto before = store.docs();
    store.set(note("b"));
    QCOMPARE(before.keys(), QStringList{"a"});
    QCOMPARE(store.docs().keys(), (QStringList{"a", "b"}));
}

void TestStore::initRegistersOnce() {
    NoteStore store(false, &Note::fromJson, _showArchived);
    store.init();
    // Counted after the first init and again after two more. A second registration would process
    // each change twice.
    const auto observers = store.observableDict.observerCount();
    store.init();
    store.init();
    QCOMPARE(store.observableDict.observerCount(), observers);
    QCOMPARE(observers, size_t(1));
}

void TestStore::changesAreWrittenToTheBox() {
    auto store = boxStore();
    store->set(note("a"));
    store->set(note("b", true));
    QVERIFY(written(*store));
    auto box = store->local->mainHiveBox();
    QVERIFY(test::waitSettled(box));
    QCOMPARE(box.value()->get("a"), std::optional<QString>(R"({"id":"a","text":"text of a"})"));
    QCOMPARE(box.value()->get("b"), std::optional<QString>(R"({"id":"b","archived":true,"text":"text of b"})"));
    // Archiving goes through change processing too.
    store->unarchive("b");
    // Polls, because the write happens only after the queued notification has been delivered.
    QTRY_COMPARE(box.value()->get("b"), std::optional<QString>(R"({"id":"b","archived":false,"text":"text of b"})"));
}

void TestStore::loadFromBoxNotifiesOnceAndWritesNothing() {
    {
        auto writer = boxStore();
        // Written in the order z, m, so that the key order m, z after the load cannot be mistaken
        // for insertion order.
        writer->set(note("z"));
        writer->set(note("m"));
        QVERIFY(written(*writer));
    }
    SaveLocal names(kBox);
    const QString file = QDir(filesDir()).filePath(names.mainBoxName() + ".kvbox");
    const qint64 size = QFileInfo(file).size();
    QVERIFY2(size > 0, qPrintable(file));

    auto store = boxStore();
    store->set(note("only in memory"));
    // This record reaches the box as well, which is why the load below returns it between "m" and
    // "z".
    QVERIFY(written(*store));
    const qint64 sizeWithThird = QFileInfo(file).size();
    QList<DictEvents> seen;
    store->observableDict.observe([&](const DictEvents& e) { seen << e; });

    auto loading = store->load();
    QVERIFY(test::waitSettled(loading));
    QCOMPARE(test::settledError(loading), QString());
    QVERIFY(test::runQueued());
    // Box key order, and the record that only the box did not hold is gone.
    QCOMPARE(store->docs().keys(), (QStringList{"m", "only in memory", "z"}));
    // One event with kIgnoreViewId stands for the whole load, instead of one event for each
    // record.
    QCOMPARE(seen, (QList<DictEvents>{{{DictEventType::modify, kIgnoreViewId}}}));
    // The load replaces the records in memory, and that must not be taken for a change to save: a
    // write would make the file grow.
    QCOMPARE(QFileInfo(file).size(), sizeWithThird);
}

void TestStore::removedRecordStaysInTheBox() {
    auto store = boxStore();
    store->set(note("a"));
    QVERIFY(written(*store));
    store->observableDict.remove("a");
    store->observableDict.clear();
    QVERIFY(test::runQueued());
    auto box = store->local->mainHiveBox();
    QVERIFY(box.value()->get("a").has_value());
    // The next write leaves out what is gone.
    store->set(note("b"));
    // Waiting for "b" proves that a write took place after the removal, so the checks on "a" that
    // follow mean something.
    QTRY_VERIFY(box.value()->get("b").has_value());
    QVERIFY(box.value()->get("a").has_value());
    // The id that marks a clear is only an event marker and must not end up as a key in the box.
    QVERIFY(!box.value()->get(kRemovedAllId).has_value());
}

void TestStore::failedBoxWriteKeepsIdsPending() {
    auto store = boxStore();
    store->set(note("a"));
    QVERIFY(written(*store));
    // A closed box refuses writes.
    BoxStore::instance().close(store->local->mainBoxName());
    test::LogCapture log;
    store->set(note("b"));
    // written() cannot be used here, since it waits for pendingChanges to become empty. The log
    // line tells that the write was tried and failed.
    QTRY_VERIFY(log.containsPlain("Failed to put entries: "));
    QVERIFY(test::runQueued());
    QVERIFY(store->pendingChanges.contains("b"));
}

void TestStore::demoModeRedrawsAfterEveryChange() {
    NoteStore store(true, &Note::fromJson, _showArchived);
    store.init();
    QList<DictEvents> seen;
    store.observableDict.observe([&](const DictEvents& e) { seen << e; });
    store.set(note("a"));
    QVERIFY(test::runQueued());
    // The add is followed by one redraw event. The redraw must not cause another redraw, or the
    // list would go on growing.
    QCOMPARE(seen, (QList<DictEvents>{{{DictEventType::add, "a"}}, {{DictEventType::modify, kIgnoreViewId}}}));
}

// Records set or archived right after a load starts are kept as set when
// the load's result arrives, and reach the box.
void TestStore::changesDuringABoxLoadStay() {
    {
        auto writer = boxStore();
        writer->set(note("a"));
        writer->set(note("b"));
        QVERIFY(written(*writer));
    }
    auto store = boxStore();
    QVERIFY(test::waitSettled(store->load()));
    QCOMPARE(store->docs().keys(), (QStringList{"a", "b"}));

    // The three changes below are made without returning to the event loop, so the load is still
    // under way, as the isSettled check confirms. They cover an overwrite, a new record and an
    // archive.
    auto loading = store->load();
    Note edited = note("a");
    edited.text = "edited";
    store->set(edited);
    store->set(note("new"));
    store->archive("b");
    QVERIFY(!loading.isSettled());
    QVERIFY(test::waitSettled(loading));
    QVERIFY(written(*store));
    QCOMPARE(store->get("a")->text, QString("edited"));
    QVERIFY(store->has("new"));
    QCOMPARE(store->get("b")->archived, std::optional<bool>(true));

    // Loading again replaces memory with the box's content, so the same values now prove that the
    // changes were saved.
    QVERIFY(test::waitSettled(store->load()));
    QCOMPARE(store->docs().keys(), (QStringList{"a", "b", "new"}));
    QCOMPARE(store->get("a")->text, QString("edited"));
    QCOMPARE(store->get("b")->archived, std::optional<bool>(true));
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file.
KALVO_CORE_TEST_MAIN(TestStore)
#include "test_store.moc"
