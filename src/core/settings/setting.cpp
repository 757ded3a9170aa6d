/*
 * Turns a clinic-wide setting into JSON and back, adding its value to the base fields.
 */
#include "core/settings/setting.h"

#include "core/record_error.h"

namespace kalvo {

Setting Setting::fromJson(const Json& map) {
    Setting setting;
    setting.readBase(map);
    auto it = map.find("value");
    if (it != map.end() && !it->is_null()) {
        if (!it->is_string()) throw RecordTypeError(QStringLiteral("The setting value must be a text"));
        setting.value = QString::fromStdString(it->get<std::string>());
    }
    return setting;
}

Json Setting::toJson() const {
    Json out = Model::toJson();
    // An empty value leaves no key, and fromJson reads a missing or null key as empty again.
    if (!value.isEmpty()) out["value"] = value.toStdString();
    return out;
}

}  // namespace kalvo
