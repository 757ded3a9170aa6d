// The appointments of each patient and of each doctor, split into the
// buckets "upcoming", "done", "past" and "all". Built whole from the
// store's records once, then kept: a change notice that names its records
// refiles just those, so one stored appointment costs what it touches, not
// the clinic; a notice that names none (a reload, a restore, the map
// emptied) or that names most of the store rebuilds it whole. Each key
// keeps the ids filed under it; reads put them in the store's current
// order and resolve them against the store, so a record removed before the
// next notice is simply left out. "Upcoming" and "past" are told apart
// against the moment of the last filing, as a rebuild at that moment would.
// Each patient's totals of done appointments and first appointment are
// kept with the patient and worked out again whenever one of the
// patient's appointments is filed or unfiled.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/observable_dict.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointment;

class AppointmentBucketIndex : public AppointmentIndex {
public:
    explicit AppointmentBucketIndex(const ObservableDict<Appointment>& appointments) : _appointments(appointments) {}

    // Files every appointment of the store with `now` as the present moment.
    void rebuild(const QDateTime& now);
    // Takes a change notice of the store: refiles the records it names, or
    // rebuilds when it names none or most of the store.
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
    qsizetype patientCount() const;
    qsizetype doctorCount() const;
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

private:
    // What a record was filed under when it was last filed.
    struct Filing {
        QString patient;
        QStringList doctors;
    };
    // A patient's ids and what is worked out from their appointments: the
    // totals of the done ones and the first by date, with and without the
    // archived ones.
    struct PatientEntry {
        QList<QString> ids;
        DoneTotals withArchived;
        DoneTotals withoutArchived;
        QString firstWithArchived;
        QString firstWithoutArchived;
    };
    // A stored record with where it stands in the store.
    struct Placed {
        qint64 order;
        const Appointment* record;
    };

    void file(const QString& id, const Appointment& a);
    void unfile(const QString& id);
    void sumUp(PatientEntry& entry) const;
    // The stored records of the ids, in the store's order.
    std::vector<Placed> placed(const QList<QString>& ids) const;
    std::vector<Placed> inBucket(const QList<QString>* ids, AppointmentBucket bucket) const;
    QList<Appointment> resolve(const QList<QString>* ids, AppointmentBucket bucket) const;
    QList<QString> idsIn(const QList<QString>* ids, AppointmentBucket bucket) const;
    const QList<QString>* idsOfKey(const QString& patientId) const;
    const QList<QString>* idsOfDoctorKey(const QString& doctorId) const;

    const ObservableDict<Appointment>& _appointments;
    QHash<QString, Filing> _filed;
    // Read on several threads at once by a long list's labels; changed
    // only on the user-interface thread between such reads.
    QHash<QString, PatientEntry> _patients;
    QHash<QString, QList<QString>> _doctors;
    QDateTime _now;
    quint64 _generation = 0;
    int _rebuilds = 0;
};

}  // namespace kalvo
