// LocalSettings: this computer's own settings (language, date format, theme,
// LAN mode and addresses, the doctor filter switch, the prescription
// layouts), kept in the box "settings_local" under the key "settings_local".
// Fields are public and named after their JSON keys; after assigning one
// directly, call notifyAndPersist(). The setters do nothing for an equal
// value. Observers receive a pointer to the object on every change.
#pragma once

#include <QString>

#include "core/box/observable_persisting_object.h"

namespace kalvo {

enum class ThemeMode { light, dark };

class LocalSettings : public ObservablePersistingObject<LocalSettings> {
public:
    static inline const QString kBoxName = QStringLiteral("settings_local");
    static const QString kDefaultPrescriptionTemplateLayout;
    static const QString kDefaultPrescriptionLayoutV2;

    LocalSettings();

    int selectedLocale = 0;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    ThemeMode selectedTheme = ThemeMode::light;
    QString lanMode = QStringLiteral("server");
    bool lanServerEnabled = true;
    bool lanAutoDiscoveryEnabled = true;
    QString lanDiscoveryStatus = QStringLiteral("idle");
    QString lanManualHost;
    QString lanDiscoveredHost;
    bool doctorsSeeOnlyOwn = false;
    QString prescriptionTemplateLayout = kDefaultPrescriptionTemplateLayout;
    QString prescriptionBackgroundImage;
    QString prescriptionLayoutV2 = kDefaultPrescriptionLayoutV2;

    void fromJson(const Json& map) override;
    Json toJson() const override;

    void setLanServerEnabled(bool enabled);
    void setLanAutoDiscovery(bool enabled);
    void setDoctorsSeeOnlyOwn(bool enabled);
    void setLanDiscoveryStatus(const QString& status);
    void setLanDiscoveredHost(const QString& host);
    void setLanManualHost(const QString& host);
    void setPrescriptionBackgroundImage(const QString& path);
    void setPrescriptionLayoutV2(const QString& layout);
    // Makes this computer a receptionist PC ("client"); nothing sets it back.
    void setLanMode();

private:
    template <class T>
    void assign(T& field, const T& value);
};

// The process-wide settings, created on first use.
LocalSettings& localSettings();

}  // namespace kalvo
