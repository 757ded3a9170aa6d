/*
 * Sets up the data table of doctors and connects its commands to the record panels and the mail
 * program. The options are filled in completely before the table takes them, and only then is the
 * table bound to the doctors store and told which loads to follow. Selecting a row or writing an
 * e-mail starts from a doctor's id and looks the record up at that moment, so the action uses the
 * record as it is now, not as it was drawn.
 */
#include "features/doctors/doctors_screen.h"

#include <QFrame>
#include <QVBoxLayout>

#include "common_widgets/archive_toggle.h"
#include "common_widgets/data_table/archive_selected.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_binding.h"
#include "common_widgets/icons.h"
#include "features/appointments/appointments.h"
#include "features/appointments/appointments_list_footer.h"
#include "features/doctors/doctors.h"
#include "features/wiring/record_openers.h"
#include "services/localization/localization.h"
#include "services/url_opener/url_opener.h"

namespace kalvo {

// Hands the shared stores to the constructor below, which does all the work, so the screen can
// equally be built over other stores.
DoctorsScreen::DoctorsScreen(QWidget* parent) : DoctorsScreen(doctors(), appointments(), parent) {}

DoctorsScreen::DoctorsScreen(Doctors& doctorsStore, Appointments& appointmentsStore, QWidget* parent)
    : QWidget(parent), _doctors(doctorsStore) {
    setObjectName(QStringLiteral("doctorsScreen"));

    DataTableAction add;
    add.icon = Icons::icon(QStringLiteral("add"));
    add.title = txt(QStringLiteral("add"));
    // The selected ids play no part here; nullopt asks for a new doctor.
    add.onPressed = [](const QStringList&) { openDoctor(std::nullopt); };

    auto* gap = new QWidget;
    gap->setFixedWidth(5);

    DataTableOptions options;
    options.store = DataTableArchiving::of(_doctors);
    options.actions = {add, archiveSelected(DataTableArchiving::of(_doctors))};
    options.onSelect = [this](const QString& id) {
        // The check matters: an id whose doctor is gone gives an empty optional, and passing that
        // on would open a new doctor instead of doing nothing.
        if (std::optional<Doctor> doctor = _doctors.get(id)) openDoctor(doctor);
    };
    // Flipping the switch changes no doctor, so the store is made to notify by hand and the bound
    // table gets its rows again.
    options.furtherActions = {gap, new ArchiveToggle([this] { _doctors.notify(); })};
    options.compact = false;
    options.itemActions = {
        ItemAction{Icons::icon(QStringLiteral("calendar")), txt(QStringLiteral("addAppointment")),
                   [this](const QString& id) { addAppointment(id); }},
        ItemAction{Icons::icon(QStringLiteral("mail")), txt(QStringLiteral("emailDoctor")),
                   [this](const QString& id) { emailDoctor(id); }},
    };
    options.initialSortDirection = 1;
    options.defaultSortKey = QStringLiteral("byTitle");

    // Moves the options away, so each of them must be set above this line.
    _table = new DataTable(std::move(options), DataTableHooks{}, this);
    // The pills count the doctors' appointments, so those changes redraw too.
    StoreBinding<Doctor> binding;
    binding.alsoFollow = {changesOf(appointmentsStore)};
    bindStore(_table, _doctors, std::move(binding));
    // Counts of appointments that could not be read would read as none.
    _table->followLoads({StoreLoad::of(_doctors), StoreLoad::of(appointmentsStore)});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_table);
}

void DoctorsScreen::addAppointment(const QString& doctorId) const {
    // The new appointment starts with this doctor filled in and its first argument left empty.
    openAppointment(AppointmentsListFooter::newAppointment(std::nullopt, doctorId));
}

void DoctorsScreen::emailDoctor(const QString& doctorId) const {
    // The stored address as it is, also an empty one.
    if (const Doctor* doctor = _doctors.find(doctorId)) openExternalLink(mailtoLink(doctor->email));
}

void DoctorsScreen::showAsNew() { _table->showAsNew(); }

}  // namespace kalvo
