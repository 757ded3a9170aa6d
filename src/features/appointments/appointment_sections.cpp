/*
 * Lists the card's sections and gives each its text name. The list and the switch are both written
 * out by hand, so a new enum member has to be added to each of them as well.
 */
#include "features/appointments/appointment_sections.h"

namespace kalvo {

// The list is built on the first call and kept, so the returned reference stays good for later
// use.
const QList<AppointmentSections>& allAppointmentSections() {
    static const QList<AppointmentSections> all = {
        AppointmentSections::patient,   AppointmentSections::doctors,       AppointmentSections::photos,
        AppointmentSections::preNotes,  AppointmentSections::postNotes,     AppointmentSections::prescriptions,
        AppointmentSections::procedures, AppointmentSections::pay,
    };
    return all;
}

QString appointmentSectionName(AppointmentSections section) {
    switch (section) {
        case AppointmentSections::patient: return QStringLiteral("patient");
        case AppointmentSections::doctors: return QStringLiteral("doctors");
        case AppointmentSections::photos: return QStringLiteral("photos");
        case AppointmentSections::preNotes: return QStringLiteral("preNotes");
        case AppointmentSections::postNotes: return QStringLiteral("postNotes");
        case AppointmentSections::prescriptions: return QStringLiteral("prescriptions");
        case AppointmentSections::procedures: return QStringLiteral("procedures");
        case AppointmentSections::pay: return QStringLiteral("pay");
    }
    // Reached only by a value that is no named member, such as one cast from an out-of-range
    // number; it gives a null string.
    return QString();
}

}  // namespace kalvo
