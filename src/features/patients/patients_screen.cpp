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
    // The items come from the records as the store holds them: no copy of
    // every patient. The list holds each patient's head, which is all its
    // order and count read; a row's labels are made when a page shows it
    // (or a search or a label sort reads them), from the record the store
    // holds then. What every patient's labels share is read once. A patient
    // changed alone is labelled as of the list's making, as its other rows
    // are, while the user and the texts are those the list was made for.
    auto madeFor = std::make_shared<PatientLabelContext>();
    auto itemOf = [madeFor](const Patient& p) { return dataTableItemOf(p, p.labels(*madeFor)); };
    auto items = [madeFor, itemOf] {
        std::vector<const Patient*> listed;
        listed.reserve(size_t(patients().records().size()));
        patients().forEachFiltered([&listed](const Patient& p) { listed.push_back(&p); });
        *madeFor = PatientLabelContext::current();
        const PatientLabelContext& context = *madeFor;
        // Each record read once for its head, its label keys and its title.
        auto read = [&listed, &context](size_t i, DataTableItem& head, QStringList& keys) {
            head = dataTableHeadOf(*listed[i]);
            listed[i]->labelKeys(context, keys);
        };
        DataTableRows rows = readDataTableRows(listed.size(), true, read);
        // A record gone since keeps its head until the list is made anew.
        rows.make = [itemOf](const DataTableItem& head) {
            const Patient* p = patients().find(head.id);
            return p ? itemOf(*p) : head;
        };
        return rows;
    };
    // A patient whose listing depends on more than the patient (a doctor
    // who sees only their own) has the list made anew.
    NamedRows named = namedRowsOf<Patient>(
        store, [](const Patient& p) { return patients().isFiltered(p).value_or(false); }, itemOf);
    named.takeable = [madeFor] {
        const PatientLabelContext now = PatientLabelContext::current();
        const PatientLabelContext& made = *madeFor;
        return now.year == made.year && now.showsPayments == made.showsPayments && now.daysAgo == made.daysAgo &&
               now.noVisits == made.noVisits && now.underpaid == made.underpaid && now.overpaid == made.overpaid;
    };
    bindTable(_table, {store, appointments(), localSettings()}, std::move(items), std::move(named));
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
