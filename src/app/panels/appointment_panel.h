// The appointment's editing panel: a working copy of the appointment in
// four tabs (details, operative details, dental chart, gallery), saved
// through the appointments store. Opening a stored appointment whose panel
// is open (or a new one while a new appointment's panel is open) brings
// that panel to the front instead.
#pragma once

#include <optional>

#include "app/panels/panel.h"
#include "features/appointments/appointment.h"

namespace kalvo {

// The panel over a working copy of `appointment` (a new one when none),
// not opened yet.
std::shared_ptr<Panel> makeAppointmentPanel(const std::optional<Appointment>& appointment);

void openAppointmentPanel(const std::optional<Appointment>& appointment);

}  // namespace kalvo
