/*
 * Answers each settings lookup from the stored record or, failing that, from a built-in default,
 * and after loading writes the defaults of absent keys into the store.
 */
#include "core/settings/global_settings.h"

namespace kalvo {

const QList<std::pair<QString, QString>>& GlobalSettings::defaults() {
    static const QList<std::pair<QString, QString>> list = {
        {kCurrency, QStringLiteral("USD")},
        {kPhone, QStringLiteral("1234567890")},
        {kPrescriptionFooter, QString()},
        {kPermissions, QStringLiteral("[false,true,true,true,true,false]")},
        {kStartDayOfWeek, QStringLiteral("sunday")},
        {kAppointmentDuration, QStringLiteral("60")},
    };
    return list;
}

QString GlobalSettings::defaultValue(const QString& key) {
    for (const auto& [k, v] : defaults()) {
        if (k == key) return v;
    }
    return QString();
}

GlobalSettings::GlobalSettings(bool demoMode, ObservableState<bool>& showArchived)
    : Store<Setting>(demoMode, &Setting::fromJson, showArchived) {}

Setting GlobalSettings::get(const QString& key) const {
    if (const Setting* stored = find(key)) return *stored;
    return Setting(key, defaultValue(key));
}

void GlobalSettings::init() {
    // A repeated call must not replace `local` and `loaded` or start a second load.
    if (isInitialized()) return;
    Store<Setting>::init();
    local = std::make_shared<SaveLocal>();
    loaded = deleteMemoryAndLoadFromPersistence().then(lifetime(), [this] {
        // Settings stored earlier keep their values.
        for (const auto& [key, value] : defaults()) {
            // Checked only after the load, since before it a stored key could look absent and be
            // overwritten. If only the currency was stored, the other five keys are set.
            if (!has(key)) set(Setting(key, value));
        }
    });
    // Boxes that cannot be read add no defaults; `get` still gives them.
    loaded.catchError(
        [](std::exception_ptr error) { reportUnhandled(error, QStringLiteral("loading the clinic-wide settings")); });
}

// Pairs with the header's `extern template`; without it, files using the store would not link.
template class Store<Setting>;

}  // namespace kalvo
