// The sections of an appointment card, in the order they are shown.
#pragma once

#include <QList>
#include <QString>

namespace kalvo {

enum class AppointmentSections { patient, doctors, photos, preNotes, postNotes, prescriptions, procedures, pay };

// Every section, in card order.
const QList<AppointmentSections>& allAppointmentSections();
// The member's name ("preNotes").
QString appointmentSectionName(AppointmentSections section);

}  // namespace kalvo
