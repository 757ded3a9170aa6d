#include "features/patients/patients_screen.h"

#include <QFrame>
#include <QVBoxLayout>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointments.h"
#include "features/appointments/appointments_list_footer.h"
#include "features/patients/export_patients_dialog.h"
#include "features/patients/patient_table_items.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"
#include "services/url_opener/url_opener.h"

namespace kalvo {

PatientsScreen::PatientsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("patientsScreen"));
    Patients& store = patients();

    DataTableOptions options;
    options.store = DataTableArchiving::of(store);

    DataTableAction add;
    add.icon = Icons::icon(QStringLiteral("add"));
    add.title = txt(QStringLiteral("add"));
    add.onPressed = [](const QStringList&) { openPatient(std::nullopt); };
    DataTableAction exportAction;
    exportAction.icon = Icons::icon(QStringLiteral("forward"));
    exportAction.title = txt(QStringLiteral("exportSelected"));
    exportAction.onPressed = [this](const QStringList& ids) { exportSelected(ids); };
    options.actions = {add, archiveSelected(options.store), exportAction};

    options.onSelect = [](const QString& id) {
        if (auto patient = patients().get(id)) openPatient(patient);
    };

    auto* gap = new QWidget;
    gap->setFixedWidth(5);
    options.furtherActions = {gap, new ArchiveToggle([] { patients().notify(); })};

    options.itemActions = {
        ItemAction{Icons::icon(QStringLiteral("calendar")), txt(QStringLiteral("addAppointment")),
                   [this](const QString& id) { addAppointment(id); }},
        ItemAction{Icons::icon(QStringLiteral("phone")), txt(QStringLiteral("callPatient")),
                   [this](const QString& id) { callPatient(id); }},
    };
    options.initialSortDirection = 1;
    options.defaultSortKey = QStringLiteral("byTitle");

    _table = new DataTable(std::move(options), DataTableHooks{}, this);
    // The items are kept from one refresh to the next: only those of the
    // patients that changed, or whose pills would read otherwise, are made
    // again (on several threads when many).
    auto items = std::make_shared<PatientTableItems>(store);
    bindTable(_table, {store, appointments(), localSettings()}, [items] { return items->items(); });
    // A table that could not be read says so instead of showing no patients
    // (or patients whose visits and payments could not be read).
    _table->followLoads({StoreLoad::of(store), StoreLoad::of(appointments())});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_table);
}

void PatientsScreen::addAppointment(const QString& patientId) {
    if (!patients().has(patientId)) return;
    openAppointment(AppointmentsListFooter::newAppointment(patientId, std::nullopt));
}

void PatientsScreen::callPatient(const QString& patientId) {
    const Patient* patient = patients().find(patientId);
    if (!patient) return;
    openExternalLink(telLink(patient->phone));
}

void PatientsScreen::exportSelected(const QStringList& ids) {
    auto* dialog = new ExportPatientsDialog(ids, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PatientsScreen::showAsNew() { _table->showAsNew(); }

}  // namespace kalvo
