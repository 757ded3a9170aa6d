// The appointments of each patient and of each doctor, split into the
// buckets "upcoming", "done", "past" and "all". Built whole from the
// store's records once, then kept: a change notice that names its records
// refiles just those, so one stored appointment costs what it touches, not
// the clinic; a notice that names none (a reload, a restore, the map
// emptied) or that names most of the store rebuilds it whole.
//
// A record is filed by its place: a number the index gives it (a whole
// build numbers the store's records in order, a refiled record gets the
// next free one). Each key keeps its records' places in the store's
// order, packed with the rest of the keys after a build and in a list of
// its own once changed, so a read walks one run without sorting or
// looking anything up; a refiled record is put where the store's order
// has it. Notices may arrive while later changes are still on their way:
// the index holds back the ids they name until it hears the last one, and
// reads made meanwhile resolve the ids against the store and put them in
// its current order, so a record removed before its notice is simply left
// out. "Upcoming" and "past" are told apart against the moment of the last
// filing, as a rebuild at that moment would. Each patient's totals of done
// appointments and first appointment are kept with the patient and worked
// out again whenever one of the patient's appointments is filed or
// unfiled.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "core/named_changes.h"
#include "core/observable_dict.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointment;

// One appointment filed under a key: its place and what tells its bucket.
struct FiledAppointment {
    quint32 place;
    bool done;
    bool archived;
    QDateTime date;
};

// The appointments filed under each key of one kind (patient ids or
// doctor ids), each key's in the store's order. A build notes every
// record and packs them all into one array, a run for each key; a key
// that changes afterwards moves its run into a list of its own.
class KeyedPlaces {
public:
    // `copyKeys`: the keys get characters of their own, next to each other,
    // rather than sharing the records' texts spread over the heap.
    explicit KeyedPlaces(bool copyKeys = false) : _copyKeys(copyKeys) {}

    void clear();
    // The key's slot, added when new.
    quint32 slotFor(const QString& key);
    // -1 when the key was never filed under.
    qint64 slotOf(const QString& key) const;
    qsizetype slotCount() const { return _slots.size(); }
    // During a build: notes a record under the slot, in the store's order.
    void note(quint32 slot, quint32 place) { _noted.push_back({slot, place}); }
    // Ends a build: packs what was noted; `recordAt` gives a place's record.
    template <class RecordAt>
    void finish(RecordAt recordAt);

    std::span<const FiledAppointment> filed(qint64 slot) const;
    // Takes one filing of the place out of the slot's list.
    void take(quint32 slot, quint32 place);
    // Puts a filing into the slot's list at `at`.
    void put(quint32 slot, qsizetype at, FiledAppointment filed);
    // The keys with something filed under them.
    qsizetype keyCount() const { return _keysInUse; }
    QStringList keys() const;

private:
    struct Noted {
        quint32 slot;
        quint32 place;
    };
    std::vector<FiledAppointment>& own(quint32 slot);

    bool _copyKeys;
    QHash<QString, quint32> _slots;
    std::vector<Noted> _noted;
    // Slot s of a build holds packed[packedFrom[s] .. packedFrom[s + 1])
    // until it changes; then ownAt[s] names its list in `owned`.
    std::vector<quint32> _packedFrom;
    std::vector<FiledAppointment> _packed;
    std::vector<qint32> _ownAt;
    std::vector<std::vector<FiledAppointment>> _owned;
    qsizetype _keysInUse = 0;
};

// The ids of the places, in the order they were given. Kept apart from
// the store's own list of ids: sharing that one would make the store copy
// all of it at its next change.
class PlacedIds {
public:
    void clear(size_t room) {
        _ids.clear();
        _ids.reserve(room);
    }
    quint32 append(const QString& id) {
        _ids.push_back(id);
        return quint32(_ids.size() - 1);
    }
    const QString& at(quint32 place) const { return _ids[place]; }
    quint32 size() const { return quint32(_ids.size()); }

private:
    std::vector<QString> _ids;
};

// The place each filed id has now: open addressing over the places
// themselves, their ids read from the list of places, so a build copies
// no id into it.
class PlaceFinder {
public:
    explicit PlaceFinder(const PlacedIds& ids) : _ids(ids) {}

    // Every place of the list, each id once.
    void build();
    static constexpr quint32 kNone = ~quint32(0);
    quint32 find(const QString& id) const;
    void insert(quint32 place);
    void remove(const QString& id);

private:
    size_t cellOf(const QString& id) const;
    void grow();

