#include "features/appointments/appointment_bucket_index.h"

#include <QSet>
#include <algorithm>

#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

// Not done and dated exactly now goes into "all" only. Local times are
// compared as they are: turning each into milliseconds since the epoch
// costs a time-zone look-up per appointment.
bool isIn(const Appointment& a, AppointmentBucket bucket, const QDateTime& now) {
    switch (bucket) {
    case AppointmentBucket::all: return true;
    case AppointmentBucket::done: return a.isDone;
    case AppointmentBucket::upcoming: return !a.isDone && a.date > now;
    case AppointmentBucket::past: return !a.isDone && a.date < now;
    }
    return false;
}

// Takes the first equal id out of the list, without keeping its order
// (the lists are put in the store's order as they are read).
void takeOut(QList<QString>& ids, const QString& id) {
    const qsizetype at = ids.indexOf(id);
    if (at < 0) return;
    if (at != ids.size() - 1) ids[at] = std::move(ids.last());
    ids.removeLast();
}

// Beyond this share of the store a notice is taken as a reload.
constexpr qsizetype kRefileShare = 4;
constexpr qsizetype kAlwaysRefiled = 64;

}  // namespace

void AppointmentBucketIndex::rebuild(const QDateTime& now) {
    const RecordMap<Appointment>& records = _appointments.map();
    _filed.clear();
    _patients.clear();
    _doctors.clear();
    _filed.reserve(records.size());
    records.forEach([this](const Appointment& a) { file(a.id, a); });
    for (PatientEntry& entry : _patients) sumUp(entry);
    _now = now;
    ++_generation;
    ++_rebuilds;
}

void AppointmentBucketIndex::apply(const DictEvents& events, const QDateTime& now) {
    QSet<QString> ids;
    for (const DictEvent& event : events) {
        if (event.id == kRemovedAllId) return rebuild(now);
        if (event.id != kIgnoreViewId) ids.insert(event.id);
    }
    // A notice that names nothing says that anything may have changed.
    if (ids.isEmpty() || (ids.size() > kAlwaysRefiled && ids.size() > _appointments.map().size() / kRefileShare))
        return rebuild(now);
    QSet<QString> patients;
    for (const QString& id : std::as_const(ids)) {
        if (const auto was = _filed.constFind(id); was != _filed.constEnd()) patients.insert(was->patient);
        unfile(id);
        if (const Appointment* a = _appointments.find(id)) {
            file(id, *a);
            patients.insert(a->patientID ? *a->patientID : QString());
        }
    }
    for (const QString& patient : std::as_const(patients)) {
        auto entry = _patients.find(patient);
        if (entry != _patients.end()) sumUp(*entry);
    }
    _now = now;
    ++_generation;
}

void AppointmentBucketIndex::file(const QString& id, const Appointment& a) {
    const QString patient = a.patientID ? *a.patientID : QString();
    _filed.insert(id, Filing{patient, a.operatorsIDs});
    _patients[patient].ids.push_back(id);
    for (const QString& doctorId : a.operatorsIDs) _doctors[doctorId].push_back(id);
}

void AppointmentBucketIndex::unfile(const QString& id) {
    const auto was = _filed.constFind(id);
    if (was == _filed.constEnd()) return;
    if (auto entry = _patients.find(was->patient); entry != _patients.end()) {
        takeOut(entry->ids, id);
        if (entry->ids.isEmpty()) _patients.erase(entry);
    }
    for (const QString& doctorId : was->doctors) {
        auto list = _doctors.find(doctorId);
        if (list == _doctors.end()) continue;
        takeOut(*list, id);
        if (list->isEmpty()) _doctors.erase(list);
    }
    _filed.erase(was);
}

void AppointmentBucketIndex::sumUp(PatientEntry& entry) const {
    const std::vector<Placed> records = placed(entry.ids);
    QList<const Appointment*> done;
    const Appointment* first = nullptr;
    const Appointment* firstShown = nullptr;
    for (const Placed& p : records) {
        const Appointment* a = p.record;
        if (a->isDone) done.push_back(a);
        // Strictly earlier: of equal dates the first in the store's order stays.
        if (!first || a->date < first->date) first = a;
        if (!a->archived.value_or(false) && (!firstShown || a->date < firstShown->date)) firstShown = a;
    }
    entry.withArchived = done.isEmpty() ? DoneTotals{} : doneTotalsOf(done, true);
    entry.withoutArchived = done.isEmpty() ? DoneTotals{} : doneTotalsOf(done, false);
    entry.firstWithArchived = first ? first->id : QString();
    entry.firstWithoutArchived = firstShown ? firstShown->id : QString();
}

