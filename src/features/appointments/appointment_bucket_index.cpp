#include "features/appointments/appointment_bucket_index.h"

#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

// Not done and dated exactly now goes into "all" only.
void file(AppointmentBuckets& buckets, const QString& id, bool done, qint64 dateMs, qint64 nowMs) {
    buckets.all.push_back(id);
    if (done)
        buckets.done.push_back(id);
    else if (dateMs > nowMs)
        buckets.upcoming.push_back(id);
    else if (dateMs < nowMs)
        buckets.past.push_back(id);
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
    QHash<QString, AppointmentBuckets> byPatient;
    QHash<QString, AppointmentBuckets> byDoctor;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    _appointments.map().forEach([&](const Appointment& a) {
        const qint64 dateMs = a.date.toMSecsSinceEpoch();
        file(byPatient[a.patientID.value_or(QString())], a.id, a.isDone, dateMs, nowMs);
        for (const QString& doctorId : a.operatorsIDs) file(byDoctor[doctorId], a.id, a.isDone, dateMs, nowMs);
    });
    _byPatient = std::move(byPatient);
    _byDoctor = std::move(byDoctor);
    ++_generation;
}

const AppointmentBuckets* AppointmentBucketIndex::forPatient(const QString& patientId) const {
    auto it = _byPatient.constFind(patientId);
    return it == _byPatient.constEnd() ? nullptr : &it.value();
}

const AppointmentBuckets* AppointmentBucketIndex::forDoctor(const QString& doctorId) const {
    auto it = _byDoctor.constFind(doctorId);
    return it == _byDoctor.constEnd() ? nullptr : &it.value();
}

QList<Appointment> AppointmentBucketIndex::ofPatient(const QString& patientId, AppointmentBucket bucket) const {
    return resolve(forPatient(patientId), bucket);
}

QList<Appointment> AppointmentBucketIndex::ofDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return resolve(forDoctor(doctorId), bucket);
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
