// Observables: delivery order and timing, silent changes, dict events, a
// feed heard without its values.
#include <QTimer>
#include <memory>

#include "core/observable_dict.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {
// Checks that a change to an observable state or dict is delivered later, through a queue, to
// observers and stream listeners, and that the ordered record map beneath the dict keeps its
// places. Most tests register a listener that appends to a local list, make changes, let the queue
// run and compare the list. The record map tests write maps as short texts, build them block by
// block and read them back in order. A test must let the event loop or the queue run before it
// expects a delivery, since nothing arrives inside the changing call.
struct Rec {
    QString id;
    int v = 0;
};

// An observer given as an object and a member function, so that the same pair can be registered or
// removed a second time. The ids pile up in seen, so a double call would show as a repeated id.
struct Watcher {
    QStringList seen;
    void onEvents(const DictEvents& events) {
        for (const auto& e : events) seen << e.id;
    }
};

// Turns one notification into text such as "add:c,add:a". Events keep their order and are joined
// by commas, which leaves "|" free to separate whole notifications.
QString describe(const DictEvents& events) {
    QStringList parts;
    for (const auto& e : events) {
        const char* t = e.type == DictEventType::add ? "add" : e.type == DictEventType::modify ? "modify" : "remove";
        parts << QString::fromLatin1(t) + ":" + e.id;
    }
    return parts.join(',');
}
}  // namespace

// Each test builds its own observables, so no registration carries over. A slot whose name ends in
// _data supplies the rows for the slot of the same name.
class TestObservables : public QObject {
    Q_OBJECT
private slots:
    void notificationInTimerArrivesBeforeNextDueTimer();
    void notificationIsNotDeliveredInsideTheCall();
    void silentlyDropsNotDefers();
    void throwingObserverIsLoggedAndNextStillRuns();
    void throwingSilentActionIsLoggedAndDepthRestored();
    void observeTwiceRegistersOnce();
    void unObserveRemoves();
    void observerRemovingItselfDuringTheCall();
    void observersAddedOrRemovedDuringTheCall();
    void dictEvents_data();
    void dictEvents();
    void setAllKeepsPositionAndReportsAdd();
    void docsIsASnapshot();
    void recordMapFromBlocks_data();
    void recordMapFromBlocks();
    void recordMapKeepsPlacesAfterChanges();
    void recordMapFindsEveryRecordThroughManyChanges();
    void movingSeveralRecordsIsMovingEachInTurn_data();
    void movingSeveralRecordsIsMovingEachInTurn();
    void setAllOfAMapTakesItOver();
    void stateCallSemantics();
    void changesAreHeardWithoutTheirValues();
    void cancelledSubscriptionReceivesNothing();
};

// The set call in the first timer only queues its notification, so "first-timer-done" is noted
// first. The queue then runs before the second timer, although that one is already due, and the
// observer hears the change ahead of the stream listener.
void TestObservables::notificationInTimerArrivesBeforeNextDueTimer() {
    ObservableDict<Rec> dict;
    QStringList order;
    dict.observe([&](const DictEvents&) { order << "observer"; });
    auto view = dict.stream().listen([&](const DictEvents&) { order << "view"; });

    // Both timers are due at once; the first notifies, the second records.
    QTimer first, second;
    first.setSingleShot(true);
    second.setSingleShot(true);
    QObject::connect(&first, &QTimer::timeout, [&] {
        dict.set({"a", 1});
        order << "first-timer-done";
    });
    QObject::connect(&second, &QTimer::timeout, [&] { order << "second-timer"; });
    first.start(0);
    second.start(0);
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order, (QStringList{"first-timer-done", "observer", "view", "second-timer"}));
}

void TestObservables::notificationIsNotDeliveredInsideTheCall() {
    ObservableState<int> state(0);
    int calls = 0;
    state.observe([&](const int&) { ++calls; });
    state.set(5);
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
}

// Changes made silently still reach the map but their notifications are lost. The inner silently
// call ends before the outer one, and its end must not bring back notifications early.
void TestObservables::silentlyDropsNotDefers() {
    ObservableDict<Rec> dict;
    QList<DictEvents> delivered;
    dict.observe([&](const DictEvents& e) { delivered << e; });
    dict.silently([&] {
        dict.clear();
        dict.setAll({{"a", 1}, {"b", 2}});
        dict.silently([&] { dict.set({"c", 3}); });
    });
    // Called after the silent block, so this is the one notification that arrives. It comes as a
    // modify event with a reserved id in place of a record's.
    dict.notifyView();
    QVERIFY(test::runQueued());
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(describe(delivered.first()), QString("modify:__ignore_view__"));
    QCOMPARE(dict.map().keys(), (QList<QString>{"a", "b", "c"}));
}

