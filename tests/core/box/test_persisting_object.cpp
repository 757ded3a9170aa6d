// Persisting observables and SaveLocal: what the initial load notifies and
// writes, writes inside `silently`, stored texts that are not objects,
// boxes that cannot be opened, and the StorageException of every step.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/box/json_fields.h"
#include "core/box/observable_persisting_object.h"
#include "core/box/save_local.h"
#include "support/console_capture.h"
#include "support/log_capture.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// A minimal persisting object with one number and one text. The member initializers are the
// defaults that the tests expect whenever a load finds no entry or fails.
class Counter : public ObservablePersistingObject<Counter> {
public:
    // The name serves twice: it names the box file and is also the key of the one entry in it,
    // which is why the tests read get("counter_empty") from the box "counter_empty".
    explicit Counter(const QString& name) : ObservablePersistingObject(name) {}
    int count = 0;
    QString label = QStringLiteral("default");

    void fromJson(const Json& map) override {
        json_fields::read(map, "count", count, boxName());
        json_fields::read(map, "label", label, boxName());
    }
    // The tests compare the dumped text literally, as in {"count":2,"label":"default"}, so adding
    // or renaming a key here changes their expected strings.
    Json toJson() const override {
        Json out = Json::object();
        out["count"] = count;
        out["label"] = label.toStdString();
        return out;
    }
};

}  // namespace

// BoxStore::instance() is shared by all tests of the run, so isolation rests on two things: a
// fresh documents folder per test, and closing by name the boxes a test has opened.
class TestPersistingObject : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missingEntryKeepsDefaultsAndWritesNothing();
    void loadNotifiesWithoutWritingBack();
    void everyNotificationWritesAlsoWhenSilent();
    void storedTextThatIsNoObjectFailsReady_data();
    void storedTextThatIsNoObjectFailsReady();
    void unopenableBoxFailsReadyAndDropsWrites();
    void anObjectGoneBeforeItsBoxOpensIsNotLoaded();
    void filesDirFollowsDocumentsFolder();
    void saveLocalStoresInItsTwoBoxes();
    void saveLocalClearEmptiesBothFiles();
    void saveLocalFailuresNameTheStep();
    void storageExceptionTextForm();

private:
    void storeRaw(const QString& name, const QString& text);
    // Owns the folder on disk; resetting it deletes the folder with the box files inside.
    std::unique_ptr<QTemporaryDir> _documents;
    // Names that cleanup() closes. A test adds its names before opening anything, so that they are
    // closed even when a check returns early.
    QStringList _boxes;
};

void TestPersistingObject::init() {
    _documents = std::make_unique<QTemporaryDir>();
    // Must come before a box is opened, because filesDir() is derived from this folder at the time
    // of the call.
    test::setDocumentsDir(_documents->path());
}

// The order matters: queued calls run while their boxes are still open, then the boxes close, and
// the folder they lived in is deleted last.
void TestPersistingObject::cleanup() {
    QVERIFY(test::runQueued());
    for (const auto& name : std::as_const(_boxes)) BoxStore::instance().close(name);
    _boxes.clear();
    test::setDocumentsDir(QString());
    _documents.reset();
}

// Writes a value into a box file as a previous run would have left it.
void TestPersistingObject::storeRaw(const QString& name, const QString& text) {
    // Goes through the real store, so the file has the genuine frame format. The text is put under
    // the box's own name, the key that a persisting object loads.
    auto opening = BoxStore::instance().open(name, filesDir());
    QVERIFY(test::waitSettled(opening));
    QVERIFY(!opening.hasError());
    QVERIFY(test::waitSettled(opening.value()->put(name, text)));
    // Without closing, the object under test would meet a box that is already open instead of
    // reading the file.
    BoxStore::instance().close(name);
}

void TestPersistingObject::missingEntryKeepsDefaultsAndWritesNothing() {
    _boxes << "counter_empty";
    Counter counter("counter_empty");
    int notified = 0;
    // Attached before the event loop runs again, so a notification from the initial load would be
    // counted.
    counter.observe([&](Counter* const&) { ++notified; });
    QVERIFY(test::waitSettled(counter.ready()));
    QCOMPARE(test::settledError(counter.ready()), QString());
    // Notifications may arrive through the event queue; running it first keeps the zero below from
    // merely meaning "not yet".
    QVERIFY(test::runQueued());
    QCOMPARE(notified, 0);
    QCOMPARE(counter.count, 0);
    QCOMPARE(counter.label, QString("default"));
    const QString file = QDir(filesDir()).filePath("counter_empty.kvbox");
    // QFileInfo also reports 0 for a file that does not exist, so this checks that nothing was
    // written, whether or not opening creates the file.
    QCOMPARE(QFileInfo(file).size(), qint64(0));

    // The first notification writes.
    counter.count = 2;
    counter.notifyAndPersist();
    QVERIFY(test::waitSettled(counter.writesDone()));
    QCOMPARE(*counter.box().value()->get("counter_empty"), QString(R"({"count":2,"label":"default"})"));
}

