/*
 * Files the store's appointments under patient and doctor keys and answers bucket queries, counts
 * and patient totals from those lists. A rebuild numbers the records, notes each number under its
 * keys' slots, packs the notes into runs, then works out the sums and the id finder from them.
 * Later notices gather in _due until apply() either rebuilds or refiles, and a refile takes the
 * named ids out before filing them again. A place indexes _ids, _patientOf and _doctorsFrom alike,
 * so these must grow together. Reads go from key to slot to filings: they use the filed flags and
 * dates while current() holds, and go through placedNow() otherwise.
 */
#include "features/appointments/appointment_bucket_index.h"

#include <QHashFunctions>
#include <algorithm>

#include "features/appointments/appointment.h"

namespace kalvo {

namespace {

// Not done and dated exactly now goes into "all" only. Local times are
// compared as they are: turning each into milliseconds since the epoch
// costs a time-zone look-up per appointment.
bool isIn(bool done, const QDateTime& date, AppointmentBucket bucket, const QDateTime& now) {
    switch (bucket) {
    case AppointmentBucket::all: return true;
    case AppointmentBucket::done: return done;
    case AppointmentBucket::upcoming: return !done && date > now;
    case AppointmentBucket::past: return !done && date < now;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

// Beyond this share of the store a notice is taken as a reload.
constexpr qsizetype kRefileShare = 4;
// A floor under that share, so a small store is not rebuilt for a few changes: with 100 records a
// quarter is 25 and 64 is used, with 1000 records the limit is 250.
constexpr qsizetype kAlwaysRefiled = 64;

// Hands out a reference, so the key for an absent patient has to be a static string. An absent
// patient and an empty id end up under the same key.
const QString& patientKeyOf(const Appointment& a) {
    static const QString noPatient;
    return a.patientID ? *a.patientID : noPatient;
}

}  // namespace

// KeyedPlaces

void KeyedPlaces::clear() {
    _slots.clear();
    _noted.clear();
    _packedFrom.clear();
    _packed.clear();
    _ownAt.clear();
    _owned.clear();
    _keysInUse = 0;
}

quint32 KeyedPlaces::slotFor(const QString& key) {
    auto found = _slots.constFind(key);
    if (found != _slots.constEnd()) return found.value();
    const QString kept = _copyKeys ? QString(key.constData(), key.size()) : key;
    // Read before the insert, so the first key gets 0. Slots are numbered without gaps and kept
    // until clear(), even when nothing is filed under them any more; _ownAt gets its entry here so
    // that the slot can index it.
    const quint32 slot = quint32(_slots.size());
    _slots.insert(kept, slot);
    _ownAt.push_back(-1);
    return slot;
}

qint64 KeyedPlaces::slotOf(const QString& key) const {
    const auto found = _slots.constFind(key);
    return found == _slots.constEnd() ? -1 : qint64(found.value());
}

template <class RecordAt>
void KeyedPlaces::finish(RecordAt recordAt) {
    const size_t slotCount = size_t(_slots.size());
    // Counted first, then each place put where its slot's run starts: one
    // pass, and the places keep the store's order within each run.
    _packedFrom.assign(slotCount + 1, 0);
    // Each count goes one cell further on, so that the running sum turns the counts into starts.
    // With slots 0, 1, 0 noted for places 0, 1, 2 the cells become 0, 2, 1 and then 0, 2, 3: slot
    // 0 has the run [0, 2) with places 0 and 2, slot 1 the run [2, 3) with place 1.
    for (const Noted& n : _noted) ++_packedFrom[n.slot + 1];
    for (size_t i = 1; i < _packedFrom.size(); ++i) _packedFrom[i] += _packedFrom[i - 1];
    _packed.resize(_packedFrom.back());
    // Write positions of their own, since _packedFrom must keep the bounds that filed() reads.
    std::vector<quint32> at(_packedFrom.begin(), _packedFrom.end() - 1);
    for (const Noted& n : _noted) {
        const Appointment& a = recordAt(n.place);
        _packed[at[n.slot]++] = {n.place, a.isDone, a.archived.value_or(false), a.date};
    }
    _noted = {};
    // A build asks for a slot only to note a record under it, so no slot is empty at this point.
    _keysInUse = qsizetype(slotCount);
}

std::span<const FiledAppointment> KeyedPlaces::filed(qint64 slot) const {
    // A key that was never filed arrives as -1 from slotOf() and gives an empty span, so callers
    // need no test of their own.
    if (slot < 0 || slot >= qint64(_ownAt.size())) return {};
    const qint32 own = _ownAt[size_t(slot)];
    if (own >= 0) return _owned[size_t(own)];
    // A slot added after the build has no packed run, and it holds nothing until own() gives it a
    // list.
    if (size_t(slot) + 1 >= _packedFrom.size()) return {};
    return {_packed.data() + _packedFrom[size_t(slot)], _packed.data() + _packedFrom[size_t(slot) + 1]};
}

std::vector<FiledAppointment>& KeyedPlaces::own(quint32 slot) {
    qint32& own = _ownAt[slot];
    if (own < 0) {
        // Read while _ownAt still says -1: once the number is set, filed() would look in _owned
        // for a list that is not there yet. The packed run stays where it is but is not read for
        // this slot again.
        const std::span<const FiledAppointment> packed = filed(slot);
        own = qint32(_owned.size());
        _owned.emplace_back(packed.begin(), packed.end());
    }
    // The reference holds only until another slot gets its list, as _owned may then move.
    return _owned[size_t(own)];
}

void KeyedPlaces::take(quint32 slot, quint32 place) {
    std::vector<FiledAppointment>& list = own(slot);
    const auto found =
        std::find_if(list.begin(), list.end(), [place](const FiledAppointment& f) { return f.place == place; });
    if (found == list.end()) return;
    // One filing per call: an appointment that names a doctor twice is filed twice under that
    // doctor, and unfile() calls this once for each.
    list.erase(found);
    if (list.empty()) --_keysInUse;
}

void KeyedPlaces::put(quint32 slot, qsizetype at, FiledAppointment filed) {
    std::vector<FiledAppointment>& list = own(slot);
    // Tested before the insert, the counterpart of the count taken down in take(); together they
    // keep keyCount() right without walking the slots.
    if (list.empty()) ++_keysInUse;
    list.insert(list.begin() + at, std::move(filed));
}

QStringList KeyedPlaces::keys() const {
    QStringList out;
    for (auto it = _slots.constBegin(); it != _slots.constEnd(); ++it) {
        // Slots outlive their filings, so a key whose last appointment has gone is skipped here.
        if (!filed(it.value()).empty()) out.push_back(it.key());
    }
    return out;
}

// PlaceFinder

size_t PlaceFinder::cellOf(const QString& id) const { return size_t(qHash(id, 0)) & (_cells.size() - 1); }

void PlaceFinder::build() {
    const quint32 count = _ids.size();
    // The size must be a power of two, because cellOf() and the searches wrap with size - 1 as a
    // mask. Twice the count leaves at least half the cells empty: 20 ids need 40, which gives 64.
    size_t capacity = 16;
    while (capacity < 2 * size_t(count)) capacity *= 2;
    _cells.assign(capacity, 0);
    _count = 0;
    for (quint32 place = 0; place < count; ++place) insert(place);
}

quint32 PlaceFinder::find(const QString& id) const {
    if (_cells.empty()) return kNone;
    const size_t mask = _cells.size() - 1;
    // Ends at the id or at the first empty cell. There is always an empty one, since insert()
    // keeps the table at most half full.
    for (size_t cell = cellOf(id);; cell = (cell + 1) & mask) {
        const quint32 held = _cells[cell];
        if (held == 0) return kNone;
        if (_ids.at(held - 1) == id) return held - 1;
    }
}

void PlaceFinder::insert(quint32 place) {
    // Grown before the search, which needs an empty cell to stop at. With 16 cells the eighth id
    // still fits (16 is not above 16), the ninth doubles the table to 32; a table without cells
    // gets its first 16 here.
    if (2 * (_count + 1) > _cells.size()) grow();
    const QString& id = _ids.at(place);
    const size_t mask = _cells.size() - 1;
    for (size_t cell = cellOf(id);; cell = (cell + 1) & mask) {
        quint32& held = _cells[cell];
        if (held == 0) {
            held = place + 1;
            ++_count;
            return;
        }
        // An id filed again takes its new place.
        if (_ids.at(held - 1) == id) {
            held = place + 1;
            return;
        }
    }
}

void PlaceFinder::remove(const QString& id) {
    if (_cells.empty()) return;
    const size_t mask = _cells.size() - 1;
    size_t cell = cellOf(id);
    while (_cells[cell] != 0 && _ids.at(_cells[cell] - 1) != id) cell = (cell + 1) & mask;
    if (_cells[cell] == 0) return;
    // Just emptying the cell would cut the run in two, and a search for an id further along would
    // stop at the gap; hence the moves below.
    _cells[cell] = 0;
    --_count;
    // The ones after it in its run move back where a search finds them.
    for (size_t next = (cell + 1) & mask; _cells[next] != 0; next = (next + 1) & mask) {
        const size_t home = cellOf(_ids.at(_cells[next] - 1));
        // An entry may move into the gap unless its home lies after the gap and up to where it
        // stands, going round the end. With the gap at 5 and an entry at 7, home 4 moves and home
        // 6 stays, as a search starting at 6 would miss cell 5. With the gap at 15 and an entry at
        // 1, home 14 moves and home 0 stays.
        const bool reachable = cell <= next ? (home <= cell || home > next) : (home <= cell && home > next);
        if (!reachable) continue;
        _cells[cell] = _cells[next];
        _cells[next] = 0;
        // The moved entry leaves a new gap, which the rest of the run is then tested against.
        cell = next;
    }
}

void PlaceFinder::grow() {
    const std::vector<quint32> held = std::exchange(_cells, std::vector<quint32>(std::max<size_t>(16, _cells.size() * 2), 0));
    _count = 0;
    // The mask has changed, so every entry is placed anew by its hash; copying the cells across
    // would put ids where find() does not look.
    for (const quint32 place : held) {
        if (place != 0) insert(place - 1);
    }
}

// AppointmentBucketIndex

template <class RecordAt>
AppointmentBucketIndex::PatientSums AppointmentBucketIndex::sumUp(quint32 slot, RecordAt recordAt) const {
    PatientSums sums;
    QList<const Appointment*> done;
    const Appointment* first = nullptr;
    const Appointment* firstShown = nullptr;
    for (const FiledAppointment& f : _patients.filed(slot)) {
        const Appointment* a = recordAt(f.place);
        if (!a) continue;
        if (a->isDone) done.push_back(a);
        // Strictly earlier: of equal dates the first in the store's order stays.
        if (!first || a->date < first->date) {
            first = a;
            sums.firstWithArchived = f.place;
        }
        // Kept apart from the first above: with an archived visit on 1 March and another on 5
        // March, the first with archived is 1 March and without is 5 March. Visits not done count
        // for both.
        if (!a->archived.value_or(false) && (!firstShown || a->date < firstShown->date)) {
            firstShown = a;
            sums.firstWithoutArchived = f.place;
        }
    }
    if (!done.isEmpty()) {
        sums.withArchived = doneTotalsOf(done, true);
        sums.withoutArchived = doneTotalsOf(std::move(done), false);
    }
    return sums;
}

void AppointmentBucketIndex::rebuild(const QDateTime& now) {
    const RecordMap<Appointment>& records = _appointments.map();
    const size_t count = size_t(records.size());
    // Room for the records refiled afterwards too: growing these lists at
    // the first change would move every place at once.
    const size_t room = count + count / 8 + 64;
    // The records by place, read again as the runs are packed and summed;
    // the store does not change during the build.
    std::vector<const Appointment*> byPlace;
    byPlace.reserve(count);
    _patients.clear();
    _doctors.clear();
    _patientOf.clear();
    _patientOf.reserve(room);
    // The leading 0 gives every place a start and an end. Three appointments with two, no and one
    // doctor make 0, 2, 2, 3.
    _doctorsFrom.assign(1, 0);
    _doctorsFrom.reserve(room + 1);
    _doctorSlots.clear();
    _doctorSlots.reserve(room);
    _ids.clear(room);
    records.forEach([&](const Appointment& a) {
        const quint32 place = _ids.append(a.id);
        byPlace.push_back(&a);
        const quint32 patient = _patients.slotFor(patientKeyOf(a));
        _patients.note(patient, place);
        _patientOf.push_back(patient);
        for (const QString& doctorId : a.operatorsIDs) {
            const quint32 doctor = _doctors.slotFor(doctorId);
            _doctors.note(doctor, place);
            _doctorSlots.push_back(doctor);
        }
        _doctorsFrom.push_back(quint32(_doctorSlots.size()));
    });
    auto recordAt = [&byPlace](quint32 place) -> const Appointment& { return *byPlace[place]; };
    _patients.finish(recordAt);
    _doctors.finish(recordAt);
    // Summed only after finish(), since sumUp() walks the packed runs.
    _sums.clear();
    _sums.reserve(size_t(_patients.slotCount()));
    for (quint32 slot = 0; slot < quint32(_patients.slotCount()); ++slot)
        _sums.push_back(sumUp(slot, [&byPlace](quint32 place) { return byPlace[place]; }));
    // Needs the full list of ids, as the finder holds places only and compares their texts through
    // _ids.
    _places.build();
    // Changes still waiting are covered, the whole store having just been read.
    _due.clear();
    _filedAt = _appointments.generation();
    _now = now;
    ++_generation;
    ++_rebuilds;
}

void AppointmentBucketIndex::apply(const DictEvents& events, const QDateTime& now) {
    _due.take(events, std::max(kAlwaysRefiled, _appointments.map().size() / kRefileShare));
    // The store may already hold changes whose notices come later: the
    // places the store's order gives now are sound only once they are in.
    if (_appointments.noticesOnTheirWay() > 1) return;
    // Both ways empty _due and set _filedAt, which is what makes current() true again.
    if (_due.remake()) return rebuild(now);
    refile(now);
}

void AppointmentBucketIndex::refile(const QDateTime& now) {
    // The slots to sum again, old and new alike: an appointment moved from one patient to another
    // puts both in, and a patient with several changed visits is summed once.
    QSet<quint32> patients;
    // All taken out before any goes back: the places of the rest then
    // follow the store's order, and each goes back where that has it.
    for (const QString& id : _due.ids()) unfile(id, patients);
    for (const QString& id : _due.ids()) {
        if (const Appointment* a = _appointments.find(id)) file(id, *a, patients);
    }
    // Cleared only after both loops, which read the ids from it.
    _due.clear();
    const RecordMap<Appointment>& records = _appointments.map();
    for (const quint32 slot : std::as_const(patients))
        _sums[slot] = sumUp(slot, [&](quint32 place) { return records.find(_ids.at(place)); });
    _filedAt = _appointments.generation();
    // The new moment applies to the untouched filings too: they hold a date, not a bucket, so one
    // that was upcoming turns past without being filed again.
    _now = now;
    ++_generation;
}

void AppointmentBucketIndex::unfile(const QString& id, QSet<quint32>& patients) {
    const quint32 place = _places.find(id);
    if (place == PlaceFinder::kNone) return;
    // Where the appointment was filed is read from the index's own lists, because the store's
    // record may by now name other doctors or another patient, or be gone.
    const quint32 patient = _patientOf[place];
    if (patient != kNoPlace) {
        _patients.take(patient, place);
        patients.insert(patient);
        for (quint32 i = _doctorsFrom[place]; i < _doctorsFrom[place + 1]; ++i) _doctors.take(_doctorSlots[i], place);
        _patientOf[place] = kNoPlace;
    }
    // Only the finder forgets the id. Its entry in _ids stays, so the numbers of the other places
    // hold until the next rebuild.
    _places.remove(id);
}

void AppointmentBucketIndex::file(const QString& id, const Appointment& a, QSet<quint32>& patients) {
    // The id must have been unfiled first. It gets a new place at the end, and _patientOf and
    // _doctorsFrom each get one entry below to match.
    const quint32 place = _ids.append(id);
    const quint32 patient = _patients.slotFor(patientKeyOf(a));
    // A patient seen for the first time has a slot beyond _sums; the entry made here is filled in
    // by refile().
    if (_sums.size() <= patient) _sums.resize(size_t(patient) + 1);
    _patientOf.push_back(patient);
    patients.insert(patient);
    const FiledAppointment filed{place, a.isDone, a.archived.value_or(false), a.date};
    const qint64 order = _appointments.map().orderOf(id);
    fileUnder(_patients, patient, order, filed);
    for (const QString& doctorId : a.operatorsIDs) {
        const quint32 doctor = _doctors.slotFor(doctorId);
        _doctorSlots.push_back(doctor);
        fileUnder(_doctors, doctor, order, filed);
    }
    _doctorsFrom.push_back(quint32(_doctorSlots.size()));
    // Comes after the id is in _ids, where insert() reads its text.
    _places.insert(place);
}

void AppointmentBucketIndex::fileUnder(KeyedPlaces& keyed, quint32 slot, qint64 order, const FiledAppointment& filed) {
    const std::span<const FiledAppointment> list = keyed.filed(slot);
    const RecordMap<Appointment>& records = _appointments.map();
    // Every other record filed is in the store, in the list's order.
    const auto at = std::partition_point(list.begin(), list.end(), [&](const FiledAppointment& f) {
        return records.orderOf(_ids.at(f.place)) < order;
    });
    // Passed on as an offset, since put() may first copy the run into a list of its own. With
    // filings at orders 3, 8 and 12, a record at order 10 goes in at 2.
    keyed.put(slot, at - list.begin(), filed);
}

std::vector<AppointmentBucketIndex::Placed> AppointmentBucketIndex::placedNow(
    std::span<const FiledAppointment> filed, AppointmentBucket bucket) const {
    std::vector<Placed> out;
    out.reserve(filed.size());
    const RecordMap<Appointment>& records = _appointments.map();
    for (const FiledAppointment& f : filed) {
        // Bucket and order both come from the store's record as it is now, because the filed flag,
        // date and sequence may be out of date.
        qint64 order = 0;
        const Appointment* a = records.find(_ids.at(f.place), &order);
        if (a && isIn(a->isDone, a->date, bucket, _now)) out.push_back({order, a});
    }
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.order < b.order; });
    return out;
}

QList<Appointment> AppointmentBucketIndex::resolve(std::span<const FiledAppointment> filed,
                                                   AppointmentBucket bucket) const {
    QList<Appointment> out;
    if (!current()) {
        const std::vector<Placed> placed = placedNow(filed, bucket);
        out.reserve(qsizetype(placed.size()));
        for (const Placed& p : placed) out.push_back(*p.record);
        return out;
    }
    for (const FiledAppointment& f : filed) {
        // Tested on the filed copy first, so only records in the bucket cost a look-up in the
        // store.
        if (!isIn(f.done, f.date, bucket, _now)) continue;
        if (const Appointment* a = _appointments.find(_ids.at(f.place))) out.push_back(*a);
    }
    return out;
}

QList<QString> AppointmentBucketIndex::idsIn(std::span<const FiledAppointment> filed, AppointmentBucket bucket) const {
    QList<QString> out;
    if (!current()) {
        const std::vector<Placed> placed = placedNow(filed, bucket);
        out.reserve(qsizetype(placed.size()));
        for (const Placed& p : placed) out.push_back(p.record->id);
        return out;
    }
    for (const FiledAppointment& f : filed) {
        // No look-up in the store at all: the filing tells the bucket and the place gives the id.
        if (isIn(f.done, f.date, bucket, _now)) out.push_back(_ids.at(f.place));
    }
    return out;
}

QList<QString> AppointmentBucketIndex::idsOfPatient(const QString& patientId, AppointmentBucket bucket) const {
    return idsIn(_patients.filed(_patients.slotOf(patientId)), bucket);
}

QList<QString> AppointmentBucketIndex::idsOfDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return idsIn(_doctors.filed(_doctors.slotOf(doctorId)), bucket);
}