// The exception is caught around the single observer: it is logged as one SEVERE record and the
// next observer still gets the value.
void TestObservables::throwingObserverIsLoggedAndNextStillRuns() {
    test::LogCapture log;
    ObservableState<int> state(0);
    bool secondRan = false;
    state.observe([](const int&) { throw KalvoError("boom"); });
    state.observe([&](const int&) { secondRan = true; });
    state.set(1);
    QTRY_VERIFY(secondRan);
    QCOMPARE(log.records().size(), size_t(1));
    QCOMPARE(log.records()[0].level, QString("SEVERE"));
    QCOMPARE(log.records()[0].message, QString("\x1b[31mError while trying to register an observer: boom\x1b[0m"));
}

// The exception stays inside silently, which logs it. The depth must be back at 0 afterwards, or
// later changes would go on being dropped.
void TestObservables::throwingSilentActionIsLoggedAndDepthRestored() {
    test::LogCapture log;
    ObservableState<int> state(0);
    state.silently([] { throw KalvoError("bad"); });
    QCOMPARE(state.silentDepth(), 0);
    QVERIFY(log.containsPlain("Error during silent modification: bad"));
}

// Registering the same object and method again returns the first registration's 0, even with
// another observer added in between. The count stays at 2 and the watcher hears "x" once.
void TestObservables::observeTwiceRegistersOnce() {
    ObservableDict<Rec> dict;
    Watcher w;
    QCOMPARE(dict.observe(&w, &Watcher::onEvents), 0);
    dict.observe([](const DictEvents&) {});
    QCOMPARE(dict.observe(&w, &Watcher::onEvents), 0);
    QCOMPARE(dict.observerCount(), size_t(2));
    dict.set({"x", 1});
    QTRY_COMPARE(w.seen, QStringList{"x"});
}

void TestObservables::unObserveRemoves() {
    ObservableDict<Rec> dict;
    Watcher w;
    dict.observe(&w, &Watcher::onEvents);
    dict.unObserve(&w, &Watcher::onEvents);
    dict.unObserve(&w, &Watcher::onEvents);  // not registered: nothing happens
    QCOMPARE(dict.observerCount(), size_t(0));
}

namespace {
// Reached by the observer below without captures: its own closure may be
// gone by the time it reads them.
ObservableState<int>* selfRemovingSubject = nullptr;
// Watches the observer's token without owning it, so it expires as soon as the closure holding the
// token is destroyed.
std::weak_ptr<int> selfRemovingState;
bool stateKeptDuringCall = false;
}  // namespace

// An observer that unregisters itself keeps its own state until it returns,
// and the observer after it is still called.
void TestObservables::observerRemovingItselfDuringTheCall() {
    ObservableState<int> state(0);
    selfRemovingSubject = &state;
    auto token = std::make_shared<int>(7);
    selfRemovingState = token;
    stateKeptDuringCall = false;
    const ObserverKey self = ObserverKey::named(&state, "self");
    // The token is moved into the closure, leaving the test no owner of its own. Whether the token
    // is alive therefore tells whether the closure's state is alive.
    state.observe(self, [token = std::move(token)](const int&) {
        // The key is built anew from the same object and name and still finds the registration, so
        // keys match by content.
        selfRemovingSubject->unObserve(ObserverKey::named(selfRemovingSubject, "self"));
        stateKeptDuringCall = !selfRemovingState.expired();
    });
    QStringList calls;
    state.observe([&calls](const int& v) { calls << "next:" + QString::number(v); });
    state.set(1);
    QTRY_COMPARE(calls, QStringList{"next:1"});
    QVERIFY(stateKeptDuringCall);
    QCOMPARE(state.observerCount(), size_t(1));
    // Released once the call is over.
    QVERIFY(selfRemovingState.expired());
    // A second change shows that the removal lasted: the remaining observer alone adds an entry.
    state.set(2);
    QTRY_COMPARE(calls, (QStringList{"next:1", "next:2"}));
    selfRemovingSubject = nullptr;
}

