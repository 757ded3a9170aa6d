// The appointments of each patient and of each doctor, split into the
// buckets "upcoming", "done", "past" and "all". Rebuilt whole from the
// store's records after every change, in one pass. The buckets hold places
// in the list of record ids the rebuild saw, in the store's order, packed
// into a few arrays; reads resolve the ids against the store, so a record
// removed before the next rebuild is simply left out. Each patient's totals
// of done appointments are summed in the same rebuild, and the first of the
// patient's appointments found.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <span>
#include <vector>

#include "core/observable_dict.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointment;

// The records filed under each key (a patient id or a doctor id): places
// in the store's order, all of a key's next to each other, and within them
// the buckets next to each other. Four bytes a place instead of a copy of
// the record's id in each of two lists.
class FiledPlaces {
public:
    // What a record is filed as besides "all"; `none` is "all" only.
    enum class Filed : quint8 { done, upcoming, past, none };

    // `copyKeys`: the keys get characters of their own, next to each other,
    // rather than sharing the records' texts spread over the heap.
    explicit FiledPlaces(bool copyKeys = false) : _copyKeys(copyKeys) {}

    // Notes one record under the key; places come in the store's order.
    void add(const QString& key, quint32 place, Filed filed);
    // Puts what was added in its arrays; nothing is added after.
    void finish();

    qsizetype keyCount() const { return _slots.size(); }
    // The key's slot, -1 when nothing is filed under it.
    qsizetype slotOf(const QString& key) const { return _slots.value(key, -1); }
    std::span<const quint32> places(qsizetype slot, AppointmentBucket bucket) const;

private:
    struct Noted {
        quint32 slot;
        quint32 place;
        Filed filed;
    };
    static constexpr size_t kBuckets = 3;

    bool _copyKeys;
    QHash<QString, qsizetype> _slots;
    std::vector<Noted> _noted;
    // Slot s holds all[allFrom[s] .. allFrom[s + 1]) and, for bucket b,
    // bucketed[bucketFrom[3s + b] .. bucketFrom[3s + b + 1]).
    std::vector<quint32> _allFrom;
    std::vector<quint32> _all;
    std::vector<quint32> _bucketFrom;
    std::vector<quint32> _bucketed;
};

class AppointmentBucketIndex : public AppointmentIndex {
public:
    explicit AppointmentBucketIndex(const ObservableDict<Appointment>& appointments) : _appointments(appointments) {}

    // Files every appointment of the store with `now` as the present moment.
    void rebuild(const QDateTime& now);

    // The ids in the bucket, in the store's order; none when the patient
    // (or doctor) has no appointment at all. The key of appointments
    // without a patient is "".
    QList<QString> idsOfPatient(const QString& patientId, AppointmentBucket bucket) const;
    QList<QString> idsOfDoctor(const QString& doctorId, AppointmentBucket bucket) const;
    bool hasPatient(const QString& patientId) const;
    bool hasDoctor(const QString& doctorId) const;
    // How many patients (the one key of no patient included) and doctors
    // have appointments.
    qsizetype patientCount() const;
    qsizetype doctorCount() const;

    QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const override;
    QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const override;
    quint64 generation() const override { return _generation; }
    DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const override;
    QString firstOfPatient(const QString& patientId, bool withArchived) const override;

private:
    // A patient's totals of done appointments, with and without the
    // archived ones.
    struct PatientTotals {
        DoneTotals withArchived;
        DoneTotals withoutArchived;
    };
    // A patient's first appointment by date, as a place; kNoPlace without one.
    static constexpr quint32 kNoPlace = ~quint32(0);
    struct FirstPlaces {
        quint32 withArchived = kNoPlace;
        quint32 withoutArchived = kNoPlace;
    };

    QList<Appointment> resolve(const FiledPlaces& filed, const QString& key, AppointmentBucket bucket) const;
    QList<QString> idsOf(const FiledPlaces& filed, const QString& key, AppointmentBucket bucket) const;

    const ObservableDict<Appointment>& _appointments;
    // What the places name: the ids of the store's records, in its order
    // when the index was built (the store's list, shared until it changes).
    QList<QString> _ids;
    FiledPlaces _byPatient{true};
    FiledPlaces _byDoctor;
    // By the patient's slot in `_byPatient`; read on several threads at
    // once by a long list's labels.
    std::vector<PatientTotals> _totals;
    std::vector<FirstPlaces> _first;
    quint64 _generation = 0;
};

}  // namespace kalvo