bool AppointmentBucketIndex::hasPatient(const QString& patientId) const {
    // Asks for filings rather than for a slot, which remains after the patient's last appointment
    // is gone.
    return !_patients.filed(_patients.slotOf(patientId)).empty();
}

bool AppointmentBucketIndex::hasDoctor(const QString& doctorId) const {
    return !_doctors.filed(_doctors.slotOf(doctorId)).empty();
}

QList<Appointment> AppointmentBucketIndex::ofPatient(const QString& patientId, AppointmentBucket bucket) const {
    return resolve(_patients.filed(_patients.slotOf(patientId)), bucket);
}

QList<Appointment> AppointmentBucketIndex::ofDoctor(const QString& doctorId, AppointmentBucket bucket) const {
    return resolve(_doctors.filed(_doctors.slotOf(doctorId)), bucket);
}

qsizetype AppointmentBucketIndex::countOfDoctor(const QString& doctorId, AppointmentBucket bucket,
                                               bool withArchived) const {
    const std::span<const FiledAppointment> filed = _doctors.filed(_doctors.slotOf(doctorId));
    if (!current()) {
        const std::vector<Placed> placed = placedNow(filed, bucket);
        return std::count_if(placed.begin(), placed.end(),
                             [&](const Placed& p) { return withArchived || !p.record->archived.value_or(false); });
    }
    // Counts from the filings alone, without fetching or copying a record.
    return std::count_if(filed.begin(), filed.end(), [&](const FiledAppointment& f) {
        return isIn(f.done, f.date, bucket, _now) && (withArchived || !f.archived);
    });
}

DoneTotals AppointmentBucketIndex::doneTotalsOfPatient(const QString& patientId, bool withArchived) const {
    const qint64 slot = _patients.slotOf(patientId);
    if (slot < 0) return {};
    // Every patient slot has an entry here, as rebuild() and file() both extend _sums. The totals
    // are those of the last filing.
    const PatientSums& sums = _sums[size_t(slot)];
    return withArchived ? sums.withArchived : sums.withoutArchived;
}

QString AppointmentBucketIndex::firstOfPatient(const QString& patientId, bool withArchived) const {
    const qint64 slot = _patients.slotOf(patientId);
    if (slot < 0) return {};
    const PatientSums& sums = _sums[size_t(slot)];
    const quint32 place = withArchived ? sums.firstWithArchived : sums.firstWithoutArchived;
    // The patient has no appointment left, or only archived ones when those are not wanted.
    if (place == kNoPlace) return {};
    const QString& id = _ids.at(place);
    // Removed before the next notice: the next of the list is the first.
    if (!current() && !_appointments.find(id)) return AppointmentIndex::firstOfPatient(patientId, withArchived);
    return id;
}

}  // namespace kalvo