// Observers registered during a call hear the next notification, not the
// current one; an observer unregistered by an earlier one is not called.
void TestObservables::observersAddedOrRemovedDuringTheCall() {
    ObservableState<int> state(0);
    QStringList calls;
    // Made before the first observer, which captures it by reference and uses it to take out an
    // observer registered after itself.
    const ObserverKey removed = ObserverKey::named(&state, "removed");
    state.observe([&](const int& v) {
        calls << "first:" + QString::number(v);
        // The list is altered for value 1 alone; otherwise setting 2 would register another 64
        // observers.
        if (v != 1) return;
        state.unObserve(removed);
        // Enough new observers to move the list's storage.
        for (int i = 0; i < 64; ++i)
            state.observe([&calls, i](const int& n) {
                // One of the 64 writes to the list, which keeps the expected text short; the
                // others are there for their number.
                if (i == 0) calls << "added:" + QString::number(n);
            });
    });
    state.observe(removed, [&](const int& v) { calls << "removed:" + QString::number(v); });
    state.observe([&](const int& v) { calls << "last:" + QString::number(v); });
    state.set(1);
    QTRY_COMPARE(calls, (QStringList{"first:1", "last:1"}));
    state.set(2);
    // For value 2 the new observer comes after "last", because registrations are called in the
    // order they were made.
    QTRY_COMPARE(calls, (QStringList{"first:1", "last:1", "first:2", "last:2", "added:2"}));
    // 66 is the first observer, the last one and the 64 added; the removed one no longer counts.
    QCOMPARE(state.observerCount(), size_t(66));
}

// Steps in a script are separated by ";" and a step's id follows ":". In the expected text "|"
// separates notifications, so "set:a;set:a" gives two of them, an add and then a modify.
void TestObservables::dictEvents_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set new") << "set:a" << "add:a";
    QTest::newRow("set existing") << "set:a;set:a" << "add:a|modify:a";
    QTest::newRow("remove absent") << "remove:z" << "";
    QTest::newRow("remove present") << "set:a;remove:a" << "add:a|remove:a";
    QTest::newRow("clear empty") << "clear" << "remove:__removed_all__";
    QTest::newRow("notify view") << "view" << "modify:__ignore_view__";
}

void TestObservables::dictEvents() {
    QFETCH(QString, script);
    QFETCH(QString, expected);
    ObservableDict<Rec> dict;
    QStringList delivered;
    dict.observe([&](const DictEvents& e) { delivered << describe(e); });
    for (const auto& step : script.split(';')) {
        // A step such as "clear" or "view" has no second part, so parts[1] is read for set and
        // remove alone.
        const auto parts = step.split(':');
        if (parts[0] == "set") dict.set({parts[1], 1});
        if (parts[0] == "remove") dict.remove(parts[1]);
        if (parts[0] == "clear") dict.clear();
        if (parts[0] == "view") dict.notifyView();
    }
    QVERIFY(test::runQueued());
    QCOMPARE(delivered.join('|'), expected);
}

// A record already present is replaced where it stands but still reported as add. The events
// follow the order given, c then a, while the map's order stays a, b, c with c placed last.
void TestObservables::setAllKeepsPositionAndReportsAdd() {
    ObservableDict<Rec> dict;
    dict.set({"a", 1});
    dict.set({"b", 1});
    QString got;
    // Each delivery overwrites got, so the text compared is that of the latest notification, the
    // one from setAll.
    dict.observe([&](const DictEvents& e) { got = describe(e); });
    dict.setAll({{"c", 1}, {"a", 7}});
    QTRY_COMPARE(got, QString("add:c,add:a"));
    QCOMPARE(dict.map().keys(), (QList<QString>{"a", "b", "c"}));
    QCOMPARE(dict.find("a")->v, 7);
}

// The copy returned by docs must not follow later changes: it still holds one record after b is
// added.
void TestObservables::docsIsASnapshot() {
    ObservableDict<Rec> dict;
    dict.set({"a", 1});
    const auto before = dict.docs();
    dict.set({"b", 2});
    QCOMPARE(before.size(), 1);
    QVERIFY(!before.contains("b"));
}

