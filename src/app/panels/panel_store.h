// The operations a panel needs of the store of its record kind, and the
// subject that binds a working record to such a store. Any store with these
// members serves: the record stores as they are, and fakes in tests.
#pragma once

#include <concepts>
#include <memory>
#include <optional>

#include "app/panels/panel_subject.h"
#include "app/panels/panels_after_restore.h"
#include "core/errors.h"
#include "core/observable_dict.h"
#include "core/record_access.h"

namespace kalvo {

// A record kind a panel can edit.
template <class R>
concept PanelRecord = std::copyable<R> && requires(const R& r, R& w) {
    { r.id } -> std::convertible_to<QString>;
    w.archived = std::optional<bool>();
    r.toJson().dump();
};

// A store a panel can save into. `set` validates (failing with the sentence,
// never throwing) and reports the row write; `deleteItem` fails when the row cannot
// be deleted; `archive`/`unarchive` change the stored flag in memory only.
template <class S, class R>
concept PanelStoreFor = PanelRecord<R> && requires(S& s, const S& cs, const R& r, const QString& id) {
    { cs.find(id) } -> std::convertible_to<const R*>;
    { s.set(r) } -> std::same_as<Pending<void>>;
    s.archive(id);
    s.unarchive(id);
    { s.deleteItem(id) } -> std::same_as<Pending<void>>;
    { s.observableDict } -> std::convertible_to<ObservableDict<R>&>;
};

namespace detail {

template <class S>
QString storeTableName(const S& s) {
    if constexpr (requires { s.local->name(); })
        if (s.local) return s.local->name();
    if constexpr (requires { { s.table } -> std::convertible_to<QString>; })
        return s.table;
    else
        return QString();
}

template <class S>
QString storeSingular(const S& s) {
    if constexpr (requires { s.local->name(); }) {
        if (s.local) {
            QString name = s.local->name();
            name.chop(1);
            return name;
        }
    }
    (void)s;
    return QStringLiteral("item");
}

}  // namespace detail

// The subject seen with its record kind but without its store.
template <class R>
class TypedPanelSubject : public PanelSubject {
public:
    virtual R& model() = 0;
    virtual Pending<R> completion() const = 0;
};

template <class R, class S>
    requires PanelStoreFor<S, R>
class StorePanelSubject : public TypedPanelSubject<R> {
public:
    StorePanelSubject(R record, S& store) : _model(std::move(record)), _store(store) {}
    ~StorePanelSubject() override {
        for (const auto& key : _photoFollowers) _store.observableDict.unObserve(key);
    }

    R& model() override { return _model; }
    Pending<R> completion() const override { return _completer.pending(); }

    QString recordId() const override { return _model.id; }
    QString jsonText() const override { return record::jsonText(_model); }
    RecordTitle title() const override { return RecordTitle::of(_model); }
    std::optional<bool> archived() const override { return _model.archived; }
    void setArchived(std::optional<bool> archived) override { _model.archived = archived; }

    QString storeName() const override { return detail::storeTableName(_store); }
    QString storeSingularName() const override { return detail::storeSingular(_store); }
    bool storeHolds(const QString& id) const override { return _store.find(id) != nullptr; }

    Pending<void> saveCopy() override {
        // The store keeps its own copy: later edits reach it only through
        // the next save.
        _lastSaved = _model;
        return _store.set(*_lastSaved);
    }
    QString savedJsonText() const override { return _lastSaved ? record::jsonText(*_lastSaved) : jsonText(); }
    void complete() override { _completer.resolve(_lastSaved ? *_lastSaved : _model); }
    bool isCompleted() const override { return _completer.isSettled(); }
    void archiveInStore() override { _store.archive(_model.id); }
    void unarchiveInStore() override { _store.unarchive(_model.id); }
    Pending<void> deleteFromStore() override {
        try {
            return _store.deleteItem(_model.id);
        } catch (...) {
            return Pending<void>::failed(std::current_exception());
        }
    }

    std::optional<QString> takeStoredUnderEdits(const QString& baseJson) override {
        const R* stored = _store.find(_model.id);
        if (!stored) return std::nullopt;
        const QString storedJson = record::jsonText(*stored);
        if (storedJson == baseJson) return storedJson;
        // A store that cannot make a record of its JSON form leaves the
        // edit where it started.
        if constexpr (requires { _store.modeling(stored->toJson()); }) {
            const auto base = nlohmann::ordered_json::parse(baseJson.toStdString(), nullptr, false);
            _model = _store.modeling(editsOverStored(base, _model.toJson(), stored->toJson()));
            return storedJson;
        } else {
            return std::nullopt;
        }
    }

    bool followsStoredPhotos() const override { return hasPhotos; }
    void startPhotoFollow(const void* owner, std::function<void()> onTaken) override {
        if constexpr (hasPhotos) {
            const ObserverKey key = ObserverKey::named(owner, "PanelScreen::observeAppointmentForImgUpdate");
            _photoFollowers.push_back(key);
            _store.observableDict.observe(key, [this, onTaken](const DictEvents& events) {
                for (const auto& event : events) {
                    if (event.type != DictEventType::modify) continue;
                    const R* stored = _store.find(_model.id);
                    if (!stored) continue;
                    if (stored->imgs.size() != _model.imgs.size()) {
                        _model.imgs = stored->imgs;
                        if (onTaken) onTaken();
                    }
                }
            });
        } else {
            (void)owner;
            (void)onTaken;
        }
    }
    void stopPhotoFollow(const void* owner) override {
        const ObserverKey key = ObserverKey::named(owner, "PanelScreen::observeAppointmentForImgUpdate");
        _store.observableDict.unObserve(key);
        std::erase(_photoFollowers, key);
    }

private:
    static constexpr bool hasPhotos = requires(R r) { r.imgs.size(); r.imgs = r.imgs; };

    R _model;
    std::optional<R> _lastSaved;
    S& _store;
    Promise<R> _completer;
    std::vector<ObserverKey> _photoFollowers;
};

}  // namespace kalvo
