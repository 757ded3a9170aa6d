// ObservableDict: the observable map from record id to record that every
// store keeps its records in. The map keeps insertion order.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/observable.h"

namespace kalvo {

enum class DictEventType { add, modify, remove };

struct DictEvent {
    DictEventType type;
    QString id;
    bool operator==(const DictEvent&) const = default;
};

using DictEvents = QList<DictEvent>;

// Views redraw, persisting change processing ignores it.
inline const QString kIgnoreViewId = QStringLiteral("__ignore_view__");
// The map was emptied.
inline const QString kRemovedAllId = QStringLiteral("__removed_all__");

// A map from id to record in insertion order. The records stand in a few
// blocks, in order: walking them reads memory in order, a table read in
// runs moves in run by run without touching each record, and a copy
// shares the blocks until one side changes one of them. A hash finds a
// record's block and place by id.
template <class R>
class RecordMap {
public:
    // The map of `records` in their order. A repeated id keeps the place of
    // its first record and the value of its last, as inserting them one by
    // one would.
    static RecordMap fromRecords(QList<R>&& records) {
        std::vector<QList<R>> blocks;
        blocks.push_back(std::move(records));
        return fromBlocks(std::move(blocks));
    }
    // The same for records that come in several lists, which become the
    // map's blocks.
    static RecordMap fromBlocks(std::vector<QList<R>>&& blocks) {
        RecordMap map;
        qsizetype total = 0;
        for (const QList<R>& block : blocks) total += block.size();
        map._at.reserve(total);
        for (QList<R>& block : blocks) {
            const qsizetype b = map._blocks.size();
            qsizetype kept = 0;
            for (qsizetype i = 0; i < block.size(); ++i) {
                const QString id = block.at(i).id;
                auto found = map._at.constFind(id);
                if (found != map._at.constEnd()) {
                    const auto [inBlock, at] = split(found.value());
                    (inBlock == b ? block[at] : map._blocks[inBlock][at]) = std::move(block[i]);
                    continue;
                }
                map._at.insert(id, join(b, kept));
                ++map._size;
                if (kept != i) block[kept] = std::move(block[i]);
                ++kept;
            }
            block.resize(kept);
            if (kept > 0) map._blocks.push_back(std::move(block));
        }
        return map;
    }

    bool contains(const QString& id) const { return _at.contains(id); }
    // Where the record stands: a number that grows with the map's order,
    // -1 when the id is not stored. It changes when records are added
    // before it or removed, but records always compare in the map's order.
    qint64 orderOf(const QString& id) const { return _at.value(id, -1); }
    const R* find(const QString& id) const {
        auto it = _at.constFind(id);
        if (it == _at.constEnd()) return nullptr;
        const auto [block, at] = split(it.value());
        return &_blocks.at(block).at(at);
    }
    // The stored record and its `orderOf` in one look-up.
    const R* find(const QString& id, qint64* order) const {
        auto it = _at.constFind(id);
        if (it == _at.constEnd()) return nullptr;
        *order = it.value();
        const auto [block, at] = split(it.value());
        return &_blocks.at(block).at(at);
    }
    std::optional<R> get(const QString& id) const {
        const R* r = find(id);
        return r ? std::optional<R>(*r) : std::nullopt;
    }
    // The id of the record after this one in the map's order; a null text
    // when it is the last or not stored.
    QString idAfter(const QString& id) const {
        auto it = _at.constFind(id);
        if (it == _at.constEnd()) return QString();
        auto [block, at] = split(it.value());
        if (at + 1 < _blocks.at(block).size()) return _blocks.at(block).at(at + 1).id;
        for (++block; block < _blocks.size(); ++block) {
            if (!_blocks.at(block).isEmpty()) return _blocks.at(block).first().id;
        }
        return QString();
    }
    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    // The blocks the records stand in, shared: the records stay where they
    // are for as long as the copy is kept, and the map, when it changes,
    // copies just the blocks it changes, not its look-ups.
    QList<QList<R>> blocks() const { return _blocks; }
    // The ids in order, made on each call: kept beside the records, a flat
    // list had to be made again at every move, and that cost as much as the
    // whole map when a burst of new records went to its front.
    QList<QString> keys() const {
        QList<QString> out;
        out.reserve(_size);
        forEach([&out](const R& r) { out.push_back(r.id); });
        return out;
    }
    QList<R> values() const {
        if (_blocks.size() == 1) return _blocks.first();  // shared, not copied
        QList<R> out;
        out.reserve(size());
        forEach([&out](const R& r) { out.push_back(r); });
        return out;
    }
    // Calls f(record) in insertion order without copying.
    template <class F>
    void forEach(F&& f) const {
        for (const QList<R>& block : _blocks)
            for (const R& r : block) f(r);
    }
    // The same for as long as f(record) gives true.
    template <class F>
    void forEachWhile(F&& f) const {
        for (const QList<R>& block : _blocks)
            for (const R& r : block)
                if (!f(r)) return;
    }
    // Moves the records out in their order and leaves the map empty.
    QList<R> takeValues() {
        QList<R> out;
        if (_blocks.size() == 1) {
            out = std::move(_blocks.first());
        } else {
            out.reserve(size());
            for (QList<R>& block : _blocks)
                for (R& r : block) out.push_back(std::move(r));
        }
        clear();
        return out;
    }

