// What records read beyond themselves: other records by id (an
// appointment's patient and doctors), the appointments index (a patient's or
// a doctor's appointments), and the show-archived switch. Each sits behind a
// seam: start-up installs the program's stores, tests install fakes. Used
// while empty, a slot logs so: lookups find nothing, the index is empty and
// the switch is the process-wide showArchived(). The current user is read
// through currentUserInfo(). Everything here is used on the user-interface
// thread only.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "utils/seam.h"

namespace kalvo {

template <class T>
class ObservableState;
class Appointment;
class Doctor;
class Patient;

enum class AppointmentBucket { upcoming, done, past, all };

// Records of the stores by id, archived and locked ones included. The
// pointers stay valid until the store next changes.
class RecordLookup {
public:
    virtual ~RecordLookup() = default;
    virtual const Patient* findPatient(const QString& id) const = 0;
    virtual const Doctor* findDoctor(const QString& id) const = 0;
};

// What a patient's list labels read of their done appointments: the sums
// of prices and payments and the latest date.
struct DoneTotals {
    double prices = 0;
    double payments = 0;
    // None without a done appointment.
    std::optional<QDateTime> latest;
    // The same moment on the wall clock (wall_clock::msOf; 0 without one),
    // so a list of patients counts its days without reading any date again.
    qint64 latestWallClockMs = 0;
    bool operator==(const DoneTotals&) const = default;
};

// The totals of done appointments, archived ones left out unless
// `withArchived`. Summed earliest first (ties in the given order), the
// order a patient's appointment list has, so the sums match to the last bit
// what adding up that list gives.
DoneTotals doneTotalsOf(QList<const Appointment*> done, bool withArchived);

// The appointments of each patient and each doctor by bucket: "upcoming"
// (not done, after now), "done", "past" (not done, before now), "all". The
// generation changes whenever the index is rebuilt.
class AppointmentIndex {
public:
    virtual ~AppointmentIndex() = default;
    virtual QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const = 0;
    virtual QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const = 0;
    virtual quint64 generation() const = 0;
    // The three answers below are read from the lists by the definitions
    // here, which an index may call; each index still names them, so one
    // that forwards to another cannot fall back to copying lists unseen.
    // Summed from the patient's done list here; an index that keeps the
    // totals answers without reading the list.
    virtual DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const = 0;
    // The id of the patient's first appointment by date, ties in the order
    // given, archived ones left out unless `withArchived`: the first of
    // the patient's appointment list. Empty without one. Read here from
    // the patient's list; an index that keeps it answers without the list.
    virtual QString firstOfPatient(const QString& patientId, bool withArchived) const = 0;
    // How many of the doctor's appointments the bucket holds, archived ones
    // only when `withArchived`. Counted here from the doctor's list; an
    // index that keeps what a count reads answers without copying any.
    virtual qsizetype countOfDoctor(const QString& doctorId, AppointmentBucket bucket, bool withArchived) const = 0;
};

// Whether archived records are shown; the generation changes with the flag.
class ArchiveSwitch {
public:
    virtual ~ArchiveSwitch() = default;
    virtual bool showArchived() const = 0;
    virtual quint64 generation() const = 0;
};

// The switch over a show-archived flag. Its generation moves whenever the
// flag is seen to have changed since the last read: compared at each read
// rather than at the flag's delivery, so a cache filled right after a
// change cannot keep the old view.
class ArchiveFlagSwitch : public ArchiveSwitch {
public:
    explicit ArchiveFlagSwitch(ObservableState<bool>& flag);

    bool showArchived() const override;
    quint64 generation() const override;

private:
    ObservableState<bool>& _flag;
    mutable bool _lastSeen;
    mutable quint64 _generation = 0;
};

// The slots.
Seam<RecordLookup>& recordLookupSeam();
Seam<AppointmentIndex>& appointmentIndexSeam();
Seam<ArchiveSwitch>& archiveSwitchSeam();

// What records call: the installed implementations.
class RecordContext {
public:
    static const Patient* findPatient(const QString& id);
    static const Doctor* findDoctor(const QString& id);
    static QList<Appointment> appointmentsOfPatient(const QString& patientId, AppointmentBucket bucket);
    static QList<Appointment> appointmentsOfDoctor(const QString& doctorId, AppointmentBucket bucket);
    // Of those, the ones the archive switch shows.
    static qsizetype appointmentCountOfDoctor(const QString& doctorId, AppointmentBucket bucket);
    // Over the done appointments the archive switch shows.
    static DoneTotals doneTotalsOfPatient(const QString& patientId);
    // Over the appointments the archive switch shows.
    static QString firstAppointmentOfPatient(const QString& patientId);
    static bool showArchived();

    // Changes whenever anything a cached appointment list depends on may
    // have changed: another index or switch installed, an index rebuild,
    // the archive switch.
    struct Stamp {
        quint64 installation = 0;
        quint64 index = 0;
        quint64 archive = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp();
};

// A value computed from the context, kept with the stamp it was computed
// under. Copies share the value; records compare equal whatever it holds.
template <class T>
struct ContextCache {
    mutable std::shared_ptr<const T> value;
    mutable RecordContext::Stamp stamp;

    template <class Compute>
    const T& get(Compute compute) const {
        const RecordContext::Stamp now = RecordContext::stamp();
        if (!value || !(stamp == now)) {
            value = std::make_shared<const T>(compute());
            stamp = now;
        }
        return *value;
    }
    void clear() { value.reset(); }
    bool operator==(const ContextCache&) const { return true; }
};

}  // namespace kalvo
