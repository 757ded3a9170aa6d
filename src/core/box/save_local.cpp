/*
 * Runs each storage operation on one of two boxes once that box has opened, and turns its failure
 * into a StorageException. The constructor starts both openings and keeps their Pendings, so an
 * opening that failed shows up in the operations that use that box.
 */
#include "core/box/save_local.h"

#include "core/box/files_dir.h"

namespace kalvo {

namespace {

const QString kVersionKey = QStringLiteral("meta:version");
const QString kDeferredKey = QStringLiteral("meta:deferred");

template <class T>
Pending<T> asStorageFailure(const Pending<T>& pending, const QString& step) {
    // Success passes through untouched; a failure is rethrown with the step text in front of the
    // original error text.
    return pending.catchError([step](std::exception_ptr error) -> detail::Stored<T> {
        throw StorageException(step + errorText(error));
    });
}

}  // namespace

// The box names are built from _name, which is declared first and so is initialised before both
// openings. The default name gives "settings_global-mainoffline_mode" for the main box.
SaveLocal::SaveLocal(QString name)
    : _name(std::move(name)), _main(openBoxInFilesDir(mainBoxName())), _meta(openBoxInFilesDir(metaBoxName())) {}

Pending<QStringList> SaveLocal::getAll() const {
    return asStorageFailure(_main.then([](const std::shared_ptr<Box>& box) { return box->values(); }),
                            QStringLiteral("Failed to get all values: "));
}

Pending<void> SaveLocal::put(const BoxEntries& entries) const {
    return asStorageFailure(
        _main.then([entries](const std::shared_ptr<Box>& box) { return box->putAll(entries); }),
        QStringLiteral("Failed to put entries: "));
}

Pending<void> SaveLocal::putDeferred(const nlohmann::ordered_json& map) const {
    const QString text = QString::fromStdString(map.dump());
    return asStorageFailure(
        _meta.then([text](const std::shared_ptr<Box>& box) { return box->put(kDeferredKey, text); }),
        QStringLiteral("Failed to put deferred data: "));
}

Pending<void> SaveLocal::putVersion() const {
    return asStorageFailure(
        _meta.then([](const std::shared_ptr<Box>& box) { return box->put(kVersionKey, QStringLiteral("0")); }),
        QStringLiteral("Failed to put version: "));
}

Pending<void> SaveLocal::clear() const {
    // The steps run after this call has returned, so they hold a copy and do not need the original
    // object.
    const SaveLocal self = *this;
    // Each step starts only when the one before succeeded. If emptying the main box fails, the
    // meta box keeps version "0" and the empty deferred map. A failure in putVersion or
    // putDeferred is wrapped twice, its own step text following the one for clearing.
    Pending<void> done = whenAll({_main.discardValue(), _meta.discardValue()})
                             .then([self] { return self.putVersion(); })
                             .then([self] { return self.putDeferred(nlohmann::ordered_json::object()); })
                             .then([self] { return self._main.then([](const std::shared_ptr<Box>& b) { return b->clear(); }); })
                             .then([self] { return self._meta.then([](const std::shared_ptr<Box>& b) { return b->clear(); }); });
    return asStorageFailure(done, QStringLiteral("Failed to clear storage: "));
}

}  // namespace kalvo
