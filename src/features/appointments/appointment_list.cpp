#include "features/appointments/appointment_list.h"

#include <algorithm>

#include "features/wiring/record_context.h"

namespace kalvo {

QList<Appointment> shownByDate(QList<Appointment> appointments) {
    if (!RecordContext::showArchived()) {
        appointments.removeIf([](const Appointment& a) { return a.archived.value_or(false); });
    }
    std::stable_sort(appointments.begin(), appointments.end(), [](const Appointment& a, const Appointment& b) {
        // Compared as local times: the same order, without a time-zone
        // look-up per comparison.
        return a.date < b.date;
    });
    return appointments;
}

qint64 wholeDaysApart(const QDateTime& from, const QDateTime& to) {
    constexpr qint64 kMsPerDay = 86'400'000;
    // Integer division cuts toward zero before the sign is dropped.
    const qint64 days = from.msecsTo(to) / kMsPerDay;
    return days < 0 ? -days : days;
}

}  // namespace kalvo
