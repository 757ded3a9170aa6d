/*
 * Converts this computer's settings to and from JSON and routes changes made through the setters
 * to observers and storage. A setter hands its field and the new value to assign, which stores,
 * notifies and persists only when the two differ. fromJson writes the fields directly and calls no
 * notification itself. Callers share one object through localSettings(), so a change made anywhere
 * is seen by the next reader.
 */
#include "core/settings/local_settings.h"

#include "core/box/json_fields.h"

namespace kalvo {

// Numbers keep their one decimal (20.0), as the printing code reads them.
const QString LocalSettings::kDefaultPrescriptionLayoutV2 = QStringLiteral(
    R"([{"type":"patient","enabled":true,"x":20.0,"y":40.0,"fontSize":12.0,"width":110.0},)"
    R"({"type":"doctor","enabled":true,"x":20.0,"y":60.0,"fontSize":11.0,"width":110.0},)"
    R"({"type":"date","enabled":true,"x":20.0,"y":75.0,"fontSize":10.0,"width":110.0},)"
    R"({"type":"prescriptions","enabled":true,"x":20.0,"y":100.0,"fontSize":12.0,"width":110.0},)"
    R"({"type":"signature","enabled":true,"x":20.0,"y":180.0,"fontSize":10.0,"width":110.0}])");

// This layout holds no positions, only blocks in sequence with their switches; "clinic" and
// "signature" also carry a text, empty by default.
const QString LocalSettings::kDefaultPrescriptionTemplateLayout = QStringLiteral(
    R"([{"type":"clinic","enabled":true,"text":""},{"type":"patient","enabled":true},)"
    R"({"type":"doctor","enabled":true},{"type":"date","enabled":true},)"
    R"({"type":"prescriptions","enabled":true},{"type":"signature","enabled":true,"text":""}])");

LocalSettings::LocalSettings() : ObservablePersistingObject(kBoxName) {}

void LocalSettings::fromJson(const Json& map) {
    using json_fields::read;
    // In table order: a wrong type stops here, with the fields before it read.
    read(map, "selectedLocale", selectedLocale, kBoxName);
    read(map, "dateFormat", dateFormat, kBoxName);
    {
        // Read by hand so that the theme can't stop the load: only the whole number 1 gives dark.
        // A missing key, 0, 2, 1.0 or the text "1" all give light, replacing whatever theme was
        // set before.
        auto it = map.find("selectedTheme");
        const bool dark = it != map.end() && it->is_number_integer() && it->get<std::int64_t>() == 1;
        selectedTheme = dark ? ThemeMode::dark : ThemeMode::light;
    }
    // With a wrong type here, the locale, date format and theme already come from the map, while
    // the LAN fields and layouts below keep their earlier values.
    read(map, "lanMode", lanMode, kBoxName);
    read(map, "lanServerEnabled", lanServerEnabled, kBoxName);
    read(map, "lanAutoDiscoveryEnabled", lanAutoDiscoveryEnabled, kBoxName);
    read(map, "lanDiscoveryStatus", lanDiscoveryStatus, kBoxName);
    read(map, "lanManualHost", lanManualHost, kBoxName);
    read(map, "lanDiscoveredHost", lanDiscoveredHost, kBoxName);
    read(map, "doctorsSeeOnlyOwn", doctorsSeeOnlyOwn, kBoxName);
    read(map, "prescriptionTemplateLayout", prescriptionTemplateLayout, kBoxName);
    read(map, "prescriptionBackgroundImage", prescriptionBackgroundImage, kBoxName);
    read(map, "prescriptionLayoutV2", prescriptionLayoutV2, kBoxName);
}

// Writes every field, defaults included, under the same keys fromJson reads. A new field needs a
// line in both methods, or it is lost on the next load.
LocalSettings::Json LocalSettings::toJson() const {
    Json out = Json::object();
    out["selectedLocale"] = selectedLocale;
    out["dateFormat"] = dateFormat.toStdString();
    out["selectedTheme"] = selectedTheme == ThemeMode::dark ? 1 : 0;
    out["lanMode"] = lanMode.toStdString();
    out["lanServerEnabled"] = lanServerEnabled;
    out["lanAutoDiscoveryEnabled"] = lanAutoDiscoveryEnabled;
    out["lanDiscoveryStatus"] = lanDiscoveryStatus.toStdString();
    out["lanManualHost"] = lanManualHost.toStdString();
    out["lanDiscoveredHost"] = lanDiscoveredHost.toStdString();
    out["doctorsSeeOnlyOwn"] = doctorsSeeOnlyOwn;
    out["prescriptionTemplateLayout"] = prescriptionTemplateLayout.toStdString();
    out["prescriptionBackgroundImage"] = prescriptionBackgroundImage.toStdString();
    out["prescriptionLayoutV2"] = prescriptionLayoutV2.toStdString();
    return out;
}

// The field is passed by reference and changed before the notification, so the object already
// holds the new value when it is announced and saved. An equal value costs no write: setting the
// discovery status to "idle" on a fresh object returns at the first line.
template <class T>
void LocalSettings::assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    notifyAndPersist();
}

// The locale, date format, theme and template layout have no setter here, so code assigning them
// must announce the change itself.
void LocalSettings::setLanServerEnabled(bool enabled) { assign(lanServerEnabled, enabled); }
void LocalSettings::setLanAutoDiscovery(bool enabled) { assign(lanAutoDiscoveryEnabled, enabled); }
void LocalSettings::setDoctorsSeeOnlyOwn(bool enabled) { assign(doctorsSeeOnlyOwn, enabled); }
void LocalSettings::setLanDiscoveryStatus(const QString& status) { assign(lanDiscoveryStatus, status); }
void LocalSettings::setLanDiscoveredHost(const QString& host) { assign(lanDiscoveredHost, host); }
void LocalSettings::setLanManualHost(const QString& host) { assign(lanManualHost, host); }
void LocalSettings::setPrescriptionBackgroundImage(const QString& path) { assign(prescriptionBackgroundImage, path); }
void LocalSettings::setPrescriptionLayoutV2(const QString& layout) { assign(prescriptionLayoutV2, layout); }
void LocalSettings::setLanMode() { assign(lanMode, QStringLiteral("client")); }

LocalSettings& localSettings() {
    // Never destroyed: pending deliveries may still reach it at exit.
    static LocalSettings* settings = new LocalSettings();
    return *settings;
}

}  // namespace kalvo
