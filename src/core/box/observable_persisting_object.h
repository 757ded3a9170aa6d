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
#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/box/box.h"
#include "core/box/box_load_error.h"
#include "core/box/box_store.h"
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

    // After a failed load: closes the box, keeps its file beside it under
    // another name, puts the fields back to their defaults and opens a new,
    // empty box. Gives the kept file's path ("" when there was no file) once
    // the new box is ready; fails when the file cannot be moved.
    Pending<QString> startAfresh() {
        BoxStore::instance().close(_boxName);
        const QString path = boxFilePath(_boxName);
        QString kept;
        if (QFile::exists(path)) {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            kept = path + ".bad-" + stamp;
            for (int n = 2; QFile::exists(kept); ++n) kept = path + ".bad-" + stamp + "-" + QString::number(n);
            if (!QFile::rename(path, kept))
                return Pending<QString>::failedWith(KalvoError("Could not rename " + path + " to " + kept + "."));
        }
        // A leftover compaction would otherwise be taken for the box.
        QFile::remove(path.chopped(Box::kFileExtension.size()) + Box::kCompactionExtension);
        if (_defaults.is_object()) fromJson(_defaults);
        startLoading();
        return _ready.then([kept] { return kept; });
    }

protected:
    // What completions that touch the object are tied to: once it is
    // destroyed they never run.
    const QObject* lifetime() const { return &_lifetime; }

    // Starts opening the box and the initial load without waiting for
    // either; both run once the constructing code has returned, so the
    // derived class's defaults are in place by then.
    explicit ObservablePersistingObject(QString boxName)
        : _boxName(std::move(boxName)), _lastWrite(Pending<void>::resolved()) {
        startLoading();
    }

private:
    Self* self() { return static_cast<Self*>(this); }

    void startLoading() {
        _box = openBoxInFilesDir(_boxName);
        // Once the object is gone nothing is loaded into it; a failure to
        // open still fails `ready`.
        _ready = _box
                     .then(lifetime(),
                           [this](const std::shared_ptr<Box>& box) {
                               rememberDefaults();
                               load(*box);
                           })
                     .catchError(lifetime(), [this](std::exception_ptr error) {
                         rememberDefaults();
                         std::rethrow_exception(loadFailure(error));
                     });
    }

    // The fields as the constructor left them, before anything is loaded.
    void rememberDefaults() {
        if (_defaults.is_null()) _defaults = toJson();
    }

    std::exception_ptr loadFailure(const std::exception_ptr& error) const {
        try {
            std::rethrow_exception(error);
        } catch (const BoxLockedError&) {
            return error;
        } catch (const BoxLoadError&) {
            return error;
        } catch (...) {
        }
        return std::make_exception_ptr(BoxLoadError(_boxName, boxFilePath(_boxName), errorText(error)));
    }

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
    Pending<std::shared_ptr<Box>> _box;
    Pending<void> _ready;
    Pending<void> _lastWrite;
    Json _defaults;
    // Last, so it goes first.
    QObject _lifetime;
};

}  // namespace kalvo
