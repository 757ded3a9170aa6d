// The appointments of each patient and of each doctor, split into the
// buckets "upcoming", "done", "past" and "all". Rebuilt whole from the
// store's records after every change, in one pass. The buckets hold record
// ids in the store's order; reads resolve them against the store, so a
// record removed before the next rebuild is simply left out. Each patient's
// totals of done appointments are summed in the same rebuild.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <unordered_map>

#include "core/observable_dict.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointment;

struct AppointmentBuckets {
    QList<QString> upcoming;
    QList<QString> done;
    QList<QString> past;
    QList<QString> all;

    const QList<QString>& operator[](AppointmentBucket bucket) const;
};

class AppointmentBucketIndex : public AppointmentIndex {
public:
    explicit AppointmentBucketIndex(const ObservableDict<Appointment>& appointments) : _appointments(appointments) {}

    // Files every appointment of the store with `now` as the present moment.
    void rebuild(const QDateTime& now);

    // None when the patient (or doctor) has no appointment at all. The key
    // of appointments without a patient is "".
    const AppointmentBuckets* forPatient(const QString& patientId) const;
    const AppointmentBuckets* forDoctor(const QString& doctorId) const;
    using Buckets = std::unordered_map<QString, AppointmentBuckets>;
    const Buckets& byPatient() const { return _byPatient; }
    const Buckets& byDoctor() const { return _byDoctor; }

    QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const override;
    QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const override;
    quint64 generation() const override { return _generation; }
    DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const override;

private:
    // A patient's totals of done appointments, with and without the
    // archived ones.
    struct PatientTotals {
        DoneTotals withArchived;
        DoneTotals withoutArchived;
    };

    QList<Appointment> resolve(const AppointmentBuckets* buckets, AppointmentBucket bucket) const;

    const ObservableDict<Appointment>& _appointments;
    Buckets _byPatient;
    Buckets _byDoctor;
    // Apart from the buckets and with ids of their own, made one after the
    // other: a list of 20,000 patients looks up every one of them, and keys
    // that share the appointments' texts, spread over the heap, made each
    // look-up wait on memory several times over.
    QHash<QString, PatientTotals> _totalsByPatient;
    quint64 _generation = 0;
};

}  // namespace kalvo
