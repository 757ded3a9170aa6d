/*
 * Turns a setting into JSON and back. Reading goes through small helpers that treat an absent key
 * and a null alike and throw when a text or time has the wrong kind. Writing leaves out unset
 * fields and an empty title or value, which reading turns back into the same state.
 */
#include "features/settings/setting.h"

#include <cmath>
#include <stdexcept>

#include "utils/uuid.h"

namespace kalvo {

namespace {

using Json = Setting::Json;

// The pointer leads into `map`, so it holds only while `map` lives unchanged.
const Json* field(const Json& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

QString text(const Json& map, const char* key, const QString& fallback) {
    const Json* v = field(map, key);
    if (!v) return fallback;
    if (!v->is_string()) throw std::invalid_argument(std::string("The setting field ") + key + " must be a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> stamp(const Json& map, const char* key) {
    const Json* v = field(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) throw std::invalid_argument(std::string("The setting field ") + key + " must be a number");
    // Whole numbers skip the way through double, which would lose digits above 2^53. Fractions are
    // cut toward zero: 12.9 gives 12, -12.9 gives -12.
    if (v->is_number_integer()) return v->get<qint64>();
    return static_cast<qint64>(std::trunc(v->get<double>()));
}

}  // namespace

Setting Setting::fromJson(const Json& map) {
    Setting setting;
    setting.id = uuid();  // drawn in any case, as for every record
    if (!map.is_object()) throw std::invalid_argument("A setting must be a JSON object");
    setting.id = text(map, "id", setting.id);
    // A wrong kind does not throw here: 0 gives false, 2 gives true, and a text such as "yes"
    // leaves the field unset.
    if (const Json* a = field(map, "archived")) {
        if (a->is_boolean())
            setting.archived = a->get<bool>();
        else if (a->is_number())
            setting.archived = a->get<double>() != 0;
    }
    setting.title = text(map, "title", QString());
    setting.createdAt = stamp(map, "created_at");
    setting.updatedAt = stamp(map, "updated_at");
    setting.value = text(map, "value", QString());
    return setting;
}

Json Setting::toJson() const {
    Json out = Json::object();
    out["id"] = id.toStdString();
    if (createdAt) out["created_at"] = *createdAt;
    if (updatedAt) out["updated_at"] = *updatedAt;
    // A false is written too, so that it stays distinct from unset when read back.
    if (archived) out["archived"] = *archived;
    if (!title.isEmpty()) out["title"] = title.toStdString();
    if (!value.isEmpty()) out["value"] = value.toStdString();
    return out;
}

}  // namespace kalvo
