// Setting: one clinic-wide setting. Its id is the setting's key
// ("currency_______", "appointment_duration_min", ...) and its value a text.
#pragma once

#include "core/model.h"

namespace kalvo {

class Setting : public Model {
public:
    Setting() = default;
    Setting(const QString& key, const QString& value) : value(value) { id = key; }

    // The base fields, then "value" ("" when missing); a value under
    // "value" that is not a text fails.
    static Setting fromJson(const Json& map);

    QString value;

    // The base form plus "value" when it is not "".
    Json toJson() const override;

    bool operator==(const Setting&) const = default;
};

}  // namespace kalvo
