// ObservablePersistingObject: an observable kept as one JSON text in a box
// of its own, under its box name. Every notification writes the object
// (also inside `silently`, where observers hear nothing); the initial load
// notifies observers without writing the loaded state back.
//
// Derived classes set their field defaults in their member initialisers,
// supply fromJson/toJson and call notifyAndPersist() after changing fields.
// Notifications carry a pointer to the object itself.
//
// A load that fails names the box's file (BoxLoadError; a box held by
// another process stays a BoxLockedError), and startAfresh() can then put
// that file aside and start again from the defaults.
//
// The box work and the JSON text live in PersistingObject, which is no
// template: this header names the JSON type only, so the many files that
// read settings and accounts do not compile the JSON library or the box.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/observable.h"
#include "core/pending.h"

namespace kalvo {

class Box;

// One object kept as one JSON text in its own box: opening the box, the
// initial load, each write and starting afresh after a failed load.
class PersistingObject {
public:
    using Json = nlohmann::ordered_json;

    virtual ~PersistingObject();
    PersistingObject(const PersistingObject&) = delete;
    PersistingObject& operator=(const PersistingObject&) = delete;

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

    // After a failed load: closes the box, keeps its file beside it under
    // another name, puts the fields back to their defaults and opens a new,
    // empty box. Gives the kept file's path ("" when there was no file) once
    // the new box is ready; fails when the file cannot be moved.
    Pending<QString> startAfresh();

protected:
    // What completions that touch the object are tied to: once it is
    // destroyed they never run.
    const QObject* lifetime() const { return &_lifetime; }

    // Starts opening the box and the initial load without waiting for
    // either; both run once the constructing code has returned, so the
    // derived class's defaults are in place by then.
    explicit PersistingObject(QString boxName);

    // Writes the object as it is now, once the box is open.
    void persist();
    // Tells the observers after the initial load applied a stored object.
    virtual void notifyLoaded() = 0;

private:
    void startLoading();
    // The fields as the constructor left them, before anything is loaded.
    void rememberDefaults();
    std::exception_ptr loadFailure(const std::exception_ptr& error) const;
    void load(Box& box);

    QString _boxName;
    Pending<std::shared_ptr<Box>> _box;
    Pending<void> _ready;
    Pending<void> _lastWrite;
    // The JSON text of the defaults.
    std::optional<std::string> _defaults;
    // Last, so it goes first.
    QObject _lifetime;
};

template <class Self>
class ObservablePersistingObject : public ObservableBase<Self*>, public PersistingObject {
public:
    using Base = ObservableBase<Self*>;

    void notifyObservers(Self* const& notification) override {
        Base::notifyObservers(notification);
        persist();
    }
    void notifyAndPersist() { notifyObservers(self()); }

protected:
    explicit ObservablePersistingObject(QString boxName) : PersistingObject(std::move(boxName)) {}

private:
    Self* self() { return static_cast<Self*>(this); }
    void notifyLoaded() override { Base::notifyObservers(self()); }
};

}  // namespace kalvo
