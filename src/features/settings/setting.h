// Setting: one clinic-wide setting. Its id is the setting's key
// ("currency_______", "appointment_duration_min", ...) and its value a text.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace kalvo {

class Setting {
public:
    using Json = nlohmann::ordered_json;

    Setting() = default;
    Setting(const QString& key, const QString& value) : id(key), value(value) {}

    // The base fields ("id", "archived", "title", "created_at",
    // "updated_at"), then "value" ("" when missing). A value of the wrong
    // kind under a base text or time key, or under "value", fails.
    static Setting fromJson(const Json& map);

    QString id;
    std::optional<bool> archived;
    QString title;
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;
    QString value;

    // "id", the time stamps and "archived" when present, "title" when not
    // "", then "value" when not "".
    Json toJson() const;
    bool locked() const { return false; }

    bool operator==(const Setting&) const = default;
};

}  // namespace kalvo
