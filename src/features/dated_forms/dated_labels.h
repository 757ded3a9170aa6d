// How the dated records (receipts, lab orders) show their fields among
// their list labels, for their field tables.
#pragma once

#include "core/label_map.h"
#include "features/dated_forms/dated_record.h"
#include "services/localization/localization.h"

namespace kalvo::dated_record::shown {

// The month of the date, in the current language.
struct Month {
    static void write(const QDateTime& f, const char* key, LabelMap& out) { out.insert(QLatin1String(key), month(f)); }
};

// "Paid" or "Due", in the current language.
struct PaidOrDue {
    static void write(bool f, const char* key, LabelMap& out) {
        out.insert(QLatin1String(key), txt(f ? QStringLiteral("paid") : QStringLiteral("due")));
    }
};

}  // namespace kalvo::dated_record::shown
