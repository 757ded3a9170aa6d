// GlobalSettings: the clinic-wide settings, a box-backed
// store of Setting records. Each computer keeps its own copy in the boxes
// "settings_global-main" + "offline_mode" and "settings_global-meta" +
// "offline_mode"; reading a key always gives a value, the stored one or
// the key's default.
#pragma once

#include <QList>
#include <utility>

#include "core/store.h"
#include "core/settings/setting.h"

namespace kalvo {

// The store's templates are made once, in global_settings.cpp, not in every file
// that uses the store.
extern template class Store<Setting>;

class GlobalSettings : public Store<Setting> {
public:
    static inline const QString kCurrency = QStringLiteral("currency_______");
    static inline const QString kPhone = QStringLiteral("phone__________");
    static inline const QString kPrescriptionFooter = QStringLiteral("prescriptionFot");
    static inline const QString kPermissions = QStringLiteral("permissions____");
    static inline const QString kStartDayOfWeek = QStringLiteral("start_day_of_wk");
    static inline const QString kAppointmentDuration = QStringLiteral("appointment_duration_min");

    // The keys with their defaults, in this order.
    static const QList<std::pair<QString, QString>>& defaults();
    static QString defaultValue(const QString& key);

    GlobalSettings(bool demoMode, ObservableState<bool>& showArchived);

    // The stored setting, or a new one (not stored) with the key's default
    // ("" for a key without one).
    Setting get(const QString& key) const;

    // First call only: change processing, the boxes, their load and then
    // the defaults of every key the boxes did not hold. `loaded` is the load.
    void init() override;
};

}  // namespace kalvo
