/*
 * Reads and writes the fields that record kinds share. readBase fills them from a map and toJson
 * writes those that are set. baseRow stamps the record first and then calls the virtual toJson, so
 * the row carries the record kind's own fields too.
 */
#include "core/model.h"

#include <cmath>

#include "utils/clock.h"
#include "utils/uuid.h"

namespace kalvo {

namespace {

qint64 readStamp(const Json& value, const char* key) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Truncated toward zero; a stamp beyond any date is not a stamp.
        if (std::isfinite(d) && std::fabs(d) < 9.0e18) return static_cast<qint64>(std::trunc(d));
    }
    // A float that gets this far is not finite or too large, and readWholeNumber refuses it with a
    // type error.
    return readWholeNumber(value, key);
}

}  // namespace

Model::Model() : id(uuid()) {}

void Model::readBase(const Json& map) {
    if (const Json* v = firstValue(map, {"id"}))
        id = readText(*v, "id");
    else if (id.isEmpty())
        id = uuid();
    if (const Json* v = firstValue(map, {"archived"})) {
        if (auto flag = readStrictFlag(v)) archived = *flag;
    }
    if (const Json* v = firstValue(map, {"title"})) _title = readText(*v, "title");
    if (const Json* v = firstValue(map, {"created_at"})) createdAt = readStamp(*v, "created_at");
    if (const Json* v = firstValue(map, {"updated_at"})) updatedAt = readStamp(*v, "updated_at");
}

Model::Json Model::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    if (createdAt) out["created_at"] = *createdAt;
    if (updatedAt) out["updated_at"] = *updatedAt;
    if (archived) out["archived"] = *archived;
    // Asks the virtual title(), so a computed name is written rather than the stored _title.
    const QString shown = title();
    if (!shown.isEmpty()) out["title"] = shown.toStdString();
    return out;
}

void Model::stamp() {
    const qint64 now = clock::nowMs();
    if (!createdAt) createdAt = now;
    updatedAt = now;
}

Model::Json Model::baseRow() {
    stamp();
    Json row = toJson();
    // Set again in case a record kind's toJson leaves them out; stamp() has filled both, so
    // neither is empty here.
    row["created_at"] = *createdAt;
    row["updated_at"] = *updatedAt;
    return row;
}

Model::Json Model::toDatabaseJson() { return baseRow(); }

}  // namespace kalvo
