#include "features/appointments/appointment_list.h"

#include <algorithm>

#include "features/record_context.h"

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

}  // namespace kalvo
