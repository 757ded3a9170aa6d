/*
 * Answers what records ask about patients, doctors, appointments and the archive switch through
 * three replaceable slots. The static RecordContext functions look into the slots at each call, so
 * an installed object serves from the next call on; for counts, totals and first appointments they
 * also read the switch and pass it to the index. AppointmentIndex computes those three answers
 * from its plain lists unless a subclass overrides them. stamp() joins the identity of the
 * installed objects with their generations, so that a cache can tell when its content is out of
 * date.
 */
#include "features/wiring/record_context.h"

#include <algorithm>

#include "core/observable.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointment.h"
#include "utils/wall_clock_days.h"

namespace kalvo {

namespace {

// What the empty lookup and index slots hand out: nothing is found and
// nobody has appointments.
class NoRecords : public RecordLookup, public AppointmentIndex {
public:
    const Patient* findPatient(const QString&) const override { return nullptr; }
    const Doctor* findDoctor(const QString&) const override { return nullptr; }
    QList<Appointment> ofPatient(const QString&, AppointmentBucket) const override { return {}; }
    QList<Appointment> ofDoctor(const QString&, AppointmentBucket) const override { return {}; }
    // Never moves, as there is nothing to change; the step from this index to a real one is caught
    // by installation().
    quint64 generation() const override { return 0; }
    DoneTotals doneTotalsOfPatient(const QString&, bool) const override { return {}; }
    QString firstOfPatient(const QString&, bool) const override { return {}; }
    qsizetype countOfDoctor(const QString&, AppointmentBucket, bool) const override { return 0; }
};

Seam<RecordLookup> lookupSlot(QStringLiteral("record lookup"),
                              [] { return std::shared_ptr<RecordLookup>(std::make_shared<NoRecords>()); });
Seam<AppointmentIndex> indexSlot(QStringLiteral("appointment index"),
                                 [] { return std::shared_ptr<AppointmentIndex>(std::make_shared<NoRecords>()); });
// Unlike the other two slots, this one starts with a working switch, over the process-wide flag.
Seam<ArchiveSwitch> archiveSlot(QStringLiteral("archive switch"), [] {
    return std::shared_ptr<ArchiveSwitch>(std::make_shared<ArchiveFlagSwitch>(kalvo::showArchived()));
});

// Moves whenever the index or the switch in its slot is another object
// than at the last look, so nothing cached under the one is served under
// the other.
quint64 installation(const AppointmentIndex& index, const ArchiveSwitch& archive) {
    // The addresses are only compared, never followed. The first call gives 1, further calls with
    // the same objects stay at 1, another index gives 2, and putting the former one back gives 3,
    // not 1.
    static const void* seenIndex = nullptr;
    static const void* seenArchive = nullptr;
    static quint64 count = 0;
    if (&index != seenIndex || &archive != seenArchive) {
        seenIndex = &index;
        seenArchive = &archive;
        ++count;
    }
    return count;
}

}  // namespace

// Takes the list by value because it sorts it; the appointments pointed to must outlive the call.
// Take 1 May with price 80 and 30 paid, and an archived 3 May with 50 and 50. Without archived
// ones the result is 80, 30 and 1 May; with them it is 130, 80 and 3 May.
DoneTotals doneTotalsOf(QList<const Appointment*> done, bool withArchived) {
    std::stable_sort(done.begin(), done.end(), [](const Appointment* a, const Appointment* b) {
        // Local times, as the appointment lists compare them.
        return a->date < b->date;
    });
    DoneTotals totals;
    for (const Appointment* a : done) {
        // An appointment whose archived value is not set counts as not archived.
        if (!withArchived && a->archived.value_or(false)) continue;
        totals.prices += a->price;
        totals.payments += a->paid;
        // Overwritten at each step: thanks to the sorting, the last one kept is the latest.
        totals.latest = a->date;
    }
    // When nothing was counted, latest stays empty and the milliseconds keep their default.
    if (totals.latest) totals.latestWallClockMs = wall_clock::msOf(*totals.latest);
    return totals;
}

DoneTotals AppointmentIndex::doneTotalsOfPatient(const QString& patientId, bool withArchived) const {
    // The list is held in a local because the pointers below lead into it until the totals are
    // made.
    const QList<Appointment> done = ofPatient(patientId, AppointmentBucket::done);
    QList<const Appointment*> pointers;
    pointers.reserve(done.size());
    for (const Appointment& a : done) pointers.push_back(&a);
    return doneTotalsOf(std::move(pointers), withArchived);
}

// Looks at the whole bucket, done or not, in one pass without sorting. With a on 5 May and b and c
// both on 2 May, in that order, it gives b. An empty string means that no appointment qualified.
QString AppointmentIndex::firstOfPatient(const QString& patientId, bool withArchived) const {
    const Appointment* first = nullptr;
    const QList<Appointment> all = ofPatient(patientId, AppointmentBucket::all);
    for (const Appointment& a : all) {
        if (!withArchived && a.archived.value_or(false)) continue;
        // Strictly earlier: of equal dates the first given stays.
        if (!first || a.date < first->date) first = &a;
    }
    return first ? first->id : QString();
}

qsizetype AppointmentIndex::countOfDoctor(const QString& doctorId, AppointmentBucket bucket, bool withArchived) const {
    const QList<Appointment> all = ofDoctor(doctorId, bucket);
    if (withArchived) return all.size();
    return std::count_if(all.begin(), all.end(), [](const Appointment& a) { return !a.archived.value_or(false); });
}

// Starts from the flag's present value, so the first generation() does not count a change that
// never happened.
ArchiveFlagSwitch::ArchiveFlagSwitch(ObservableState<bool>& flag) : _flag(flag), _lastSeen(flag()) {}

bool ArchiveFlagSwitch::showArchived() const { return _flag(); }

// The change is found when asked, not when the flag moves. Two flips between two calls cancel out
// and count as none, which is right for a cache: the view is the one it was filled under.
quint64 ArchiveFlagSwitch::generation() const {
    if (_flag() != _lastSeen) {
        _lastSeen = _flag();
        ++_generation;
    }
    return _generation;
}

Seam<RecordLookup>& recordLookupSeam() { return lookupSlot; }
Seam<AppointmentIndex>& appointmentIndexSeam() { return indexSlot; }
Seam<ArchiveSwitch>& archiveSwitchSeam() { return archiveSlot; }

const Patient* RecordContext::findPatient(const QString& id) { return lookupSlot().findPatient(id); }

const Doctor* RecordContext::findDoctor(const QString& id) { return lookupSlot().findDoctor(id); }

// The list is passed on without a look at the archive switch, unlike the counts and totals below.
QList<Appointment> RecordContext::appointmentsOfPatient(const QString& patientId, AppointmentBucket bucket) {
    return indexSlot().ofPatient(patientId, bucket);
}

QList<Appointment> RecordContext::appointmentsOfDoctor(const QString& doctorId, AppointmentBucket bucket) {
    return indexSlot().ofDoctor(doctorId, bucket);
}

// The switch is read at each call and handed over as an argument, so the index itself need not
// know of it.
qsizetype RecordContext::appointmentCountOfDoctor(const QString& doctorId, AppointmentBucket bucket) {
    return indexSlot().countOfDoctor(doctorId, bucket, archiveSlot().showArchived());
}

DoneTotals RecordContext::doneTotalsOfPatient(const QString& patientId) {
    return indexSlot().doneTotalsOfPatient(patientId, archiveSlot().showArchived());
}

QString RecordContext::firstAppointmentOfPatient(const QString& patientId) {
    return indexSlot().firstOfPatient(patientId, archiveSlot().showArchived());
}

bool RecordContext::showArchived() { return archiveSlot().showArchived(); }

// The generations alone would not do: an index at generation 4 replaced by another at 4 would look
// unchanged, but the installation count moves. Each slot is read once, so the count and the
// generation speak of the same object.
RecordContext::Stamp RecordContext::stamp() {
    const AppointmentIndex& index = indexSlot();
    const ArchiveSwitch& archive = archiveSlot();
    return {installation(index, archive), index.generation(), archive.generation()};
}

}  // namespace kalvo