namespace {

// Blocks as "a=1 b=2|c=3": ids and values, blocks apart by "|".
std::vector<QList<Rec>> blocksOf(const QString& text) {
    // Empty blocks are kept on purpose: "|a=1||b=2|" gives five blocks, three of them empty.
    // Within a block, extra spaces are skipped.
    std::vector<QList<Rec>> blocks;
    for (const QString& block : text.split('|')) {
        QList<Rec> records;
        for (const QString& item : block.split(' ', Qt::SkipEmptyParts))
            records.push_back({item.section('=', 0, 0), item.section('=', 1).toInt()});
        blocks.push_back(records);
    }
    return blocks;
}

// Writes the records in map order in the notation blocksOf reads, without block borders, so two
// maps divided differently compare equal. An id whose lookup fails or lands on another record adds
// a "lost:" entry, which makes the comparison fail.
QString contentsOf(const RecordMap<Rec>& map) {
    QStringList parts;
    map.forEach([&parts](const Rec& r) { parts << r.id + "=" + QString::number(r.v); });
    // Every id is found again at the record it names.
    for (const QString& id : map.keys())
        if (!map.find(id) || map.find(id)->id != id) parts << "lost:" + id;
    return parts.join(' ');
}

}  // namespace

void TestObservables::recordMapFromBlocks_data() {
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one block") << "a=1 b=2" << "a=1 b=2";
    QTest::newRow("several blocks") << "a=1|b=2 c=3|d=4" << "a=1 b=2 c=3 d=4";
    QTest::newRow("empty blocks") << "|a=1||b=2|" << "a=1 b=2";
    QTest::newRow("nothing") << "" << "";
    // A repeated id keeps its first place and its last value.
    QTest::newRow("repeat in a block") << "a=1 b=2 a=3 c=4" << "a=3 b=2 c=4";
    // The first block fixes the places of a and b. The later a=4 and b=5 only replace values, so c
    // is the one record added after them.
    QTest::newRow("repeat across blocks") << "a=1 b=2|c=3 a=4|b=5" << "a=4 b=5 c=3";
    // The middle block adds no record of its own, and b must still be found right after a.
    QTest::newRow("a block of repeats") << "a=1|a=2 a=3|b=4" << "a=3 b=4";
}

void TestObservables::recordMapFromBlocks() {
    QFETCH(QString, blocks);
    QFETCH(QString, expected);
    const RecordMap<Rec> map = RecordMap<Rec>::fromBlocks(blocksOf(blocks));
    QCOMPARE(contentsOf(map), expected);
    QCOMPARE(map.size(), qsizetype(expected.split(' ', Qt::SkipEmptyParts).size()));
    QStringList ids;
    for (const Rec& r : map.values()) ids << r.id;
    // Values and keys are walked separately and must agree on the order.
    QCOMPARE(ids, map.keys());
}

void TestObservables::recordMapKeepsPlacesAfterChanges() {
    RecordMap<Rec> map = RecordMap<Rec>::fromBlocks(blocksOf("a=1 b=2 c=3|d=4 e=5|f=6"));
    // Copied before any change, so that the end of the test can show the copy untouched by the
    // erasing and inserting done on the original.
    const RecordMap<Rec> before = map;
    // Removing renumbers the rest of its block only; later blocks are found.
    QVERIFY(map.erase("b"));
    QVERIFY(!map.erase("b"));
    QCOMPARE(contentsOf(map), QString("a=1 c=3 d=4 e=5 f=6"));
    QVERIFY(map.erase("d"));
    QVERIFY(map.erase("e"));  // empties its block
    QCOMPARE(contentsOf(map), QString("a=1 c=3 f=6"));
    // A new record goes last; a known one keeps its place.
    QVERIFY(map.insert("g", {"g", 7}));
    // The false result means that the id was known, not that nothing happened: the value is
    // replaced, as c=30 shows below.
    QVERIFY(!map.insert("c", {"c", 30}));
    QVERIFY(map.erase("a"));
    QCOMPARE(contentsOf(map), QString("c=30 f=6 g=7"));
    QCOMPARE(map.keys(), (QList<QString>{"c", "f", "g"}));
    // A copy taken before shares nothing that changed.
    QCOMPARE(contentsOf(before), QString("a=1 b=2 c=3 d=4 e=5 f=6"));
    // A cleared map must forget its ids as well as its records and be usable again at once.
    map.clear();
    QVERIFY(map.isEmpty() && !map.find("c"));
    QVERIFY(map.insert("x", {"x", 1}));
    QCOMPARE(contentsOf(map), QString("x=1"));
}

