#include "features/appointments/appointment_list.h"

#include <algorithm>

#include "features/wiring/record_context.h"
#include "utils/wall_clock_days.h"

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
    // Cut toward zero before the sign is dropped.
    const qint64 days = wall_clock::wholeDaysBetween(from, to);
    return days < 0 ? -days : days;
}

}  // namespace kalvo
