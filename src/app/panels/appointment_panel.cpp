#include "app/panels/appointment_panel.h"

#include "app/panels/appointment_details.h"
#include "app/shell/routes.h"
#include "features/appointments/appointment_dental_chart.h"
#include "features/appointments/appointment_gallery.h"
#include "features/appointments/appointments.h"
#include "features/appointments/operative_details.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"
#include "utils/uuid.h"

namespace kalvo {

namespace {

const QString kIcon = QStringLiteral("calendar");

// "New Patient": a new patient's panel opens in front; the patient it saves
// becomes this appointment's, as long as this panel is still open.
void startNewPatient(const std::weak_ptr<Panel>& weak) {
    Model::Json map = Model::Json::object();
    map["id"] = uuid().toStdString();
    openPatient(Patient::fromJson(map))
        .then([weak](const Patient& saved) {
            routes().closePanel(saved.id);
            auto panel = weak.lock();
            if (!panel || !routes().panels().contains(panel)) return;
            panel->model<Appointment>()->patientID = saved.id;
            // The details tab shows it when it is built again.
            panel->tabIndex.set(panel->tabIndex());
        })
        .catchError([](std::exception_ptr) {});
}

}  // namespace

std::shared_ptr<Panel> makeAppointmentPanel(const std::optional<Appointment>& appointment) {
    // A separate object: only Save hands (a copy of) it to the store.
    Appointment copy = Appointment::fromJson(appointment ? appointment->toJson() : Model::Json::object());
    // Fixed at opening; later edits of the patient do not change it.
    const QString title = appointments().has(copy.id) ? copy.title() : txt(QStringLiteral("addAppointment"));
    std::shared_ptr<Panel> panel = Panel::create(kIcon, std::move(copy), appointments(), {}, title);

    // The tabs hold the panel weakly: the panel owns them.
    std::weak_ptr<Panel> weak = panel;
    auto working = [weak]() -> Appointment* {
        auto p = weak.lock();
        return p ? p->model<Appointment>() : nullptr;
    };
    // What the gallery uses of the panel, kept alive while a photo change runs.
    auto state = [weak]() -> std::optional<AppointmentPanelState> {
        auto p = weak.lock();
        if (!p) return std::nullopt;
        return AppointmentPanelState{p, p->model<Appointment>(), &p->busy, &p->tabIndex, &p->savedJson};
    };

    PanelTab details;
    details.title = QStringLiteral("appointment");
    details.icon = kIcon;
    details.body = [working, weak]() -> QWidget* {
        Appointment* a = working();
        return a ? new AppointmentDetails(*a, [weak] { startNewPatient(weak); }) : nullptr;
    };
    PanelTab operative;
    operative.title = QStringLiteral("operativeDetails");
    operative.icon = QStringLiteral("edit");
    operative.body = [working]() -> QWidget* {
        Appointment* a = working();
        return a ? new OperativeDetails(*a) : nullptr;
    };
    PanelTab chart;
    chart.title = QStringLiteral("appointmentDentalChart");
    chart.icon = QStringLiteral("tooth");
    chart.body = [working]() -> QWidget* {
        Appointment* a = working();
        if (!a) return nullptr;
        return new AppointmentDentalChart(*a, [](const QString& text) { routes().showNotification(text); });
    };
    PanelTab gallery;
    gallery.title = QStringLiteral("gallery");
    gallery.icon = QStringLiteral("image");
    gallery.padding = 0;
    gallery.requiresSaved = true;
    gallery.body = [state]() -> QWidget* {
        auto s = state();
        return s ? new AppointmentGallery(*s) : nullptr;
    };
    gallery.footer = [state]() -> QWidget* {
        auto s = state();
        return s ? new AppointmentGalleryFooter(*s) : nullptr;
    };
    panel->tabs = {details, operative, chart, gallery};
    return panel;
}

void openAppointmentPanel(const std::optional<Appointment>& appointment) {
    routes().openPanel(makeAppointmentPanel(appointment));
}

}  // namespace kalvo
