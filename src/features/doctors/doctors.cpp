/*
 * Keeps the doctors in an offline store, adding a name check before saving, two lookups that walk
 * the records in place, and a reload after LAN synchronisation.
 */
#include "features/doctors/doctors.h"

#include "core/settings/show_archived.h"
#include "services/app_state/launch.h"

namespace kalvo {

Doctors::Doctors(bool demoMode, ObservableState<bool>& showArchived)
    : OfflineStore<Doctor>(QStringLiteral("doctors"), &Doctor::fromJson, demoMode, showArchived) {}

Pending<void> Doctors::set(const Doctor& doctor) {
    // A name of spaces alone counts as blank; the check trims a copy, so an accepted name is saved
    // with its spaces.
    if (doctor.title().trimmed().isEmpty())
        return Pending<void>::failedWith(KalvoError(QStringLiteral("Doctor name cannot be empty")));
    return OfflineStore<Doctor>::set(doctor);
}

QList<Doctor> Doctors::activeDoctors() const {
    QList<Doctor> out;
    records().forEach([&](const Doctor& d) {
        if (isShown(d) && !d.locked()) out.push_back(d);
    });
    return out;
}

std::optional<Doctor> Doctors::getByEmail(const QString& email) const {
    std::optional<Doctor> found;
    records().forEach([&](const Doctor& d) {
        // The walk goes on after a match, so `!found` is what keeps the first of two doctors with
        // the same address. Letter case counts.
        if (!found && isShown(d) && d.email == email) found = d;
    });
    return found;
}

void Doctors::init() {
    // Without this a second call would ask for the reload after each synchronisation again.
    if (isInitialized()) return;
    OfflineStore<Doctor>::init();
    reloadAfterEachLanSync();
}

Doctors& doctors() {
    static Doctors store(launch().isDemo, showArchived());
    return store;
}

// The header declares these extern, so the program links only because they are instantiated here.
template class Store<Doctor>;
template class OfflineStore<Doctor>;

}  // namespace kalvo
