/*
 * Puts together the doctor's panel from a working copy, a title and two tabs, and opens it over
 * the program's stores. makeDoctorPanel takes its stores and the archive switch as arguments,
 * while openDoctorPanel supplies the shared ones.
 */
#include "app/panels/doctor_panel.h"

#include "app/panels/panel.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/appointments/appointments_list_footer.h"
#include "features/doctors/doctor_appointments_tab.h"
#include "features/doctors/doctor_details_tab.h"
#include "features/doctors/doctors.h"
#include "services/localization/localization.h"

namespace kalvo {

std::shared_ptr<Panel> makeDoctorPanel(const std::optional<Doctor>& doctor, Doctors& doctorsStore,
                                       Appointments& appointmentsStore, ObservableState<bool>& archivedShown) {
    // A separate record: the tabs edit it, and only Save hands it on.
    const Doctor working = Doctor::fromJson(doctor ? doctor->toJson() : Model::Json::object());
    // Decided by what the store holds, not by whether a doctor was passed: one whose id the store
    // lacks is titled as new too.
    const QString title = doctorsStore.find(working.id) ? working.title() : txt(QStringLiteral("newDoctor"));
    auto panel = Panel::create(Icons::nameFor(Icons::kDoctors), working, doctorsStore, {}, title);

    // The panel owns the record; its tabs are built only while it is open.
    Doctor* model = panel->model<Doctor>();
    // The tabs have to edit the panel's own record. The local one was copied into the panel and
    // ends with this function, so a pointer to it would dangle.
    panel->tabs = {
        PanelTab{QStringLiteral("doctorDetails"), QStringLiteral("contact"),
                 [model] { return new DoctorDetailsTab(*model); }, 10, false, {}},
        PanelTab{QStringLiteral("upcomingAppointments"), QStringLiteral("calendar"),
                 [model, &appointmentsStore, &archivedShown] {
                     // The store and the switch are captured by reference and used whenever the
                     // tab is built, long after this function has returned.
                     return new DoctorAppointmentsTab(*model, appointmentsStore, archivedShown);
                 },
                 0, true, [model] { return new AppointmentsListFooter(std::nullopt, model->id); }},
    };
    return panel;
}

void openDoctorPanel(const std::optional<Doctor>& doctor) {
    routes().openPanel(makeDoctorPanel(doctor, doctors(), appointments(), showArchived()));
}

}  // namespace kalvo
