// Test stand-ins for what records read: patients and doctors by id, an
// appointments index worked out from a plain list (against the clock seam),
// an archive switch, and a current user with a role. Each installs itself
// while it lives.
#pragma once

#include <QHash>
#include <QList>
#include <memory>

#include "core/current_user.h"
#include "features/appointments/appointment.h"
#include "features/doctors/doctor.h"
#include "features/patients/patient.h"
#include "features/wiring/record_context.h"
#include "support/fake_current_user.h"
#include "support/installed_record_context.h"
#include "support/installed_seam.h"
#include "utils/clock.h"

namespace kalvo::test {

// Logs `role` in as `id` while it lives.
class LoggedIn {
public:
    LoggedIn(const QString& id, const QString& role) : _user(currentUserSeam(), fakeUser(id, role)) {}

private:
    static std::shared_ptr<CurrentUserInfo> fakeUser(const QString& id, const QString& role) {
        auto user = FakeCurrentUser::ofDoctor(role, QString());
        user->id = id;
        return user;
    }

    InstalledSeam<CurrentUserInfo> _user;
};

class FakeArchiveSwitch : public ArchiveSwitch {
public:
    bool showArchived() const override { return shown; }
    quint64 generation() const override { return changes; }
    bool shown = false;
    quint64 changes = 0;
};

class FakeRecordContext : public RecordLookup, public AppointmentIndex {
public:
    FakeRecordContext() = default;
    FakeRecordContext(const FakeRecordContext&) = delete;
    FakeRecordContext& operator=(const FakeRecordContext&) = delete;

    void add(const Patient& p) { patients.insert(p.id, p); }
    void add(const Doctor& d) { doctors.insert(d.id, d); }
    // Adding an appointment counts as a rebuild of the index.
    void add(const Appointment& a) {
        appointments.push_back(a);
        ++_generation;
    }
    void setShowArchived(bool shown) {
        _switch.shown = shown;
        ++_switch.changes;
    }

    const Patient* findPatient(const QString& id) const override {
        auto it = patients.constFind(id);
        return it == patients.constEnd() ? nullptr : &it.value();
    }
    const Doctor* findDoctor(const QString& id) const override {
        auto it = doctors.constFind(id);
        return it == doctors.constEnd() ? nullptr : &it.value();
    }

    QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const override {
        return select(bucket, [&](const Appointment& a) { return a.patientID.value_or(QString()) == patientId; });
    }
    QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const override {
        return select(bucket, [&](const Appointment& a) { return a.operatorsIDs.contains(doctorId); });
    }
    quint64 generation() const override { return _generation; }
    // Read from the lists, as the interface does it.
    DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const override {
        return AppointmentIndex::doneTotalsOfPatient(patientId, withArchived);
    }
    QString firstOfPatient(const QString& patientId, bool withArchived) const override {
        return AppointmentIndex::firstOfPatient(patientId, withArchived);
    }
    qsizetype countOfDoctor(const QString& doctorId, AppointmentBucket bucket, bool withArchived) const override {
        return AppointmentIndex::countOfDoctor(doctorId, bucket, withArchived);
    }

    QHash<QString, Patient> patients;
    QHash<QString, Doctor> doctors;
    QList<Appointment> appointments;
    // How often an index list was asked for: shows what is cached.
    mutable int indexReads = 0;

private:
    template <class Belongs>
    QList<Appointment> select(AppointmentBucket bucket, Belongs belongs) const {
        ++indexReads;
        const qint64 now = clock::nowMs();
        QList<Appointment> out;
        for (const Appointment& a : appointments) {
            if (!belongs(a)) continue;
            const qint64 at = a.date.toMSecsSinceEpoch();
            const bool in = bucket == AppointmentBucket::all || (bucket == AppointmentBucket::done && a.isDone) ||
                            (bucket == AppointmentBucket::upcoming && !a.isDone && at > now) ||
                            (bucket == AppointmentBucket::past && !a.isDone && at < now);
            if (in) out.push_back(a);
        }
        return out;
    }

    quint64 _generation = 0;
    FakeArchiveSwitch _switch;
    // Last, so the slots are given back before anything they point at goes.
    InstalledRecordContext _installed{*this, *this, _switch};
};

}  // namespace kalvo::test
