// ObservablePersistingObject: an observable kept as one JSON text in a box
// of its own, under its box name. Every notification writes the object
// (also inside `silently`, where observers hear nothing); the initial load
// notifies observers without writing the loaded state back.
//
// Derived classes set their field defaults in their member initialisers,
// supply fromJson/toJson and call notifyAndPersist() after changing fields.
// Notifications carry a pointer to the object itself.
#pragma once

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/box/box.h"
#include "core/box/files_dir.h"
#include "core/errors.h"
#include "core/observable.h"
#include "core/pending.h"

namespace kalvo {

template <class Self>
class ObservablePersistingObject : public ObservableBase<Self*> {
public:
    using Base = ObservableBase<Self*>;
    using Json = nlohmann::ordered_json;

    ~ObservablePersistingObject() override { *_alive = false; }

    const QString& boxName() const { return _boxName; }
    // The box, once opening has finished.
    Pending<std::shared_ptr<Box>> box() const { return _box; }
    // Completes when the initial load has finished, or fails with its error.
    Pending<void> ready() const { return _ready; }
    // Completes once every write started so far has finished; never fails
    // (a failed write is reported as an unhandled error when it fails).
    Pending<void> writesDone() const { return _lastWrite; }

    // Applies a stored JSON object to the fields; throws on a wrong type.
    virtual void fromJson(const Json& map) = 0;
    // The JSON object of every persisted field.
    virtual Json toJson() const = 0;

    void notifyObservers(Self* const& notification) override {
        Base::notifyObservers(notification);
        persist();
    }
    void notifyAndPersist() { notifyObservers(self()); }

protected:
    // Starts opening the box and the initial load without waiting for
    // either; both run once the constructing code has returned, so the
    // derived class's defaults are in place by then.
    explicit ObservablePersistingObject(QString boxName)
        : _boxName(std::move(boxName)), _box(openBoxInFilesDir(_boxName)), _lastWrite(Pending<void>::resolved()) {
        Promise<void> ready;
        _ready = ready.pending();
        _box.subscribe(
            [this, alive = _alive, ready](const std::shared_ptr<Box>& box) {
                if (!*alive) return;
                try {
                    load(*box);
                    ready.resolve();
                } catch (...) {
                    ready.reject(std::current_exception());
                }
            },
            [ready](std::exception_ptr error) { ready.reject(error); });
    }

private:
    Self* self() { return static_cast<Self*>(this); }

    void load(Box& box) {
        const auto stored = box.get(_boxName);
        if (!stored) return;
        Json map;
        try {
            map = Json::parse(stored->toStdString());
        } catch (const nlohmann::json::exception&) {
            map = Json();
        }
        if (!map.is_object())
            throw KalvoError("The stored value of " + _boxName + " is not a JSON object.");
        fromJson(map);
        Base::notifyObservers(self());
    }

    void persist() {
        // The text of the object as it is now, written once the box is open.
        const QString text = QString::fromStdString(toJson().dump());
        const QString key = _boxName;
        Pending<void> write = _box.then([key, text](const std::shared_ptr<Box>& box) { return box->put(key, text); });
        _lastWrite = write.catchError(
            [key](std::exception_ptr error) { reportUnhandled(error, "writing box \"" + key + "\""); });
    }

    QString _boxName;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Pending<std::shared_ptr<Box>> _box;
    Pending<void> _ready;
    Pending<void> _lastWrite;
};

}  // namespace kalvo
