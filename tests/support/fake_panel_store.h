// A record kind and a store with the members a panel needs, for shell tests
// that run without the database.
#pragma once

#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/errors.h"
#include "core/observable_dict.h"
#include "core/pending.h"
#include "utils/uuid.h"

namespace kalvo::test {

struct FakeRecord {
    QString id = uuid();
    std::optional<bool> archived;
    QString title;
    QString note;
    QStringList imgs;

    nlohmann::ordered_json toJson() const {
        nlohmann::ordered_json j;
        j["id"] = id.toStdString();
        if (archived) j["archived"] = *archived;
        if (!title.isEmpty()) j["title"] = title.toStdString();
        if (!note.isEmpty()) j["note"] = note.toStdString();
        if (!imgs.isEmpty()) {
            auto list = nlohmann::ordered_json::array();
            for (const auto& i : imgs) list.push_back(i.toStdString());
            j["imgs"] = list;
        }
        return j;
    }
};

// Validation: an empty title is refused with a sentence; writes and deletes
// can be made to fail.
class FakeStore {
public:
    explicit FakeStore(QString table = QStringLiteral("fakes")) : table(std::move(table)) {}

    const QString table;
    ObservableDict<FakeRecord> observableDict;
    QString failWritesWith;   // non-empty: the row write fails with this
    QString failDeletesWith;  // non-empty: the row delete fails with this
    int setCalls = 0;
    int deleteCalls = 0;
    QList<FakeRecord> saved;  // what set received, in order

    const FakeRecord* find(const QString& id) const { return observableDict.find(id); }

    Pending<void> set(const FakeRecord& record) {
        ++setCalls;
        if (record.title.trimmed().isEmpty())
            return Pending<void>::failedWith(KalvoError(QStringLiteral("Exception: Please enter a title.")));
        saved.push_back(record);
        observableDict.set(record);
        if (!failWritesWith.isEmpty()) return Pending<void>::failedWith(KalvoError(failWritesWith));
        return Pending<void>::resolved();
    }
    void archive(const QString& id) { setArchived(id, true); }
    void unarchive(const QString& id) { setArchived(id, false); }
    Pending<void> deleteItem(const QString& id) {
        ++deleteCalls;
        if (!find(id)) return Pending<void>::resolved();
        observableDict.remove(id);
        if (!failDeletesWith.isEmpty()) return Pending<void>::failedWith(KalvoError(failDeletesWith));
        return Pending<void>::resolved();
    }

    // Puts a record in without going through set.
    void put(const FakeRecord& record) { observableDict.set(record); }

private:
    void setArchived(const QString& id, bool archived) {
        const FakeRecord* r = find(id);
        if (!r) return;
        FakeRecord changed = *r;
        changed.archived = archived;
        observableDict.set(changed);
    }
};

}  // namespace kalvo::test
