// A user's permission map: permission key to true or false, in the order
// the keys were given (the stored JSON text keeps that order). A key the
// map lacks counts as false.
#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace kalvo {

class PermissionMap {
public:
    using Json = nlohmann::ordered_json;

    // The keys of every screen and right, in the order of the role table.
    static const QStringList& allKeys();
    // The defaults of a role; an unknown role gets an empty map.
    static PermissionMap defaultsFor(const QString& role);

    // A JSON object of key to true or false; none for anything else.
    static std::optional<PermissionMap> fromJson(const Json& map);
    // The same from its text; none for text that is not such an object.
    static std::optional<PermissionMap> fromJsonText(const QString& text);

    bool value(const QString& key) const;
    bool contains(const QString& key) const;
    void set(const QString& key, bool allowed);
    bool isEmpty() const { return _entries.empty(); }
    int size() const { return static_cast<int>(_entries.size()); }
    const std::vector<std::pair<QString, bool>>& entries() const { return _entries; }

    Json toJson() const;
    // Compact JSON text, as the "permissions" column stores it.
    QString toJsonText() const;

    bool operator==(const PermissionMap&) const = default;

private:
    std::vector<std::pair<QString, bool>> _entries;
};

}  // namespace kalvo
