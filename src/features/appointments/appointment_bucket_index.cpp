#include "features/appointments/appointment_bucket_index.h"

#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

enum class Filed { done, upcoming, past, none };

// Not done and dated exactly now goes into "all" only. Local times are
// compared as they are: turning each into milliseconds since the epoch
// costs a time-zone look-up per appointment.
Filed bucketOf(const Appointment& a, const QDateTime& now) {
    if (a.isDone) return Filed::done;
    if (a.date > now) return Filed::upcoming;
    if (a.date < now) return Filed::past;
    return Filed::none;
}

void file(AppointmentBuckets& buckets, const QString& id, Filed filed) {
    buckets.all.push_back(id);
    switch (filed) {
    case Filed::done: buckets.done.push_back(id); break;
    case Filed::upcoming: buckets.upcoming.push_back(id); break;
    case Filed::past: buckets.past.push_back(id); break;
    case Filed::none: break;
    }
}

}  // namespace

const QList<QString>& AppointmentBuckets::operator[](AppointmentBucket bucket) const {
    switch (bucket) {
    case AppointmentBucket::upcoming:
        return upcoming;
    case AppointmentBucket::done:
        return done;
    case AppointmentBucket::past:
        return past;
    case AppointmentBucket::all:
        break;
    }
    return all;
}

void AppointmentBucketIndex::rebuild(const QDateTime& now) {
    Buckets byPatient;
    Buckets byDoctor;
    // The last rebuild's sizes spare the maps most of their growing.
    byPatient.reserve(_byPatient.size());
    byDoctor.reserve(_byDoctor.size());
    const QString noPatient;
    // The done records of each patient, in the store's order, for the
    // totals; the store does not change during the rebuild.
    std::unordered_map<QString, QList<const Appointment*>> done;
    _appointments.map().forEach([&](const Appointment& a) {
        const Filed filed = bucketOf(a, now);
        const QString& patientId = a.patientID ? *a.patientID : noPatient;
        file(byPatient[patientId], a.id, filed);
        if (filed == Filed::done) done[patientId].push_back(&a);
        for (const QString& doctorId : a.operatorsIDs) file(byDoctor[doctorId], a.id, filed);
    });
    QHash<QString, PatientTotals> totals;
    totals.reserve(qsizetype(done.size()));
    for (const auto& [patientId, records] : done) {
        // A copy of the id's characters, next to the ones before it.
        totals.insert(QString(patientId.constData(), patientId.size()),
                      {doneTotalsOf(records, true), doneTotalsOf(records, false)});
    }
    _byPatient = std::move(byPatient);
    _byDoctor = std::move(byDoctor);
    _totalsByPatient = std::move(totals);
    ++_generation;
}

const AppointmentBuckets* AppointmentBucketIndex::forPatient(const QString& patientId) const {
    const auto it = _byPatient.find(patientId);
    return it == _byPatient.end() ? nullptr : &it->second;
}

const AppointmentBuckets* AppointmentBucketIndex::forDoctor(const QString& doctorId) const {
    const auto it = _byDoctor.find(doctorId);
    return it == _byDoctor.end() ? nullptr : &it->second;
}

QList<Appointment> AppointmentBucketIndex::ofPatient(const QString& patientId, AppointmentBucket bucket) const {
    return resolve(forPatient(patientId), bucket);
}

QList<Appointment> AppointmentBucketIndex::ofDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return resolve(forDoctor(doctorId), bucket);
}

DoneTotals AppointmentBucketIndex::doneTotalsOfPatient(const QString& patientId, bool withArchived) const {
    const auto it = _totalsByPatient.constFind(patientId);
    if (it == _totalsByPatient.cend()) return {};
    return withArchived ? it->withArchived : it->withoutArchived;
}

QList<Appointment> AppointmentBucketIndex::resolve(const AppointmentBuckets* buckets, AppointmentBucket bucket) const {
    QList<Appointment> out;
    if (!buckets) return out;
    const QList<QString>& ids = (*buckets)[bucket];
    out.reserve(ids.size());
    for (const QString& id : ids) {
        if (const Appointment* a = _appointments.find(id)) out.push_back(*a);
    }
    return out;
}

}  // namespace kalvo