// Enough records that many ids share cells and the cells grow: after each
// kind of change every stored id finds its own record, every other none,
// the order is the one the changes make, and a copy keeps what it saw.
void TestObservables::recordMapFindsEveryRecordThroughManyChanges() {
    QString blocks;
    QList<QString> order;
    for (int i = 0; i < 3000; ++i) {
        // 3001 is prime and does not divide 7919, so the 3000 ids are all different and in
        // scattered order. One number below 3001 is left out, r1084, which gives the lookups an id
        // that was never stored.
        const QString id = "r" + QString::number(i * 7919 % 3001);
        // A "|" goes in before each 500th record after the start, which makes six blocks of 500.
        blocks += (i % 500 == 0 && i > 0 ? "|" : " ") + id + "=" + QString::number(i);
        order << id;
    }
    RecordMap<Rec> map = RecordMap<Rec>::fromBlocks(blocksOf(blocks));
    // Compares a map with a plain list of ids that the test changes in step with it. A failed
    // comparison returns from this lambda alone: the test is marked as failed, but its later steps
    // still run.
    const auto check = [&](const RecordMap<Rec>& m, const QList<QString>& ids) {
        QCOMPARE(m.keys(), ids);
        QVERIFY(!contentsOf(m).contains("lost:"));
        for (int i = 0; i < 3001; ++i) {
            const QString id = "r" + QString::number(i);
            QCOMPARE(m.contains(id), ids.contains(id));
        }
        // The numbers from orderOf need not be consecutive; they must grow along the map's order,
        // which is what comparing two places relies on.
        for (qsizetype i = 1; i < ids.size(); ++i) QVERIFY(m.orderOf(ids.at(i - 1)) < m.orderOf(ids.at(i)));
    };
    check(map, order);
    const RecordMap<Rec> first = map;
    // Erases every third record from index 2999 down to 2, 1000 in all. Going backwards keeps the
    // lower indices of the list valid while entries are removed.
    for (qsizetype i = order.size() - 1; i >= 0; i -= 3) {
        QVERIFY(map.erase(order.at(i)));
        order.removeAt(i);
    }
    check(map, order);
    for (int i = 0; i < 200; ++i) {
        const QString id = "n" + QString::number(i);
        const QString before = order.at(i * 7 % order.size());
        QVERIFY(map.insertBefore(before, id, {id, i}));
        // The place is looked up again because the list has grown with each insertion; the new id
        // takes the index of the one it goes before.
        order.insert(order.indexOf(before), id);
    }
    check(map, order);
    QList<std::pair<QString, QString>> moves;
    for (int i = 0; i < 100; ++i) {
        // Both ids are read from the list as the earlier moves left it, so the pairs describe
        // moves made one after another. moveAll receives them together later and must reach the
        // same order.
        const QString id = order.at(i * 13 % order.size());
        const QString before = order.at(i * 29 % order.size());
        moves.push_back({id, before});
        // For i = 0 both indices are 0, so the record would move before itself. The list skips
        // this, while the map is still given the pair and has to leave the record in place.
        if (id == before) continue;
        order.removeOne(id);
        order.insert(order.indexOf(before), id);
    }
    map.moveAll(moves);
    check(map, order);
    // Making room for more records may rearrange the storage but must not change order or lookups.
    map.reserve(10000);
    check(map, order);
    // The copy taken before the changes still has all 3000 records, each found under its own id.
    QCOMPARE(first.size(), 3000);
    QVERIFY(!contentsOf(first).contains("lost:"));
}

void TestObservables::movingSeveralRecordsIsMovingEachInTurn_data() {
    QTest::addColumn<QString>("blocks");
    // "id>before" pairs, in turn; "id>" moves to the end.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to the front") << "a=1 b=2|c=3" << "c>a" << "c=3 a=1 b=2";
    QTest::newRow("to the end") << "a=1 b=2|c=3" << "a>" << "b=2 c=3 a=1";
    QTest::newRow("into another block") << "a=1 b=2|c=3 d=4" << "a>d" << "b=2 c=3 a=1 d=4";
    // The second move depends on the first: d before a gives d a b c, then c before d gives c d a
    // b.
    QTest::newRow("before one moved already") << "a=1|b=2|c=3 d=4" << "d>a c>d" << "c=3 d=4 a=1 b=2";
    QTest::newRow("before itself stays") << "a=1 b=2" << "b>b" << "a=1 b=2";
    QTest::newRow("unknown record") << "a=1 b=2" << "x>a" << "a=1 b=2";
    QTest::newRow("before an unknown one: the end") << "a=1 b=2 c=3" << "a>x" << "b=2 c=3 a=1";
    // Moving b out empties the middle block, and moving c empties the last. The results are b a c
    // and then b c a, so a block left without records must not upset the order.
    QTest::newRow("out of an emptied block") << "a=1|b=2|c=3" << "b>a c>a" << "b=2 c=3 a=1";
}

