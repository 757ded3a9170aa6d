// Store<R>: every record of one kind in memory, in an ObservableDict that
// views and services observe. With a SaveLocal (the clinic-wide settings
// only) each changed record is written to the box as its JSON text and the
// store can reload itself from the box. A load never undoes what was set,
// archived or deleted after it began: its result is taken with those
// records as they are now.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/box/save_local.h"
#include "core/errors.h"
#include "core/observable.h"
#include "core/observable_dict.h"
#include "core/pending.h"

namespace kalvo {

template <class R>
class Store {
public:
    using Json = nlohmann::ordered_json;
    // Makes a record from a JSON object or a table row. Table-backed stores
    // run it on the database worker.
    using Modeling = std::function<R(const Json&)>;

    Store(bool demoMode, Modeling modeling, ObservableState<bool>& showArchived)
        : modeling(std::move(modeling)), demoMode(demoMode), _showArchived(showArchived) {
        loaded = deleteMemoryAndLoadFromPersistence();
    }
    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    ObservableDict<R> observableDict;
    const Modeling modeling;
    const bool demoMode;
    // The box pair of a box-backed store; none for the table-backed stores.
    std::shared_ptr<SaveLocal> local;
    // Ids changed since they were last written to `local`.
    QSet<QString> pendingChanges;
    // The load from `local` (done at once without one).
    Pending<void> loaded;

    // The stored record, without a copy; valid until the store next changes.
    const R* find(const QString& id) const { return observableDict.find(id); }
    std::optional<R> get(const QString& id) const {
        const R* r = find(id);
        return r ? std::optional<R>(*r) : std::nullopt;
    }
    bool has(const QString& id) const { return observableDict.contains(id); }
    // A snapshot of all records in insertion order.
    RecordMap<R> docs() const { return observableDict.docs(); }
    // All records, without a copy.
    const RecordMap<R>& records() const { return observableDict.map(); }

    // Whether `present` lists the record: not archived (unless archived
    // records are shown) and not locked for the current user.
    bool isShown(const R& record) const {
        if (record.archived.value_or(false) && !_showArchived()) return false;
        return !record.locked();
    }
    // The shown records, in insertion order.
    RecordMap<R> present() const {
        RecordMap<R> out;
        observableDict.map().forEach([&](const R& r) {
            if (isShown(r)) out.insert(r.id, r);
        });
        return out;
    }

    // Puts the record into the store; the returned result completes when it
    // is kept (record stores: when its row is written, or fails with why not).
    virtual Pending<void> set(const R& record) {
        noteChanged(record.id);
        observableDict.set(record);
        return Pending<void>::resolved();
    }

    // Every view of the store redraws; nothing is persisted.
    void notify() { observableDict.notifyView(); }

    // Sets the stored record's flag; an absent id does nothing. A box-backed
    // store persists it through change processing; a table-backed one also
    // writes the record's row, and when that fails puts the flag back and
    // fails the result with why, so the caller can tell the user.
    Pending<void> archive(const QString& id) { return setArchived(id, true); }
    Pending<void> unarchive(const QString& id) { return setArchived(id, false); }

    virtual Pending<void> load() { return deleteMemoryAndLoadFromPersistence(); }

    // Replaces the records with those in `local`; does nothing without it.
    Pending<void> deleteMemoryAndLoadFromPersistence() {
        if (!local) return Pending<void>::resolved();
        loadStarted();
        return local->getAll().then(lifetime(), [this](const QStringList& values) {
            QList<R> records;
            records.reserve(values.size());
            for (const QString& text : values) {
                const Json map = Json::parse(text.toStdString(), nullptr, false);
                if (!map.is_object()) throw KalvoError("A stored record is not a JSON object: " + text);
                records.push_back(modeling(map));
            }
            replaceAll(std::move(records));
        }).finally(lifetime(), [this] { loadFinished(); });
    }

    // Starts change processing; only the first call does anything.
    virtual void init() {
        if (_initialized) return;
        _initialized = true;
        observableDict.observe(ObserverKey::named(this, "Store::changes"),
                               [this](const DictEvents& events) { onChanges(events); });
    }
    bool isInitialized() const { return _initialized; }

protected:
    // One silent clear and set-all, then exactly one "__ignore_view__".
    // Records changed since a load began are newer than what it read: they
    // are kept as they are in memory (or left out, once deleted).
    void replaceAll(QList<R> records) { replaceAll(RecordMap<R>::fromRecords(std::move(records))); }
    void replaceAll(RecordMap<R>&& records) {
        for (const QString& id : std::as_const(_changedDuringLoad)) {
            if (const R* kept = find(id))
                records.insert(id, *kept);
            else
                records.erase(id);
        }
        observableDict.silently([&] {
            observableDict.clear();
            observableDict.setAll(std::move(records));
        });
        observableDict.notifyView();
    }

    // A load counts from its start until its result has been taken (or it
    // failed); meanwhile every set, archived or deleted id is noted.
    void loadStarted() { ++_loadsUnderWay; }
    void loadFinished() {
        if (--_loadsUnderWay == 0) _changedDuringLoad.clear();
    }
    void noteChanged(const QString& id) {
        if (_loadsUnderWay > 0) _changedDuringLoad.insert(id);
    }
    // The ids set, archived or deleted since the loads under way began.
    const QSet<QString>& changedDuringLoad() const { return _changedDuringLoad; }

    // Changes the flag in memory; persisting it is change processing's job.
    virtual Pending<void> setArchived(const QString& id, bool archived) {
        const R* stored = find(id);
        if (!stored) return Pending<void>::resolved();
        R changed = *stored;
        changed.archived = archived;
        noteChanged(id);
        observableDict.set(changed);
        return Pending<void>::resolved();
    }

    // What completions that touch the store are tied to: once the store is
    // destroyed they never run.
    const QObject* lifetime() const { return &_lifetime; }

private:
    void onChanges(const DictEvents& events) {
        if (!events.isEmpty() && events.first().type == DictEventType::modify &&
            events.first().id == kIgnoreViewId)
            return;
        for (const auto& e : events) pendingChanges.insert(e.id);
        _processChanges();
    }

    void _processChanges() {
        if (demoMode) notify();
        if (!local || pendingChanges.isEmpty() || observableDict.map().isEmpty()) return;
        BoxEntries entries;
        QList<QString> written;
        for (const QString& id : std::as_const(pendingChanges)) {
            if (const R* r = find(id)) {
                entries.emplace_back(id, QString::fromStdString(r->toJson().dump()));
                written.push_back(id);
            }
        }
        // Ids that are gone (removed records, the "removed all" marker)
        // are never written; the box keeps a removed record's last text.
        pendingChanges = QSet<QString>(written.begin(), written.end());
        if (entries.empty()) return;
        local->put(entries)
            .then(lifetime(),
                  [this, written] {
                      for (const auto& id : written) pendingChanges.remove(id);
                  })
            .catchError(
                [](std::exception_ptr error) { reportUnhandled(error, QStringLiteral("saving to local storage")); });
    }

    ObservableState<bool>& _showArchived;
    bool _initialized = false;
    int _loadsUnderWay = 0;
    QSet<QString> _changedDuringLoad;
    // Last, so it goes first.
    QObject _lifetime;
};

}  // namespace kalvo
