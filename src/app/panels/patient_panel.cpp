/*
 * Assembles a patient's panel and opens it through the routes. The tab functions run later, when a
 * tab is shown, and reach the panel's one working copy through a weak pointer. Opening may end
 * with another panel in front, so the completion is taken from the open list and not simply from
 * the panel just made.
 */
#include "app/panels/patient_panel.h"

#include "app/shell/routes.h"
#include "features/appointments/appointments_list_footer.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patient_dental_notes.h"
#include "features/patients/patient_details.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"

namespace kalvo {

std::shared_ptr<Panel> makePatientPanel(const std::optional<Patient>& patient) {
    // A separate object: only Save hands (a copy of) it to the store.
    Patient copy = Patient::fromJson(patient ? patient->toJson() : Model::Json::object());
    // The name as it was at opening; a patient not stored yet, even one
    // handed in, is new.
    const QString title = patients().has(copy.id) ? copy.title() : txt(QStringLiteral("newPatient"));
    // The copy is moved into the panel here, so the title has to be worked out from it beforehand.
    std::shared_ptr<Panel> panel = Panel::create(QStringLiteral("patients"), std::move(copy), patients(), {}, title);

    // The tabs hold the panel weakly: the panel owns them.
    std::weak_ptr<Panel> weak = panel;
    // Looks the record up at each call and gives null once the panel is gone; the bodies and the
    // footer then return no widget.
    auto working = [weak]() -> Patient* {
        auto p = weak.lock();
        return p ? p->model<Patient>() : nullptr;
    };
    PanelTab details;
    details.title = QStringLiteral("patientDetails");
    details.icon = QStringLiteral("contact");
    details.body = [working, weak]() -> QWidget* {
        Patient* patient = working();
        if (!patient) return nullptr;
        // The callback marks the panel as modified, and does nothing if the panel is gone by then.
        return new PatientDetails(*patient, [weak] {
            if (auto p = weak.lock()) p->modified.set(true);
        });
    };
    PanelTab dental;
    dental.title = QStringLiteral("dentalNotes");
    dental.icon = QStringLiteral("edit");
    dental.body = [working]() -> QWidget* {
        Patient* patient = working();
        return patient ? new PatientDentalNotes(*patient) : nullptr;
    };
    PanelTab visits;
    visits.title = QStringLiteral("appointments");
    visits.icon = QStringLiteral("calendar");
    visits.padding = 0;
    // Standing last, this tab fits the count in panel_tabs::hasNext: a new patient has two enabled
    // tabs of three, so the second offers no next.
    visits.requiresSaved = true;
    visits.body = [working]() -> QWidget* {
        Patient* patient = working();
        return patient ? new PatientAppointments(*patient) : nullptr;
    };
    visits.footer = [working]() -> QWidget* {
        Patient* patient = working();
        return patient ? new AppointmentsListFooter(patient->id, std::nullopt) : nullptr;
    };
    panel->tabs = {details, dental, visits};
    return panel;
}

Pending<Patient> openPatientPanel(const std::optional<Patient>& patient) {
    std::shared_ptr<Panel> panel = makePatientPanel(patient);
    // The identifier is what this panel shares with one already open for the same patient, which
    // openPanel may bring forward instead.
    const QString identifier = panel->identifier;
    routes().openPanel(panel);
    for (const auto& shown : routes().panels()) {
        if (shown->identifier == identifier) return shown->completion<Patient>();
    }
    // Reached only when no open panel carries the identifier.
    return panel->completion<Patient>();
}

}  // namespace kalvo
