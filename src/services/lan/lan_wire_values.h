// Reading the values a peer sent, the one way every wire form reads them:
// a key absent or null counts as absent, a wrong type or a name that is no
// plain name refuses the whole body (BadRequest) with a message that names
// the key and quotes nothing of the value.
#pragma once

#include <QString>
#include <string>

#include "services/lan/lan_wire.h"

namespace kalvo::lan::values {

// The value under `key`; nullptr when `map` is no object, or the key is
// absent or null.
const Json* find(const Json& map, const char* key);
Json valueOr(const Json& map, const char* key, const Json& fallback);
// A value's text form: texts as they are, anything else as its JSON text.
QString textForm(const Json& value);
// The text form under `key`, "" when absent.
std::string textFormOr(const Json& map, const char* key);
// The value of a row's column, null when absent.
Json column(const db::Row& row, const char* name);

[[noreturn]] void refuse(const QString& message);
// `key` in quotes, for a message.
QString quoted(const char* key);
bool isWhole(const Json& v);
void requirePlainName(const QString& name, const char* key);
// A record id from a peer: a plain name of at most kMaxIdLength characters,
// as the Doctor PC's own records and folders take it.
void requireId(const QString& id, const char* key);

// A whole-number time from a list reply: the value, `fallback` when absent.
Json wireTime(const Json& map, const char* key, const Json& fallback);
// The id of a row from a list reply: the value, a new id when absent.
std::string wireId(const Json& map, const char* key);

}  // namespace kalvo::lan::values
