/*
 * Answers questions about records by passing them to providers installed at run time. The
 * providers are plain pointers in one process-wide struct that does not own them, so each must
 * stay alive while installed. Without a provider, reads give null, an empty list or the settings'
 * own archive flag. stamp() joins three counters, so comparing it with an earlier stamp tells
 * whether kept results may be out of date.
 */
#include "features/record_context.h"

#include "core/settings/show_archived.h"
#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

// The process-wide switch, with a generation that moves whenever the flag
// is seen to have changed since the last read.
class DefaultArchiveSwitch : public ArchiveSwitch {
public:
    bool showArchived() const override { return kalvo::showArchived()(); }
    // The flag is compared only during this call, so a change undone between two calls is not
    // counted. If the flag is on at the first call, the result is 1; a second call gives 1 again,
    // and after switching it off the next gives 2.
    quint64 generation() const override {
        const bool current = kalvo::showArchived()();
        if (current != _lastSeen) {
            _lastSeen = current;
            ++_generation;
        }
        return _generation;
    }

private:
    mutable bool _lastSeen = false;
    mutable quint64 _generation = 0;
};

struct Installed {
    const RecordLookup* lookup = nullptr;
    const AppointmentIndex* index = nullptr;
    const ArchiveSwitch* archive = nullptr;
    // Moves with every setter call, even for null or the same pointer: a newly installed index
    // could report the same generation as the one it replaces.
    quint64 installation = 0;
};

Installed& installed() {
    static Installed s;
    return s;
}

const ArchiveSwitch& archiveSwitch() {
    static const DefaultArchiveSwitch fallback;
    const ArchiveSwitch* set = installed().archive;
    return set ? *set : fallback;
}

}  // namespace

void RecordContext::setLookup(const RecordLookup* lookup) {
    installed().lookup = lookup;
    ++installed().installation;
}

void RecordContext::setAppointmentIndex(const AppointmentIndex* index) {
    installed().index = index;
    ++installed().installation;
}

void RecordContext::setArchiveSwitch(const ArchiveSwitch* archiveSwitch) {
    installed().archive = archiveSwitch;
    ++installed().installation;
}

const Patient* RecordContext::findPatient(const QString& id) {
    const RecordLookup* lookup = installed().lookup;
    return lookup ? lookup->findPatient(id) : nullptr;
}

const Doctor* RecordContext::findDoctor(const QString& id) {
    const RecordLookup* lookup = installed().lookup;
    return lookup ? lookup->findDoctor(id) : nullptr;
}

QList<Appointment> RecordContext::appointmentsOfPatient(const QString& patientId, AppointmentBucket bucket) {
    const AppointmentIndex* index = installed().index;
    return index ? index->ofPatient(patientId, bucket) : QList<Appointment>();
}

QList<Appointment> RecordContext::appointmentsOfDoctor(const QString& doctorId, AppointmentBucket bucket) {
    const AppointmentIndex* index = installed().index;
    return index ? index->ofDoctor(doctorId, bucket) : QList<Appointment>();
}

bool RecordContext::showArchived() { return archiveSwitch().showArchived(); }

RecordContext::Stamp RecordContext::stamp() {
    const Installed& s = installed();
    return {s.installation, s.index ? s.index->generation() : 0, archiveSwitch().generation()};
}

}  // namespace kalvo
