/*
 * Copies single values out of a stored JSON object into typed fields. Each overload looks the key
 * up, leaves the field alone when it is missing, and checks the type before assigning, so a
 * refused value leaves its field unchanged. A stored null counts as present and is refused.
 */
#include "core/box/json_fields.h"

#include <limits>

#include "core/errors.h"

namespace kalvo::json_fields {

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value, const QString& owner) {
    throw KalvoError(QStringLiteral("Wrong type for \"%1\" in %2: expected %3, found %4.")
                         .arg(QString::fromUtf8(key), owner, QString::fromLatin1(expected),
                              QString::fromLatin1(value.type_name())));
}

}  // namespace

void read(const Json& map, const char* key, int& field, const QString& owner) {
    auto it = map.find(key);
    if (it == map.end()) return;
    // Numbers stored as floating point are refused even when whole, such as 3.0.
    if (!it->is_number_integer()) wrongType(key, "an integer", *it, owner);
    // Large unsigned values need their own check: 18446744073709551615 read as a signed 64-bit
    // number would turn into -1 and pass the range test below.
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<int>::max())) wrongType(key, "an integer", *it, owner);
        field = int(v);
        return;
    }
    const auto v = it->get<std::int64_t>();
    // Signed values are compared in 64 bits before narrowing, so -3000000000 is refused rather
    // than wrapped.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        wrongType(key, "an integer", *it, owner);
    field = int(v);
}

void read(const Json& map, const char* key, bool& field, const QString& owner) {
    auto it = map.find(key);
    if (it == map.end()) return;
    if (!it->is_boolean()) wrongType(key, "a flag", *it, owner);
    field = it->get<bool>();
}

void read(const Json& map, const char* key, QString& field, const QString& owner) {
    auto it = map.find(key);
    if (it == map.end()) return;
    if (!it->is_string()) wrongType(key, "text", *it, owner);
    field = QString::fromStdString(it->get<std::string>());
}

}  // namespace kalvo::json_fields