void TestPersistingObject::loadNotifiesWithoutWritingBack() {
    _boxes << "counter_load";
    storeRaw("counter_load", R"({"count":5,"label":"stored"})");
    const QString file = QDir(filesDir()).filePath("counter_load.kvbox");
    // Box writes append frames, so a write back after the load would make the file longer than
    // this.
    const qint64 sizeBefore = QFileInfo(file).size();

    Counter counter("counter_load");
    QList<int> seen;
    counter.observe([&](Counter* const& c) { seen << c->count; });
    QCOMPARE(counter.count, 0);  // construction does not wait
    QVERIFY(test::waitSettled(counter.ready()));
    QVERIFY(!counter.ready().hasError());
    QCOMPARE(counter.count, 5);
    QCOMPARE(counter.label, QString("stored"));
    // The notification can come after ready has settled, hence the polling. The queue is then run
    // once more, so that a late write would show in the size check.
    QTRY_COMPARE(seen, QList<int>{5});
    QVERIFY(test::runQueued());
    QCOMPARE(QFileInfo(file).size(), sizeBefore);
}

void TestPersistingObject::everyNotificationWritesAlsoWhenSilent() {
    _boxes << "counter_silent";
    Counter counter("counter_silent");
    QVERIFY(test::waitSettled(counter.ready()));
    int notified = 0;
    counter.observe([&](Counter* const&) { ++notified; });

    // Silence holds back the observers but not the write: count 3 reaches the box while notified
    // stays 0.
    counter.silently([&] {
        counter.count = 3;
        counter.notifyAndPersist();
    });
    QVERIFY(test::waitSettled(counter.writesDone()));
    QVERIFY(test::runQueued());
    QCOMPARE(notified, 0);
    QCOMPARE(*counter.box().value()->get("counter_silent"), QString(R"({"count":3,"label":"default"})"));

    // Writes keep their order; the text is the object as it was when notified.
    counter.count = 4;
    counter.notifyAndPersist();
    counter.label = "later";
    counter.notifyAndPersist();
    QVERIFY(test::waitSettled(counter.writesDone()));
    // Two texts were queued, first 4 with "default", then 4 with "later". Had the writes changed
    // places, the box would now hold "default".
    QCOMPARE(*counter.box().value()->get("counter_silent"), QString(R"({"count":4,"label":"later"})"));
    // Two and not three: the notification made inside silently is not delivered afterwards either.
    QTRY_COMPARE(notified, 2);
}

// The first three rows are valid JSON of another kind, while "not JSON" cannot be parsed at all.
// The test expects the same message for both sorts.
void TestPersistingObject::storedTextThatIsNoObjectFailsReady_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("list") << "[1,2]";
    QTest::newRow("text") << "\"count\"";
    QTest::newRow("number") << "42";
    QTest::newRow("not JSON") << "{count: 5";
    QTest::newRow("empty") << "";
}

void TestPersistingObject::storedTextThatIsNoObjectFailsReady() {
    QFETCH(QString, stored);
    // The rows can share one box name because init() and cleanup() also run around each row,
    // giving it a new folder and a closed box.
    _boxes << "counter_bad";
    storeRaw("counter_bad", stored);
    Counter counter("counter_bad");
    int notified = 0;
    counter.observe([&](Counter* const&) { ++notified; });
    QVERIFY(test::waitSettled(counter.ready()));
    QCOMPARE(test::settledError(counter.ready()), QString("The stored value of counter_bad is not a JSON object."));
    QCOMPARE(counter.count, 0);
    QCOMPARE(counter.label, QString("default"));
    QVERIFY(test::runQueued());
    QCOMPARE(notified, 0);
}

void TestPersistingObject::unopenableBoxFailsReadyAndDropsWrites() {
    // The documents "folder" is a plain file: no box folder can be made in it.
    QFile blocker(_documents->filePath("not-a-folder"));
    // Opening for writing creates the file, which then takes the path where a folder would be
    // needed.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::setDocumentsDir(blocker.fileName());

    // In place before the object exists, so that messages logged from its first step on are
    // captured.
    test::LogCapture log;
    Counter counter("counter_unopenable");
    QVERIFY(test::waitSettled(counter.ready()));
    QVERIFY(test::settledError(counter.ready()).startsWith("Could not create the folder"));

    counter.count = 1;
    counter.notifyAndPersist();
    // writesDone settles although the box never opened. The write is given up and its cause goes
    // to the log, so a caller waiting here does not hang.
    QVERIFY(test::waitSettled(counter.writesDone()));
    QVERIFY(log.containsPlain("Unhandled error in writing box \"counter_unopenable\": Could not create the folder"));
}

// Its initial load never runs into it; `ready` is dropped with it.
void TestPersistingObject::anObjectGoneBeforeItsBoxOpensIsNotLoaded() {
    _boxes << "counter_gone";
    storeRaw("counter_gone", R"({"count":5,"label":"stored"})");
    auto counter = std::make_unique<Counter>("counter_gone");
    // This copy outlives the object and lets the test see what becomes of the pending load.
    const Pending<void> ready = counter->ready();
    // No event loop has run since construction, so the object goes away while its load is still
    // outstanding.
    counter.reset();
    QTRY_VERIFY(ready.isDropped());
    // Dropped is a state of its own: such a pending does not count as settled.
    QVERIFY(!ready.isSettled());
}

