// SaveLocal: the pair of boxes behind a box-backed store. The main box holds
// one entry per stored record (key: record id, value: its JSON text); the
// meta box holds "meta:version" and "meta:deferred". Every failure is raised
// as a StorageException naming the failed step.
#pragma once

#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/box/box.h"
#include "core/box/storage_exception.h"
#include "core/pending.h"

namespace kalvo {

class SaveLocal {
public:
    static inline const QString kSuffix = QStringLiteral("offline_mode");

    // Starts opening both boxes; does not wait.
    explicit SaveLocal(QString name = QStringLiteral("settings_global"));

    const QString& name() const { return _name; }
    QString mainBoxName() const { return _name + "-main" + kSuffix; }
    QString metaBoxName() const { return _name + "-meta" + kSuffix; }
    Pending<std::shared_ptr<Box>> mainHiveBox() const { return _main; }
    Pending<std::shared_ptr<Box>> metaHiveBox() const { return _meta; }

    // Every value of the main box, in key order.
    Pending<QStringList> getAll() const;
    // Writes the entries into the main box with one putAll.
    Pending<void> put(const BoxEntries& entries) const;
    // The JSON text of the map under "meta:deferred".
    Pending<void> putDeferred(const nlohmann::ordered_json& map) const;
    // "0" under "meta:version".
    Pending<void> putVersion() const;
    // Writes the version and an empty deferred map, then empties the main
    // box and then the meta box.
    Pending<void> clear() const;

private:
    QString _name;
    Pending<std::shared_ptr<Box>> _main;
    Pending<std::shared_ptr<Box>> _meta;
};

}  // namespace kalvo