    // Returns true when the id was new; a known id keeps its place.
    bool insert(const QString& id, R record) {
        auto it = _at.constFind(id);
        if (it != _at.constEnd()) {
            const auto [block, at] = split(it.value());
            _blocks[block][at] = std::move(record);
            return false;
        }
        if (_blocks.isEmpty()) _blocks.emplace_back();
        QList<R>& last = _blocks.last();
        _at.insert(id, join(_blocks.size() - 1, last.size()));
        ++_size;
        last.push_back(std::move(record));
        return true;
    }
    // Puts a new record just before `beforeId` (at the end when that is not
    // stored); a known id keeps its place, as with insert.
    bool insertBefore(const QString& beforeId, const QString& id, R record) {
        if (_at.contains(id) || !placeBefore(beforeId, id, std::move(record))) return insert(id, std::move(record));
        ++_size;
        return true;
    }
    // Moves stored records, one after the other, each to just before its
    // `before` id (to the end when that is not stored; not at all when it
    // is the record itself): as many moves one by one, each re-indexing
    // only the blocks the record leaves and enters.
    void moveAll(const QList<std::pair<QString, QString>>& moves) {
        for (const auto& [id, before] : moves) {
            auto it = _at.constFind(id);
            if (it == _at.constEnd() || before == id) continue;
            const auto [block, at] = split(it.value());
            R record = std::move(_blocks[block][at]);
            takeOut(id, block, at);
            if (!placeBefore(before, id, std::move(record))) {
                if (_blocks.isEmpty()) _blocks.emplace_back();
                QList<R>& last = _blocks.last();
                _at.insert(id, join(_blocks.size() - 1, last.size()));
                last.push_back(std::move(record));
            }
        }
    }
    // Room for `count` records in all, so a whole table goes in without
    // growing the map on the way.
    void reserve(qsizetype count) {
        _at.reserve(count);
        if (_blocks.isEmpty()) _blocks.emplace_back();
        _blocks.last().reserve(count - (size() - _blocks.last().size()));
    }
    // Only the places after the record in its own block change; an emptied
    // block stays, empty.
    bool erase(const QString& id) {
        auto it = _at.constFind(id);
        if (it == _at.constEnd()) return false;
        const auto [block, at] = split(it.value());
        takeOut(id, block, at);
        --_size;
        return true;
    }
    void clear() {
        _at.clear();
        _size = 0;
        _blocks.clear();
    }

private:
    // Takes the record out of its block and its place; the count is the
    // caller's.
    void takeOut(const QString& id, qsizetype block, qsizetype at) {
        _at.remove(id);
        QList<R>& records = _blocks[block];
        records.removeAt(at);
        for (qsizetype i = at; i < records.size(); ++i) _at[records.at(i).id] = join(block, i);
    }
    // Puts a record not stored just before `beforeId` in its block; false
    // when `beforeId` is not stored. The count is the caller's.
    bool placeBefore(const QString& beforeId, const QString& id, R&& record) {
        auto before = _at.constFind(beforeId);
        if (before == _at.constEnd() || beforeId == id) return false;
        const auto [block, at] = split(before.value());
        QList<R>& records = _blocks[block];
        records.insert(at, std::move(record));
        _at.insert(id, join(block, at));
        for (qsizetype i = at + 1; i < records.size(); ++i) _at[records.at(i).id] = join(block, i);
        return true;
    }

    // A place is its block's number in the high half and the record's
    // place in that block in the low half.
    static qint64 join(qsizetype block, qsizetype at) { return (qint64(block) << 32) | qint64(at); }
    static std::pair<qsizetype, qsizetype> split(qint64 place) {
        return {qsizetype(place >> 32), qsizetype(place & 0xffffffff)};
    }

    QList<QList<R>> _blocks;
    qsizetype _size = 0;
    QHash<QString, qint64> _at;
};

template <class R>
class ObservableDict : public ObservableBase<DictEvents> {
public:
    // The stream's listeners run after the observers, so a notice counts
    // as heard once every observer has had it.
    ObservableDict() {
        _hearing = stream().listen([this](const DictEvents&) { ++_heard; });
    }

    // Moves at every change of the records, heard or made silently, so a
    // value computed from them can tell whether it is still current.
    quint64 generation() const { return _generation; }
    void notifyObservers(const DictEvents& events) override {
        ++_generation;
        if (silentDepth() == 0) ++_told;
        ObservableBase<DictEvents>::notifyObservers(events);
    }
    // The notices told but not yet heard by every observer; inside an
    // observer, the one it is hearing counts. A view kept beside the map
    // that follows every notice knows, when it hears one that leaves just
    // itself on the way, that no change it has not been told of is left.
    quint64 noticesOnTheirWay() const { return _told - _heard; }
    // Moves at every change of the records themselves (not at a notice
    // alone), so an owner that knows each change it made can tell whether
    // another was made past it.
    quint64 edits() const { return _edits; }