    const PlacedIds& _ids;
    // 0 is empty, otherwise the place plus one.
    std::vector<quint32> _cells;
    size_t _count = 0;
};

class AppointmentBucketIndex : public AppointmentIndex {
public:
    explicit AppointmentBucketIndex(const ObservableDict<Appointment>& appointments) : _appointments(appointments) {}

    // Files every appointment of the store with `now` as the present moment.
    void rebuild(const QDateTime& now);
    // Takes a change notice of the store: refiles the records it names, or
    // rebuilds when it names none or most of the store; once the last
    // notice on its way has arrived.
    void apply(const DictEvents& events, const QDateTime& now);

    // The ids in the bucket, in the store's order; none when the patient
    // (or doctor) has no appointment at all. The key of appointments
    // without a patient is "".
    QList<QString> idsOfPatient(const QString& patientId, AppointmentBucket bucket) const;
    QList<QString> idsOfDoctor(const QString& doctorId, AppointmentBucket bucket) const;
    bool hasPatient(const QString& patientId) const;
    bool hasDoctor(const QString& doctorId) const;
    // How many patients (the one key of no patient included) and doctors
    // have appointments.
    qsizetype patientCount() const { return _patients.keyCount(); }
    qsizetype doctorCount() const { return _doctors.keyCount(); }
    // Every key filed under, in no particular order.
    QStringList patientKeys() const { return _patients.keys(); }
    QStringList doctorKeys() const { return _doctors.keys(); }
    // How many times the index was built whole.
    int rebuilds() const { return _rebuilds; }

    QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const override;
    QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const override;
    quint64 generation() const override { return _generation; }
    DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const override;
    QString firstOfPatient(const QString& patientId, bool withArchived) const override;
    qsizetype countOfDoctor(const QString& doctorId, AppointmentBucket bucket, bool withArchived) const override;

private:
    static constexpr quint32 kNoPlace = ~quint32(0);
    // What is worked out from a patient's appointments: the totals of the
    // done ones and the first by date, with and without the archived ones.
    struct PatientSums {
        DoneTotals withArchived;
        DoneTotals withoutArchived;
        quint32 firstWithArchived = kNoPlace;
        quint32 firstWithoutArchived = kNoPlace;
    };

    void refile(const QDateTime& now);
    void unfile(const QString& id, QSet<quint32>& patients);
    void file(const QString& id, const Appointment& a, QSet<quint32>& patients);
    void fileUnder(KeyedPlaces& keyed, quint32 slot, qint64 order, const FiledAppointment& filed);
    template <class RecordAt>
    PatientSums sumUp(quint32 slot, RecordAt recordAt) const;
    // Whether every change of the store is filed: reads can trust the
    // lists as they are.
    bool current() const { return _due.isEmpty() && _appointments.generation() == _filedAt; }
    QList<Appointment> resolve(std::span<const FiledAppointment> filed, AppointmentBucket bucket) const;
    QList<QString> idsIn(std::span<const FiledAppointment> filed, AppointmentBucket bucket) const;
    // A store's record with where it stands in the store now.
    struct Placed {
        qint64 order;
        const Appointment* record;
    };
    // For reads made while changes are on their way: the filed records the
    // store still holds that are in the bucket, in its current order.
    std::vector<Placed> placedNow(std::span<const FiledAppointment> filed, AppointmentBucket bucket) const;

    const ObservableDict<Appointment>& _appointments;
    PlacedIds _ids;
    PlaceFinder _places{_ids};
    // Read on several threads at once by a long list's labels; changed
    // only on the user-interface thread between such reads.
    KeyedPlaces _patients{true};
    KeyedPlaces _doctors;
    // By patient slot.
    std::vector<PatientSums> _sums;
    // By place: the patient slot it is filed under (kNoPlace once
    // unfiled) and its doctor slots, doctorSlots[doctorsFrom[p] ..
    // doctorsFrom[p + 1]).
    std::vector<quint32> _patientOf;
    std::vector<quint32> _doctorsFrom;
    std::vector<quint32> _doctorSlots;
    // Named by notices heard while others were on their way.
    NamedChanges _due;
    // The store's generation when the last change was filed.
    quint64 _filedAt = 0;
    QDateTime _now;
    quint64 _generation = 0;
    int _rebuilds = 0;
};

}  // namespace kalvo
