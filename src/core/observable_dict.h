// ObservableDict: the observable map from record id to record that every
// store keeps its records in. The map keeps insertion order.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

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

// A map from id to record in insertion order.
template <class R>
class RecordMap {
public:
    bool contains(const QString& id) const { return _records.contains(id); }
    const R* find(const QString& id) const {
        auto it = _records.constFind(id);
        return it == _records.constEnd() ? nullptr : &it.value();
    }
    std::optional<R> get(const QString& id) const {
        const R* r = find(id);
        return r ? std::optional<R>(*r) : std::nullopt;
    }
    qsizetype size() const { return _order.size(); }
    bool isEmpty() const { return _order.isEmpty(); }
    const QList<QString>& keys() const { return _order; }
    QList<R> values() const {
        QList<R> out;
        out.reserve(_order.size());
        for (const auto& id : _order) out.push_back(_records.value(id));
        return out;
    }
    // Calls f(record) in insertion order without copying.
    template <class F>
    void forEach(F&& f) const {
        for (const auto& id : _order) f(*find(id));
    }

    // Returns true when the id was new.
    bool insert(const QString& id, R record) {
        const qsizetype before = _records.size();
        _records.emplace(id, std::move(record));
        if (_records.size() == before) return false;
        _order.push_back(id);
        return true;
    }
    // Room for `count` records in all, so a whole table goes in without
    // growing the map on the way.
    void reserve(qsizetype count) {
        _records.reserve(count);
        _order.reserve(count);
    }
    bool erase(const QString& id) {
        if (!_records.remove(id)) return false;
        _order.removeOne(id);
        return true;
    }
    void clear() {
        _records.clear();
        _order.clear();
    }

private:
    QHash<QString, R> _records;
    QList<QString> _order;
};

template <class R>
class ObservableDict : public ObservableBase<DictEvents> {
public:
    void set(const R& record) {
        const bool added = _map.insert(record.id, record);
        notifyObservers({DictEvent{added ? DictEventType::add : DictEventType::modify, record.id}});
    }

    void setAll(const QList<R>& records) {
        QList<R> copy = records;
        setAll(std::move(copy));
    }
    // Takes the records over without copying them.
    void setAll(QList<R>&& records) {
        // Inside `silently` the events would be dropped unread.
        const bool heard = silentDepth() == 0;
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
        if (_map.erase(id)) notifyObservers({DictEvent{DictEventType::remove, id}});
    }

    void clear() {
        _map.clear();
        notifyObservers({DictEvent{DictEventType::remove, kRemovedAllId}});
    }

    void notifyView() { notifyObservers({DictEvent{DictEventType::modify, kIgnoreViewId}}); }

    // A copy taken now; later changes do not show in it.
    RecordMap<R> docs() const { return _map; }
    QList<R> values() const { return _map.values(); }
    // Read access without a copy.
    const RecordMap<R>& map() const { return _map; }
    const R* find(const QString& id) const { return _map.find(id); }
    bool contains(const QString& id) const { return _map.contains(id); }

private:
    RecordMap<R> _map;
};

}  // namespace kalvo
