/*
 * Stores the patients and decides which of them the current user gets to see. The filtered map and
 * the tag list both go through one visitor, which narrows a doctor to the patients of the visible
 * appointments when the settings ask for it. Saves go to the store and, while the LAN client takes
 * forwards, to the host too; a sync from the host ends in a reload.
 */
#include "features/patients/patients.h"

#include <QSet>

#include "core/current_user.h"
#include "core/lan_client_hooks.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "services/app_state/launch.h"

namespace kalvo {

Patients::Patients(AppointmentsSource appointments, bool demoMode, ObservableState<bool>& showArchived)
    : OfflineStore<Patient>(QStringLiteral("patients"), &Patient::fromJson, demoMode, showArchived),
      _appointments(std::move(appointments)) {}

Pending<void> Patients::set(const Patient& patient) {
    if (patient.title().trimmed().isEmpty())
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Patient name cannot be empty")));
    Pending<void> saved = OfflineStore<Patient>::set(patient);
    LanClientHooks& lan = lanClientHooks();
    // A failed forward is dropped: the caller learns only how the store's own save went.
    if (lan.takesForwards()) lan.upsertPatientBasic(patient.toForwardedJson()).catchError([](std::exception_ptr) {});
    return saved;
}

RecordMap<Patient> Patients::filtered() const {
    RecordMap<Patient> out;
    forEachFiltered([&out](const Patient& p) { out.insert(p.id, p); });
    return out;
}

bool Patients::narrowedToOwn() const {
    const CurrentUserInfo& user = currentUserInfo();
    return localSettings().doctorsSeeOnlyOwn && user.currentUserRole() == QLatin1String("doctor") &&
           !user.currentDoctorId().isEmpty();
}

// When narrowed, the patient record alone can't settle the answer, since it also depends on the
// appointments; hence neither true nor false.
std::optional<bool> Patients::isFiltered(const Patient& patient) const {
    if (narrowedToOwn()) return std::nullopt;
    return isShown(patient);
}

void Patients::forEachFiltered(const std::function<void(const Patient&)>& visit) const {
    if (!narrowedToOwn()) {
        records().forEach([&](const Patient& p) {
            if (isShown(p)) visit(p);
        });
        return;
    }
    // Gathering the ids first takes one pass over the appointments, then one lookup per patient. A
    // patient without a visible appointment is left out.
    QSet<QString> seen;
    _appointments().forEachFiltered([&](const Appointment& a) {
        if (a.patientID && !a.patientID->isEmpty()) seen.insert(*a.patientID);
    });
    records().forEach([&](const Patient& p) {
        if (seen.contains(p.id) && isShown(p)) visit(p);
    });
}

// Tags keep the order of first sight: [a, b] then [b, c] gives a, b, c.
QStringList Patients::allTags() const {
    QStringList tags;
    QSet<QString> seen;
    forEachFiltered([&](const Patient& p) {
        for (const QString& tag : p.tags) {
            if (seen.contains(tag)) continue;
            seen.insert(tag);
            tags.push_back(tag);
        }
    });
    return tags;
}

Pending<void> Patients::_syncFromLanHost() {
    LanClientHooks& lan = lanClientHooks();
    if (!lan.isConnected()) return Pending<void>::resolved();
    return lan.syncPatientsFromServer()
        .then(lifetime(), [this] { return reload(); })
        .catchError([](std::exception_ptr error) { logger("LAN patient sync store error: " + errorText(error)); });
}

void Patients::init() {
    // A second call must not start another sync.
    if (isInitialized()) return;
    OfflineStore<Patient>::init();
    _syncFromLanHost();
    reloadAfterEachLanSync();
}

Patients& patients() {
    // The appointments are passed as a function, so they are fetched only when a narrowed list is
    // read.
    static Patients store([]() -> const Appointments& { return appointments(); }, launch().isDemo, showArchived());
    return store;
}

template class Store<Patient>;
template class OfflineStore<Patient>;

}  // namespace kalvo
