// Typed reading of a stored JSON object: a present key must hold a value of
// the field's type, a missing key leaves the field as it is.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace kalvo::json_fields {

using Json = nlohmann::ordered_json;

// Each throws KalvoError naming the key and the owner when the type is wrong.
void read(const Json& map, const char* key, int& field, const QString& owner);
void read(const Json& map, const char* key, bool& field, const QString& owner);
void read(const Json& map, const char* key, QString& field, const QString& owner);

}  // namespace kalvo::json_fields
