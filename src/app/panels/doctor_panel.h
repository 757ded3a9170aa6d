// The editing panel of a doctor: the details tab (name, e-mail, duty days)
// and, once the doctor is stored, the tab of the doctor's upcoming
// appointments with the bar that adds one. Start-up installs
// openDoctorPanel as the doctor opener of the record openers.
#pragma once

#include <memory>
#include <optional>

#include "core/observable.h"
#include "features/doctors/doctor.h"

namespace kalvo {

class Appointments;
class Doctors;
class Panel;

// The panel over a working copy of `doctor` (a new doctor when none),
// titled "newDoctor" while `doctors` does not hold the copy's id and with
// the doctor's name at opening otherwise. The stores and the switch outlive
// the panel.
std::shared_ptr<Panel> makeDoctorPanel(const std::optional<Doctor>& doctor, Doctors& doctors,
                                       Appointments& appointments, ObservableState<bool>& showArchived);

// Opens that panel over the program's stores; an open panel of the same
// doctor (or of a new doctor) comes to the front instead.
void openDoctorPanel(const std::optional<Doctor>& doctor);

}  // namespace kalvo