std::vector<AppointmentBucketIndex::Placed> AppointmentBucketIndex::placed(const QList<QString>& ids) const {
    std::vector<Placed> out;
    out.reserve(size_t(ids.size()));
    const RecordMap<Appointment>& records = _appointments.map();
    for (const QString& id : ids) {
        qint64 order = 0;
        if (const Appointment* a = records.find(id, &order)) out.push_back({order, a});
    }
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    return out;
}

std::vector<AppointmentBucketIndex::Placed> AppointmentBucketIndex::inBucket(const QList<QString>* ids,
                                                                             AppointmentBucket bucket) const {
    if (!ids) return {};
    std::vector<Placed> out = placed(*ids);
    std::erase_if(out, [&](const Placed& p) { return !isIn(*p.record, bucket, _now); });
    return out;
}

const QList<QString>* AppointmentBucketIndex::idsOfKey(const QString& patientId) const {
    const auto entry = _patients.constFind(patientId);
    return entry == _patients.constEnd() ? nullptr : &entry->ids;
}

const QList<QString>* AppointmentBucketIndex::idsOfDoctorKey(const QString& doctorId) const {
    const auto list = _doctors.constFind(doctorId);
    return list == _doctors.constEnd() ? nullptr : &*list;
}

QList<QString> AppointmentBucketIndex::idsOfPatient(const QString& patientId, AppointmentBucket bucket) const {
    return idsIn(idsOfKey(patientId), bucket);
}

QList<QString> AppointmentBucketIndex::idsOfDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return idsIn(idsOfDoctorKey(doctorId), bucket);
}

bool AppointmentBucketIndex::hasPatient(const QString& patientId) const { return _patients.contains(patientId); }

bool AppointmentBucketIndex::hasDoctor(const QString& doctorId) const { return _doctors.contains(doctorId); }

qsizetype AppointmentBucketIndex::patientCount() const { return _patients.size(); }

qsizetype AppointmentBucketIndex::doctorCount() const { return _doctors.size(); }

QList<Appointment> AppointmentBucketIndex::ofPatient(const QString& patientId, AppointmentBucket bucket) const {
    return resolve(idsOfKey(patientId), bucket);
}

QList<Appointment> AppointmentBucketIndex::ofDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return resolve(idsOfDoctorKey(doctorId), bucket);
}

DoneTotals AppointmentBucketIndex::doneTotalsOfPatient(const QString& patientId, bool withArchived) const {
    const auto entry = _patients.constFind(patientId);
    if (entry == _patients.constEnd()) return {};
    return withArchived ? entry->withArchived : entry->withoutArchived;
}

QString AppointmentBucketIndex::firstOfPatient(const QString& patientId, bool withArchived) const {
    const auto entry = _patients.constFind(patientId);
    if (entry == _patients.constEnd()) return {};
    const QString& id = withArchived ? entry->firstWithArchived : entry->firstWithoutArchived;
    if (id.isEmpty()) return {};
    // Removed before the next notice: the next of the list is the first.
    if (!_appointments.find(id)) return AppointmentIndex::firstOfPatient(patientId, withArchived);
    return id;
}

QList<Appointment> AppointmentBucketIndex::resolve(const QList<QString>* ids, AppointmentBucket bucket) const {
    const std::vector<Placed> records = inBucket(ids, bucket);
    QList<Appointment> out;
    out.reserve(qsizetype(records.size()));
    for (const Placed& p : records) out.push_back(*p.record);
    return out;
}

QList<QString> AppointmentBucketIndex::idsIn(const QList<QString>* ids, AppointmentBucket bucket) const {
    const std::vector<Placed> records = inBucket(ids, bucket);
    QList<QString> out;
    out.reserve(qsizetype(records.size()));
    for (const Placed& p : records) out.push_back(p.record->id);
    return out;
}

}  // namespace kalvo
