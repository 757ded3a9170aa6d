// The record stores' own table store over the real "patients" table of a
// temporary database, for a record kind with a title, a note and photos.
// Like the record stores, set refuses an empty title with a sentence before
// anything is stored. Tests make writes fail with a database trigger.
#pragma once

#include <QDateTime>

#include "core/offline_store.h"
#include "core/settings/show_archived.h"
#include "support/fake_panel_store.h"

namespace kalvo::test {

struct StoredFake : FakeRecord {
    std::optional<qint64> createdAt;

    bool locked() const { return false; }
    nlohmann::ordered_json toDatabaseJson() {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!createdAt) createdAt = now;
        return {{"id", id.toStdString()},     {"title", title.toStdString()},
                {"birth", 1990},              {"gender", 0},
                {"notes", note.toStdString()}, {"archived", archived.value_or(false)},
                {"created_at", *createdAt},   {"updated_at", now}};
    }
    static StoredFake fromRow(const nlohmann::ordered_json& row) {
        StoredFake r;
        r.id = QString::fromStdString(row.at("id").get<std::string>());
        r.title = QString::fromStdString(row.at("title").get<std::string>());
        if (row.contains("notes") && row["notes"].is_string()) r.note = QString::fromStdString(row["notes"].get<std::string>());
        return r;
    }
};

class RowStore : public OfflineStore<StoredFake> {
public:
    RowStore() : OfflineStore<StoredFake>(QStringLiteral("patients"), &StoredFake::fromRow, false, showArchived()) {}

    int setCalls = 0;

    Pending<void> set(const StoredFake& record) override {
        ++setCalls;
        if (record.title.trimmed().isEmpty())
            return Pending<void>::failedWith(KalvoError(QStringLiteral("Please enter the patient's name.")));
        return OfflineStore<StoredFake>::set(record);
    }

    // The stored row's title, "" when there is no row.
    Pending<QString> rowTitle(const QString& id) const {
        return db::DatabaseHelper::database()
            .then([id](const db::Database& database) {
                return database.query(QStringLiteral("SELECT title FROM patients WHERE id = ?"), {id.toStdString()});
            })
            .then([](const db::Rows& rows) {
                return rows.empty() ? QString() : QString::fromStdString(rows.front().at("title").get<std::string>());
            });
    }
};

}  // namespace kalvo::test