// Moves the records in one moveAll call and compares the outcome with that of the single moves in
// turn. Keys and records are read separately, since both must show the new order.
void TestObservables::movingSeveralRecordsIsMovingEachInTurn() {
    QFETCH(QString, blocks);
    QFETCH(QString, moves);
    QFETCH(QString, expected);
    RecordMap<Rec> map = RecordMap<Rec>::fromBlocks(blocksOf(blocks));
    QList<std::pair<QString, QString>> pairs;
    for (const QString& move : moves.split(' ', Qt::SkipEmptyParts))
        pairs.push_back({move.section('>', 0, 0), move.section('>', 1)});
    map.moveAll(pairs);
    QCOMPARE(contentsOf(map), expected);
    QStringList ids;
    map.forEach([&ids](const Rec& r) { ids << r.id; });
    QCOMPARE(map.keys(), ids);
    // Later changes find every place again.
    QVERIFY(map.insert("z", {"z", 26}));
    // Erases whatever the moves put first, so the lookup has to use the record's new place; z was
    // added at the end just before.
    QVERIFY(map.erase(ids.first()));
    QStringList left = expected.split(' ');
    left.removeFirst();
    left << "z=26";
    QCOMPARE(contentsOf(map), left.join(' '));
}

void TestObservables::setAllOfAMapTakesItOver() {
    ObservableDict<Rec> dict;
    QStringList delivered;
    dict.observe([&](const DictEvents& e) { delivered << describe(e); });
    // The dict is empty here, so the map can come in whole, yet the observer still gets one add
    // event for each record, all in a single notification.
    dict.setAll(RecordMap<Rec>::fromBlocks(blocksOf("a=1|b=2")));
    QTRY_COMPARE(delivered, QStringList{"add:a,add:b"});
    // Into a map that holds records: added one by one, places kept.
    dict.setAll(RecordMap<Rec>::fromBlocks(blocksOf("c=3|a=9")));
    QTRY_COMPARE(delivered.size(), 2);
    // The known a is reported as add too. In the map it keeps the first place with its new value
    // 9, and c goes to the end.
    QCOMPARE(delivered.last(), QString("add:c,add:a"));
    QCOMPARE(contentsOf(dict.map()), QString("a=9 b=2 c=3"));
}

// Calling with no value reads the state without notifying; calling with a value sets it and
// notifies even when nothing differs. Of the two calls here, the second accounts for the one
// notification.
void TestObservables::stateCallSemantics() {
    ObservableState<int> state(3);
    int notified = 0;
    state.observe([&](const int&) { ++notified; });
    QCOMPARE(state.call(std::nullopt), 3);
    QCOMPARE(state.call(3), 3);  // equal value still notifies
    QTRY_COMPARE(notified, 1);
}

// Each notification reaches a listener of changes once, in the delivery
// queue's turn, as it reaches a listener of values; a cancelled one hears
// nothing more.
void TestObservables::changesAreHeardWithoutTheirValues() {
    ObservableState<int> state(0);
    // Through this type a listener learns that something changed but not the value, so its
    // callback takes no argument.
    AnyStream& feed = state.stream();
    QList<int> heard;
    int changes = 0;
    auto values = state.stream().listen([&](const int& v) { heard << v; });
    auto sub = feed.listenToChanges([&] { ++changes; });
    state.set(41);
    state.set(42);
    QCOMPARE(changes, 0);  // not before the code that notified returns
    QVERIFY(test::runQueued());
    QCOMPARE(heard, (QList<int>{41, 42}));
    // Two changes made before the queue ran give two calls; they are not merged into one.
    QCOMPARE(changes, 2);
    sub.cancel();
    state.set(43);
    QVERIFY(test::runQueued());
    QCOMPARE(changes, 2);
}

void TestObservables::cancelledSubscriptionReceivesNothing() {
    ObservableState<int> state(0);
    int calls = 0;
    {
        // The subscription ends with its scope, after the change was queued but before it is
        // delivered. Cancelling must therefore hold for notifications already waiting, not just
        // for later ones.
        auto sub = state.stream().listen([&](const int&) { ++calls; });
        state.set(1);
    }  // cancelled before delivery
    QVERIFY(test::runQueued());
    QCOMPARE(calls, 0);
}

KALVO_CORE_TEST_MAIN(TestObservables)
#include "test_observables.moc"
