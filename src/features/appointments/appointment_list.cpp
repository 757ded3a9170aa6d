#include "features/appointments/appointment_list.h"

#include <algorithm>

#include "core/record_context.h"

namespace kalvo {

QList<Appointment> shownByDate(QList<Appointment> appointments) {
    if (!RecordContext::showArchived()) {
        appointments.removeIf([](const Appointment& a) { return a.archived.value_or(false); });
    }
    std::stable_sort(appointments.begin(), appointments.end(), [](const Appointment& a, const Appointment& b) {
        return a.date.toMSecsSinceEpoch() < b.date.toMSecsSinceEpoch();
    });
    return appointments;
}

}  // namespace kalvo
