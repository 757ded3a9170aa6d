#include "features/prescriptions/prescription_layout.h"

#include <array>

#include "core/settings/local_settings.h"

namespace kalvo {

namespace {

// The keys in the order the layout is written.
constexpr std::array<const char*, 7> kKeyOrder{"type", "enabled", "x", "y", "fontSize", "width", "text"};

bool isKnownKey(const std::string& key) {
    for (const char* k : kKeyOrder)
        if (key == k) return true;
    return false;
}

// Whole numbers become doubles, so they print as 20.0.
Json withFraction(const Json& value) { return value.is_number() ? Json(value.get<double>()) : value; }

// The parsed text; a discarded value when it is not JSON.
Json parsed(const QString& stored) { return Json::parse(stored.toStdString(), nullptr, false); }

bool allObjects(const Json& list) {
    for (const Json& element : list)
        if (!element.is_object()) return false;
    return true;
}

}  // namespace

QString PrescriptionBlock::type() const {
    auto it = _json.find("type");
    return it != _json.end() && it->is_string() ? qtext(*it) : QString();
}

bool PrescriptionBlock::isEnabled() const {
    auto it = _json.find("enabled");
    return it != _json.end() && it->is_boolean() && it->get<bool>();
}

bool PrescriptionBlock::switchedOn() const { return !has("enabled") || isEnabled(); }

std::optional<double> PrescriptionBlock::number(const char* key) const {
    auto it = _json.find(key);
    if (it == _json.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

bool PrescriptionBlock::has(const char* key) const { return _json.contains(key); }

QString PrescriptionBlock::text() const {
    auto it = _json.find("text");
    return it != _json.end() && it->is_string() ? qtext(*it) : QString();
}

void PrescriptionBlock::setEnabled(bool enabled) { _json["enabled"] = enabled; }

void PrescriptionBlock::setNumber(const char* key, double value) { _json[key] = value; }

void PrescriptionBlock::setText(const QString& text) { _json["text"] = jtext(text); }

namespace prescription_layout {

PrescriptionBlocks defaults() {
    // The settings' default text is the one place the default layout is written.
    static const PrescriptionBlocks blocks = [] {
        PrescriptionBlocks out;
        for (const Json& element : parsed(LocalSettings::kDefaultPrescriptionLayoutV2)) out.emplace_back(element);
        return out;
    }();
    return blocks;
}

PrescriptionBlock newCustomText() {
    Json block = Json::object();
    block["type"] = "customText";
    block["enabled"] = true;
    block["x"] = 20.0;
    block["y"] = 150.0;
    block["fontSize"] = 11.0;
    block["width"] = kBlockWidthMm;
    block["text"] = "Custom Text";
    return PrescriptionBlock(std::move(block));
}

bool editorFallsBack(const QString& stored) {
    const Json value = parsed(stored);
    return !value.is_array() || !allObjects(value);
}

PrescriptionBlocks forEditor(const QString& stored) {
    const Json value = parsed(stored);
    if (!value.is_array() || !allObjects(value)) return defaults();
    PrescriptionBlocks out;
    for (const Json& element : value) out.emplace_back(element);
    return out;
}

PrescriptionBlocks forPrinting(const QString& stored) {
    const Json value = parsed(stored);
    if (value.is_discarded()) return defaults();
    if (!value.is_array()) return {};
    if (!allObjects(value)) return defaults();
    PrescriptionBlocks out;
    for (const Json& element : value) {
        PrescriptionBlock block(element);
        if (block.isEnabled()) out.push_back(std::move(block));
    }
    return out;
}

QString encode(const PrescriptionBlocks& blocks) {
    Json list = Json::array();
    for (const PrescriptionBlock& block : blocks) {
        const Json& source = block.json();
        Json out = Json::object();
        for (const char* key : kKeyOrder) {
            auto it = source.find(key);
            if (it != source.end()) out[key] = withFraction(*it);
        }
        for (auto it = source.begin(); it != source.end(); ++it)
            if (!isKnownKey(it.key())) out[it.key()] = withFraction(it.value());
        list.push_back(std::move(out));
    }
    return QString::fromStdString(list.dump());
}

QString labelKey(const QString& type) {
    static const std::array<std::pair<const char*, const char*>, 6> keys{{{"patient", "patientInfo"},
                                                                         {"doctor", "doctorInfo"},
                                                                         {"date", "date"},
                                                                         {"prescriptions", "prescriptions"},
                                                                         {"signature", "signature"},
                                                                         {"customText", "customText"}}};
    for (const auto& [blockType, key] : keys)
        if (type == QLatin1String(blockType)) return QLatin1String(key);
    return QString();
}

}  // namespace prescription_layout

}  // namespace kalvo