void TestPersistingObject::filesDirFollowsDocumentsFolder() {
    QCOMPARE(filesDir(), QDir(_documents->path()).filePath("kalvo-files"));
    safeHiveInit();
    // The store's default folder is the documents folder itself, not the "kalvo-files" folder
    // below it that filesDir() returns.
    QCOMPARE(BoxStore::instance().defaultFolder(), _documents->path());
}

void TestPersistingObject::saveLocalStoresInItsTwoBoxes() {
    _boxes << "settings_global-mainoffline_mode" << "settings_global-metaoffline_mode";
    SaveLocal storage;
    // The keys are put in reverse alphabetical order. getAll() below gives "a" before "b", which
    // matches the order of the keys (currency before start) and not the order of insertion.
    QVERIFY(test::waitSettled(storage.put({{"start_day_of_wk", "b"}, {"currency_______", "a"}})));
    QVERIFY(test::waitSettled(storage.putVersion()));
    QVERIFY(test::waitSettled(storage.putDeferred({{"x", 1}})));
    auto all = storage.getAll();
    QVERIFY(test::waitSettled(all));
    // Version and deferred data do not appear here, since they are kept in the meta box.
    QCOMPARE(all.value(), (QStringList{"a", "b"}));

    const QDir folder(filesDir());
    QVERIFY(folder.exists("settings_global-mainoffline_mode.kvbox"));
    QVERIFY(folder.exists("settings_global-metaoffline_mode.kvbox"));
    auto meta = storage.metaHiveBox().value();
    // Both meta entries are stored as text under a "meta:" prefix, the version as "0" and the
    // deferred data as compact JSON.
    QCOMPARE(*meta->get("meta:version"), QString("0"));
    QCOMPARE(*meta->get("meta:deferred"), QString(R"({"x":1})"));
}

void TestPersistingObject::saveLocalClearEmptiesBothFiles() {
    _boxes << "settings_global-mainoffline_mode" << "settings_global-metaoffline_mode";
    SaveLocal storage;
    // One entry goes into each box first, so that both files have something to lose.
    QVERIFY(test::waitSettled(storage.put({{"currency_______", "EUR"}})));
    QVERIFY(test::waitSettled(storage.putDeferred({{"x", 1}})));
    auto clearing = storage.clear();
    QVERIFY(test::waitSettled(clearing));
    QCOMPARE(test::settledError(clearing), QString());
    const QDir folder(filesDir());
    // Clearing leaves empty files rather than appending further frames; the lengths below check
    // the open boxes as well.
    QCOMPARE(QFileInfo(folder.filePath("settings_global-mainoffline_mode.kvbox")).size(), qint64(0));
    QCOMPARE(QFileInfo(folder.filePath("settings_global-metaoffline_mode.kvbox")).size(), qint64(0));
    QCOMPARE(storage.mainHiveBox().value()->length(), qsizetype(0));
    QCOMPARE(storage.metaHiveBox().value()->length(), qsizetype(0));
}

void TestPersistingObject::saveLocalFailuresNameTheStep() {
    QFile blocker(_documents->filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::setDocumentsDir(blocker.fileName());
    SaveLocal storage;

    // Generic because the pendings carry different value types; getAll(), for one, yields a list.
    auto expectFailure = [](const auto& pending, const QString& step) {
        QVERIFY(test::waitSettled(pending));
        QVERIFY(pending.hasError());
        try {
            // The error is held as an exception_ptr, so it has to be rethrown to check its type
            // and read its message.
            std::rethrow_exception(pending.error());
        } catch (const StorageException& e) {
            // The step's text is put in front of the original cause, giving "Failed to put
            // version: Could not create the folder...".
            QVERIFY2(e.message().startsWith(step + "Could not create the folder"), qPrintable(e.message()));
            QCOMPARE(e.toString(), "StorageException: " + e.message());
        } catch (...) {
            QFAIL("not a StorageException");
        }
    };
    // All five calls use the same storage object, so one failed step does not stop the next from
    // reporting under its own name.
    expectFailure(storage.getAll(), "Failed to get all values: ");
    expectFailure(storage.put({{"k", "v"}}), "Failed to put entries: ");
    expectFailure(storage.putDeferred(nlohmann::ordered_json::object()), "Failed to put deferred data: ");
    expectFailure(storage.putVersion(), "Failed to put version: ");
    expectFailure(storage.clear(), "Failed to clear storage: ");
}

void TestPersistingObject::storageExceptionTextForm() {
    const StorageException e("Failed to put entries: disk full");
    QCOMPARE(e.toString(), QString("StorageException: Failed to put entries: disk full"));
    // what() carries the class name in front, like toString(), whereas errorText() gives the bare
    // message.
    QCOMPARE(QString::fromUtf8(e.what()), e.toString());
    QCOMPARE(errorText(std::make_exception_ptr(e)), QString("Failed to put entries: disk full"));
}

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
KALVO_CORE_TEST_MAIN(TestPersistingObject)
#include "test_persisting_object.moc"
