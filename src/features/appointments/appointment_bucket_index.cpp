#include "features/appointments/appointment_bucket_index.h"

#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

using Filed = FiledPlaces::Filed;

// Not done and dated exactly now goes into "all" only. Local times are
// compared as they are: turning each into milliseconds since the epoch
// costs a time-zone look-up per appointment.
Filed bucketOf(const Appointment& a, const QDateTime& now) {
    if (a.isDone) return Filed::done;
    if (a.date > now) return Filed::upcoming;
    if (a.date < now) return Filed::past;
    return Filed::none;
}

}  // namespace

void FiledPlaces::add(const QString& key, quint32 place, Filed filed) {
    auto found = _slots.constFind(key);
    if (found == _slots.constEnd()) {
        const QString kept = _copyKeys ? QString(key.constData(), key.size()) : key;
        found = _slots.insert(kept, _slots.size());
    }
    _noted.push_back({quint32(found.value()), place, filed});
}

void FiledPlaces::finish() {
    const size_t keys = size_t(_slots.size());
    // Counted first, then each place put where its slot's run starts: one
    // pass, and the places keep the store's order within each run.
    _allFrom.assign(keys + 1, 0);
    _bucketFrom.assign(kBuckets * keys + 1, 0);
    for (const Noted& n : _noted) {
        ++_allFrom[n.slot + 1];
        if (n.filed != Filed::none) ++_bucketFrom[kBuckets * n.slot + size_t(n.filed) + 1];
    }
    for (size_t i = 1; i < _allFrom.size(); ++i) _allFrom[i] += _allFrom[i - 1];
    for (size_t i = 1; i < _bucketFrom.size(); ++i) _bucketFrom[i] += _bucketFrom[i - 1];
    _all.resize(_allFrom.back());
    _bucketed.resize(_bucketFrom.back());
    std::vector<quint32> allAt(_allFrom.begin(), _allFrom.end() - 1);
    std::vector<quint32> bucketAt(_bucketFrom.begin(), _bucketFrom.end() - 1);
    for (const Noted& n : _noted) {
        _all[allAt[n.slot]++] = n.place;
        if (n.filed != Filed::none) _bucketed[bucketAt[kBuckets * n.slot + size_t(n.filed)]++] = n.place;
    }
    _noted = {};
}

std::span<const quint32> FiledPlaces::places(qsizetype slot, AppointmentBucket bucket) const {
    if (slot < 0) return {};
    const size_t s = size_t(slot);
    if (bucket == AppointmentBucket::all) return {_all.data() + _allFrom[s], _all.data() + _allFrom[s + 1]};
    size_t b = 0;
    switch (bucket) {
    case AppointmentBucket::done: b = size_t(Filed::done); break;
    case AppointmentBucket::upcoming: b = size_t(Filed::upcoming); break;
    case AppointmentBucket::past: b = size_t(Filed::past); break;
    case AppointmentBucket::all: break;
    }
    const size_t at = kBuckets * s + b;
    return {_bucketed.data() + _bucketFrom[at], _bucketed.data() + _bucketFrom[at + 1]};
}

