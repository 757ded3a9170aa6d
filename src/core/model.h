// Model: the base of every record the clinic keeps. It carries the id, the
// archived flag, the title and the two time stamps, reads them from a map
// (the base reading every record kind runs first) and writes the base of
// the two forms: the sparse JSON form and the table row. Record kinds add
// their fields and override what they compute differently.
#pragma once

#include <QString>
#include <optional>

#include "core/json_readers.h"
#include "core/label_map.h"

namespace kalvo {

class Model {
public:
    using Json = nlohmann::ordered_json;

    Model();
    virtual ~Model() = default;
    Model(const Model&) = default;
    Model& operator=(const Model&) = default;
    Model(Model&&) = default;
    Model& operator=(Model&&) = default;

    // A fresh 15-character id until the record is read with one.
    QString id;
    // Absent until read with an "archived" value, archived or restored.
    std::optional<bool> archived;
    // Whole milliseconds since the epoch; set when the row form is built.
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;

    // The display name; record kinds may compute it instead.
    virtual QString title() const { return _title; }
    void setTitle(const QString& title) { _title = title; }

    // "id"; "created_at" and "updated_at" when present; "archived" when
    // present; "title" when `title()` is not "".
    virtual Json toJson() const;
    // The table row. Stamps the record: `createdAt` when absent, `updatedAt`
    // always, both to the current time.
    virtual Json toDatabaseJson();

    virtual LabelMap labels() const { return {}; }
    virtual bool locked() const { return false; }
    // The file name of the record's picture; none in the base.
    virtual std::optional<QString> avatar() const { return std::nullopt; }
    // The record whose photo folder holds the picture; none in the base.
    virtual std::optional<QString> imageRowId() const { return std::nullopt; }

    bool operator==(const Model&) const = default;

protected:
    // Starts a record that fromJson fills in: the fresh id is drawn only
    // when the map has none, so a table load draws none.
    struct Reading {};
    explicit Model(Reading) {}

    // The base reading. A key that is missing or null leaves the default;
    // a wrong kind under "id", "title", "created_at" or "updated_at" is a
    // type error; "archived" that is no flag or number leaves it absent. A
    // record started for reading without an id gets a fresh one.
    void readBase(const Json& map);
    // Sets the stamps a row is written with: `createdAt` when absent,
    // `updatedAt` always, both to the current time.
    void stamp();
    // The base row form: stamps, then the record kind's JSON form with the
    // two stamps set.
    Json baseRow();

    QString _title;
};

}  // namespace kalvo
