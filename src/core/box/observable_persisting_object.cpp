/*
 * Loads an object from its box, writes it back, and recovers when loading fails. Construction
 * starts an asynchronous open; the continuation saves the defaults as text and then applies the
 * stored JSON. Writes are chained to the same box Pending, so they may be asked for before the box
 * is open.
 */
#include "core/box/observable_persisting_object.h"

#include <QDateTime>
#include <QFile>
#include <nlohmann/json.hpp>

#include "core/box/box.h"
#include "core/box/box_load_error.h"
#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/errors.h"
#include "utils/clock.h"

namespace kalvo {

PersistingObject::PersistingObject(QString boxName)
    : _boxName(std::move(boxName)), _lastWrite(Pending<void>::resolved()) {
    startLoading();
}

PersistingObject::~PersistingObject() = default;

Pending<QString> PersistingObject::startAfresh() {
    // The box must be let go before its file is renamed and a new one opened under the same name.
    BoxStore::instance().close(_boxName);
    const QString path = boxFilePath(_boxName);
    QString kept;
    if (QFile::exists(path)) {
        const QString stamp = clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        kept = path + ".bad-" + stamp;
        // If the name is taken, "-2" is added, then "-3", so an earlier kept file is not
        // overwritten.
        for (int n = 2; QFile::exists(kept); ++n) kept = path + ".bad-" + stamp + "-" + QString::number(n);
        if (!QFile::rename(path, kept))
            return Pending<QString>::failedWith(KalvoError("Could not rename " + path + " to " + kept + "."));
    }
    // A leftover compaction would otherwise be taken for the box.
    QFile::remove(path.chopped(Box::kFileExtension.size()) + Box::kCompactionExtension);
    // A failed load may have changed some fields already, so all that toJson covers is put back
    // before loading again. The new box has no entry, so load() returns early and these values
    // stand.
    if (_defaults) {
        const Json defaults = Json::parse(*_defaults);
        if (defaults.is_object()) fromJson(defaults);
    }
    startLoading();
    return _ready.then([kept] { return kept; });
}

void PersistingObject::startLoading() {
    _box = openBoxInFilesDir(_boxName);
    // Once the object is gone nothing is loaded into it; a failure to open
    // still fails `ready`.
    _ready = _box
                 .then(lifetime(),
                       [this](const std::shared_ptr<Box>& box) {
                           // This must come before load(), which overwrites the fields. The
                           // constructor cannot do it, as toJson is still pure virtual there.
                           rememberDefaults();
                           load(*box);
                       })
                 .catchError(lifetime(), [this](std::exception_ptr error) {
                     // A failed open skips the step above, so the defaults are saved here too;
                     // after a failed load this call changes nothing.
                     rememberDefaults();
                     std::rethrow_exception(loadFailure(error));
                 });
}

void PersistingObject::rememberDefaults() {
    if (!_defaults) _defaults = toJson().dump();
}

std::exception_ptr PersistingObject::loadFailure(const std::exception_ptr& error) const {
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

void PersistingObject::load(Box& box) {
    const auto stored = box.get(_boxName);
    if (!stored) return;
    Json map;
    try {
        // Unparsable text becomes a JSON null, so it fails the same object check as valid JSON of
        // another kind, such as a list.
        map = Json::parse(stored->toStdString());
    } catch (const nlohmann::json::exception&) {
        map = Json();
    }
    if (!map.is_object()) throw KalvoError("The stored value of " + _boxName + " is not a JSON object.");
    fromJson(map);
    notifyLoaded();
}

void PersistingObject::persist() {
    // The text of the object as it is now, written once the box is open.
    const QString text = QString::fromStdString(toJson().dump());
    // The write captures the key and text, not the object, so it does not depend on the object
    // still existing.
    const QString key = _boxName;
    Pending<void> write = _box.then([key, text](const std::shared_ptr<Box>& box) { return box->put(key, text); });
    _lastWrite =
        write.catchError([key](std::exception_ptr error) { reportUnhandled(error, "writing box \"" + key + "\""); });
}

}  // namespace kalvo