void AppointmentBucketIndex::rebuild(const QDateTime& now) {
    // The done records of each patient are read through these, for the
    // totals; the store does not change during the rebuild.
    std::vector<const Appointment*> records;
    records.reserve(size_t(_appointments.map().size()));
    FiledPlaces byPatient(true);
    FiledPlaces byDoctor;
    const QString noPatient;
    _appointments.map().forEach([&](const Appointment& a) {
        const Filed filed = bucketOf(a, now);
        const quint32 place = quint32(records.size());
        records.push_back(&a);
        byPatient.add(a.patientID ? *a.patientID : noPatient, place, filed);
        for (const QString& doctorId : a.operatorsIDs) byDoctor.add(doctorId, place, filed);
    });
    byPatient.finish();
    byDoctor.finish();
    std::vector<PatientTotals> totals(size_t(byPatient.keyCount()));
    std::vector<FirstPlaces> first(size_t(byPatient.keyCount()));
    QList<const Appointment*> done;
    for (qsizetype slot = 0; slot < byPatient.keyCount(); ++slot) {
        FirstPlaces& firstOf = first[size_t(slot)];
        // Strictly earlier: of equal dates the first in the store's order stays.
        auto earlier = [&](quint32 place, quint32 than) {
            return than == kNoPlace || records[place]->date < records[than]->date;
        };
        for (const quint32 place : byPatient.places(slot, AppointmentBucket::all)) {
            if (earlier(place, firstOf.withArchived)) firstOf.withArchived = place;
            if (!records[place]->archived.value_or(false) && earlier(place, firstOf.withoutArchived))
                firstOf.withoutArchived = place;
        }
        const std::span<const quint32> places = byPatient.places(slot, AppointmentBucket::done);
        if (places.empty()) continue;
        done.clear();
        for (const quint32 place : places) done.push_back(records[place]);
        totals[size_t(slot)] = {doneTotalsOf(done, true), doneTotalsOf(done, false)};
    }
    // The store's own list of ids, in the order walked: shared, not copied.
    _ids = _appointments.map().keys();
    _byPatient = std::move(byPatient);
    _byDoctor = std::move(byDoctor);
    _totals = std::move(totals);
    _first = std::move(first);
    ++_generation;
}

QList<QString> AppointmentBucketIndex::idsOfPatient(const QString& patientId, AppointmentBucket bucket) const {
    return idsOf(_byPatient, patientId, bucket);
}

QList<QString> AppointmentBucketIndex::idsOfDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return idsOf(_byDoctor, doctorId, bucket);
}

bool AppointmentBucketIndex::hasPatient(const QString& patientId) const { return _byPatient.slotOf(patientId) >= 0; }

bool AppointmentBucketIndex::hasDoctor(const QString& doctorId) const { return _byDoctor.slotOf(doctorId) >= 0; }

qsizetype AppointmentBucketIndex::patientCount() const { return _byPatient.keyCount(); }

qsizetype AppointmentBucketIndex::doctorCount() const { return _byDoctor.keyCount(); }

QList<Appointment> AppointmentBucketIndex::ofPatient(const QString& patientId, AppointmentBucket bucket) const {
    return resolve(_byPatient, patientId, bucket);
}

QList<Appointment> AppointmentBucketIndex::ofDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return resolve(_byDoctor, doctorId, bucket);
}

DoneTotals AppointmentBucketIndex::doneTotalsOfPatient(const QString& patientId, bool withArchived) const {
    const qsizetype slot = _byPatient.slotOf(patientId);
    if (slot < 0) return {};
    const PatientTotals& totals = _totals[size_t(slot)];
    return withArchived ? totals.withArchived : totals.withoutArchived;
}

QString AppointmentBucketIndex::firstOfPatient(const QString& patientId, bool withArchived) const {
    const qsizetype slot = _byPatient.slotOf(patientId);
    if (slot < 0) return {};
    const FirstPlaces& first = _first[size_t(slot)];
    const quint32 place = withArchived ? first.withArchived : first.withoutArchived;
    if (place == kNoPlace) return {};
    const QString& id = _ids.at(place);
    // Removed before the next rebuild: the next of the list is the first.
    if (!_appointments.find(id)) return AppointmentIndex::firstOfPatient(patientId, withArchived);
    return id;
}

QList<Appointment> AppointmentBucketIndex::resolve(const FiledPlaces& filed, const QString& key,
                                                   AppointmentBucket bucket) const {
    const std::span<const quint32> places = filed.places(filed.slotOf(key), bucket);
    QList<Appointment> out;
    out.reserve(qsizetype(places.size()));
    for (const quint32 place : places) {
        if (const Appointment* a = _appointments.find(_ids.at(place))) out.push_back(*a);
    }
    return out;
}

QList<QString> AppointmentBucketIndex::idsOf(const FiledPlaces& filed, const QString& key,
                                             AppointmentBucket bucket) const {
    const std::span<const quint32> places = filed.places(filed.slotOf(key), bucket);
    QList<QString> out;
    out.reserve(qsizetype(places.size()));
    for (const quint32 place : places) out.push_back(_ids.at(place));
    return out;
}

}  // namespace kalvo
