/*
 * Reads single values out of a peer's JSON for the wire conversions. The lookups rest on find,
 * which treats null like a missing key, so defaults apply to both cases alike. The checks end in a
 * BadRequest exception, which leaves the row being built unfinished; their messages contain the
 * key and never the value.
 */
#include "services/lan/lan_wire_values.h"

#include "core/json_readers.h"
#include "utils/path_component.h"
#include "utils/uuid.h"

namespace kalvo::lan::values {

const Json* find(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    // Points into `map`, so it holds only while that object lives and is not changed.
    return &*it;
}

Json valueOr(const Json& map, const char* key, const Json& fallback) {
    const Json* v = find(map, key);
    return v ? *v : fallback;
}

QString textForm(const Json& value) {
    if (value.is_null()) return QString();
    // Dumping a text would add quotes and escapes, so it is taken directly; the number 12 or the
    // value true goes through the dump.
    if (value.is_string()) return qtext(value);
    return QString::fromStdString(value.dump());
}

std::string textFormOr(const Json& map, const char* key) {
    const Json* v = find(map, key);
    return v ? textForm(*v).toStdString() : std::string();
}

Json column(const db::Row& row, const char* name) {
    auto it = row.find(name);
    return it == row.end() ? Json(nullptr) : *it;
}

void refuse(const QString& message) { throw BadRequest(message); }

QString quoted(const char* key) { return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'); }

// Goes by the JSON type, not the amount: 5 is whole, 5.0 is not.
bool isWhole(const Json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

void requirePlainName(const QString& name, const char* key) {
    if (!isPlainPathComponent(name)) refuse(quoted(key) + QStringLiteral(" must be a plain name"));
}

void requireId(const QString& id, const char* key) {
    if (!isPlainPathComponent(id)) throw BadRequest(quoted(key) + QStringLiteral(" must be a plain name"));
    // A length of exactly kMaxIdLength passes: 64 characters are accepted, 65 refused.
    if (id.size() > kMaxIdLength)
        throw BadRequest(quoted(key) + QStringLiteral(" must be at most %1 characters").arg(kMaxIdLength));
}

Json wireTime(const Json& map, const char* key, const Json& fallback) {
    const Json* v = find(map, key);
    if (!v) return fallback;
    // Times in quotes or with a fraction are refused, not converted.
    if (!isWhole(*v)) refuse(quoted(key) + QStringLiteral(" must be a whole number"));
    return *v;
}

std::string wireId(const Json& map, const char* key) {
    const Json* v = find(map, key);
    // The new id is made on each call, so reading the same element twice gives two different ids.
    if (!v) return uuid().toStdString();
    if (!v->is_string()) refuse(quoted(key) + QStringLiteral(" must be a text"));
    requirePlainName(qtext(*v), key);
    return v->get<std::string>();
}

}  // namespace kalvo::lan::values
