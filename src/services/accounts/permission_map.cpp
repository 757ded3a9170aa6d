/*
 * Keeps permissions as a short list of key and flag pairs, searched from the front, and converts
 * it to and from ordered JSON. Role defaults and parsed JSON both go in through set, which holds
 * each key once and leaves it at its first position. Equality compares the pairs in order, so the
 * same flags given in another order make an unequal map.
 */
#include "services/accounts/permission_map.h"

namespace kalvo {

const QStringList& PermissionMap::allKeys() {
    static const QStringList keys{"patients", "appointments", "doctors", "labwork",
                                  "expenses", "reports",      "settings", "users"};
    return keys;
}

PermissionMap PermissionMap::defaultsFor(const QString& role) {
    // Per key, in the order of allKeys().
    static const std::vector<bool> admin{true, true, true, true, true, true, true, true};
    // By position this allows patients, appointments, labwork and reports. A key added to
    // allKeys() needs a flag in all three lists, or the loop below reads past their end.
    static const std::vector<bool> doctor{true, true, false, true, false, true, false, false};
    static const std::vector<bool> secretary{true, true, false, false, false, false, false, false};
    const std::vector<bool>* flags = nullptr;
    if (role == QLatin1String("admin")) flags = &admin;
    else if (role == QLatin1String("doctor")) flags = &doctor;
    else if (role == QLatin1String("secretary")) flags = &secretary;
    PermissionMap map;
    if (!flags) return map;
    for (int i = 0; i < allKeys().size(); ++i) map.set(allKeys()[i], (*flags)[static_cast<size_t>(i)]);
    return map;
}

std::optional<PermissionMap> PermissionMap::fromJson(const Json& map) {
    if (!map.is_object()) return std::nullopt;
    PermissionMap out;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One value that is not a boolean rejects the whole object: {"patients":true,"users":1}
        // gives none, not a map with one key.
        if (!it.value().is_boolean()) return std::nullopt;
        out.set(QString::fromStdString(it.key()), it.value().get<bool>());
    }
    return out;
}

std::optional<PermissionMap> PermissionMap::fromJsonText(const QString& text) {
    // With exceptions switched off, malformed text comes back as a discarded value instead of
    // throwing.
    const Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return fromJson(parsed);
}

bool PermissionMap::value(const QString& key) const {
    for (const auto& [k, v] : _entries)
        if (k == key) return v;
    return false;
}

bool PermissionMap::contains(const QString& key) const {
    for (const auto& entry : _entries)
        if (entry.first == key) return true;
    return false;
}

void PermissionMap::set(const QString& key, bool allowed) {
    for (auto& entry : _entries) {
        if (entry.first == key) {
            entry.second = allowed;
            return;
        }
    }
    _entries.emplace_back(key, allowed);
}

PermissionMap::Json PermissionMap::toJson() const {
    Json out = Json::object();
    for (const auto& [k, v] : _entries) out[k.toStdString()] = v;
    return out;
}

QString PermissionMap::toJsonText() const { return QString::fromStdString(toJson().dump()); }

}  // namespace kalvo