    void set(const R& record) {
        ++_edits;
        const bool added = _map.insert(record.id, record);
        notifyObservers({DictEvent{added ? DictEventType::add : DictEventType::modify, record.id}});
    }
    void set(R&& record) {
        ++_edits;
        const QString id = record.id;
        const bool added = _map.insert(id, std::move(record));
        notifyObservers({DictEvent{added ? DictEventType::add : DictEventType::modify, id}});
    }

    void setAll(const QList<R>& records) {
        QList<R> copy = records;
        setAll(std::move(copy));
    }
    // Takes the map over whole when nothing is stored yet; otherwise adds
    // its records one by one. Either way without copying them.
    void setAll(RecordMap<R>&& records) {
        ++_edits;
        if (!_map.isEmpty()) {
            setAll(records.takeValues());
            return;
        }
        DictEvents events;
        if (silentDepth() == 0) {
            events.reserve(records.size());
            for (const QString& id : records.keys()) events.push_back({DictEventType::add, id});
        }
        _map = std::move(records);
        notifyObservers(events);
    }
    // Takes the records over without copying them.
    void setAll(QList<R>&& records) {
        // Inside `silently` the events would be dropped unread.
        const bool heard = silentDepth() == 0;
        ++_edits;
        DictEvents events;
        if (heard) events.reserve(records.size());
        _map.reserve(_map.size() + records.size());
        for (R& r : records) {
            if (heard) events.push_back({DictEventType::add, r.id});
            const QString id = r.id;
            _map.insert(id, std::move(r));
        }
        records.clear();
        notifyObservers(events);
    }

    void remove(const QString& id) {
        ++_edits;
        if (_map.erase(id)) notifyObservers({DictEvent{DictEventType::remove, id}});
    }

    // Moves stored records one after the other, each to just before its
    // `before` id (to the end when that is not stored), in one change.
    void moveAll(const QList<std::pair<QString, QString>>& moves) {
        ++_edits;
        _map.moveAll(moves);
        notifyObservers({DictEvent{DictEventType::modify, kIgnoreViewId}});
    }

    // Moves a stored record to just before `beforeId` (to the end when that
    // is not stored).
    void moveBefore(const QString& id, const QString& beforeId) {
        const R* stored = _map.find(id);
        if (!stored || id == beforeId) return;
        ++_edits;
        R record = *stored;
        _map.erase(id);
        _map.insertBefore(beforeId, id, std::move(record));
        notifyObservers({DictEvent{DictEventType::modify, id}});
    }

    // Puts the stored records in the order of `ids`, which names each of
    // them once, in one pass over the map.
    void arrange(const QList<QString>& ids) {
        ++_edits;
        const QList<QString> current = _map.keys();
        QHash<QString, qsizetype> at;
        at.reserve(current.size());
        for (qsizetype i = 0; i < current.size(); ++i) at.insert(current.at(i), i);
        QList<R> values = _map.takeValues();
        QList<R> arranged;
        arranged.reserve(values.size());
        for (const QString& id : ids) arranged.push_back(std::move(values[at.value(id)]));
        _map = RecordMap<R>::fromRecords(std::move(arranged));
        notifyObservers({DictEvent{DictEventType::modify, kIgnoreViewId}});
    }

    void clear() {
        ++_edits;
        _map.clear();
        notifyObservers({DictEvent{DictEventType::remove, kRemovedAllId}});
    }

    void notifyView() { notifyObservers({DictEvent{DictEventType::modify, kIgnoreViewId}}); }
    // The same for records changed silently, named so that a view kept
    // beside the map takes just those: "__ignore_view__" first (persisting
    // change processing skips the notice), then each id once as modified.
    template <class Ids>
    void notifyViewOf(const Ids& ids) {
        DictEvents events;
        events.reserve(qsizetype(ids.size()) + 1);
        events.push_back({DictEventType::modify, kIgnoreViewId});
        for (const QString& id : ids) events.push_back({DictEventType::modify, id});
        notifyObservers(events);
    }

    // A copy taken now; later changes do not show in it.
    RecordMap<R> docs() const { return _map; }
    QList<R> values() const { return _map.values(); }
    // Read access without a copy.
    const RecordMap<R>& map() const { return _map; }
    const R* find(const QString& id) const { return _map.find(id); }
    bool contains(const QString& id) const { return _map.contains(id); }

private:
    RecordMap<R> _map;
    quint64 _generation = 0;
    quint64 _edits = 0;
    quint64 _told = 0;
    quint64 _heard = 0;
    Subscription _hearing;
};

}  // namespace kalvo
