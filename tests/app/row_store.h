// A store of FakeRecord kept in the real "patients" table of a temporary
// database: set validates (an empty title is refused with a sentence), puts
// the record into the map and reports the row write; deleteItem deletes the
// row, then the record. Tests make writes fail with a database trigger.
#pragma once

#include "core/database/database.h"
#include "core/settings/show_archived.h"
#include "core/store.h"
#include "support/fake_panel_store.h"

namespace kalvo::test {

struct StoredFake : FakeRecord {
    bool locked() const { return false; }
};

class RowStore : public Store<StoredFake> {
public:
    explicit RowStore(db::Database database)
        : Store<StoredFake>(false, [](const Json&) { return StoredFake{}; }, showArchived()), _db(database) {}

    const QString table = QStringLiteral("patients");
    int setCalls = 0;

    Pending<void> set(const StoredFake& record) override {
        ++setCalls;
        if (record.title.trimmed().isEmpty()) throw KalvoError(QStringLiteral("Please enter the patient's name."));
        observableDict.set(record);
        const db::Row row{{"id", record.id.toStdString()},
                          {"title", record.title.toStdString()},
                          {"birth", 1990},
                          {"gender", 0},
                          {"notes", record.note.toStdString()},
                          {"archived", record.archived.value_or(false) ? 1 : 0},
                          {"created_at", 1},
                          {"updated_at", 1}};
        return _db.insertOrReplace(table, row);
    }

    Pending<void> deleteItem(const QString& id) {
        return _db.deleteById(table, id).then([this, id](std::int64_t) { observableDict.remove(id); });
    }

    // The stored row's title, "" when there is no row.
    Pending<QString> rowTitle(const QString& id) const {
        return _db.query(QStringLiteral("SELECT title FROM patients WHERE id = ?"), {id.toStdString()})
            .then([](const db::Rows& rows) {
                return rows.empty() ? QString() : QString::fromStdString(rows.front().at("title").get<std::string>());
            });
    }

private:
    db::Database _db;
};

}  // namespace kalvo::test
