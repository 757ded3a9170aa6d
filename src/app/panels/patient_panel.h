// The patient's editing panel: a working copy of the patient in three tabs
// (details, dental notes, appointments), saved through the patients store.
// Opening a patient whose panel is already open (or a new patient while a
// new patient's panel is open) brings that panel to the front instead.
#pragma once

#include <optional>

#include "app/panels/panel.h"
#include "features/patients/patient.h"

namespace kalvo {

// The panel over a working copy of `patient` (a new patient when none), not
// opened yet.
std::shared_ptr<Panel> makePatientPanel(const std::optional<Patient>& patient);

// Opens the panel and gives the completion of the panel shown, which
// delivers the saved patient: the new panel's, or that of the open panel
// brought to the front in its place.
Pending<Patient> openPatientPanel(const std::optional<Patient>& patient);

}  // namespace kalvo
