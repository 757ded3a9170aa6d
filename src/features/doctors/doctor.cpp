/*
 * Turns doctors into JSON and database rows and back, and answers whom a doctor is locked for and
 * which appointments belong to the doctor. Reading and both ways of writing go through the one
 * table kFields, so a change to a field there reaches all of them. The lock is worked out from the
 * signed-in user at each call, and the appointments are asked of RecordContext by the doctor's id.
 */
#include "features/doctors/doctor.h"

#include "core/current_user.h"
#include "core/printed_form.h"
#include "core/record_fields.h"
#include "features/appointments/appointment.h"
#include "features/appointments/appointment_list.h"

namespace kalvo {

const QStringList& allDays() {
    // Built on the first call, so it is ready even for a Doctor made during static initialisation,
    // whose dutyDays start as a copy of this list.
    static const QStringList days{"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    return days;
}

namespace {

// A list whose default is another list, compared as printed ([""] prints
// like []).
template <const QStringList& (*byDefault)()>
struct PrintedList : fields::codec::TextList {
    // The default is fetched by a call at the time of comparing, so no list has to exist before
    // the field table is built.
    static bool isDefault(const QStringList& f) { return printedList(f) == printedList(byDefault()); }
};

// A function rather than a plain list, because PrintedList takes its default as a function.
const QStringList& noIds() {
    static const QStringList none;
    return none;
}

using fields::column;
using fields::field;
using fields::wire;
using W = fields::Wire;

// The doctors table. The LAN carries every field; its "active" is always
// null.
const fields::RecordFields<Doctor> kFields(
    QStringLiteral("doctors"),
    {
        fields::idColumn<Doctor>("TEXT PRIMARY KEY", wire(W::id, 0)),
        fields::titleColumn<Doctor>("TEXT NOT NULL", wire(W::title, 1)),
        field<&Doctor::email, fields::codec::Text>({"email"}, "TEXT NOT NULL", wire(W::text, 2), 1),
        field<&Doctor::dutyDays, PrintedList<&allDays>>({"dutyDays", "duty_days"},
                                                        column("duty_days", "TEXT", wire("dutyDays", W::textList, 3)),
                                                        0),
        field<&Doctor::lockToUserIDs, PrintedList<&noIds>>(
            {"lockToUserIDs", "lock_to_user_ids"},
            column("lock_to_user_ids", "TEXT", wire("lockToUserIDs", W::idList, 4)), 2),
        fields::columnOnly<Doctor>(column("locked", "INTEGER DEFAULT 0")),
        fields::archivedColumn<Doctor>("INTEGER DEFAULT 0"),
        fields::createdAtColumn<Doctor>("INTEGER NOT NULL", wire("createdAt", W::createdAt, 7)),
        fields::updatedAtColumn<Doctor>("INTEGER NOT NULL", wire("updatedAt", W::updatedAt, 6)),
        fields::columnOnly<Doctor>(fields::wireOnly(wire("active", W::null, 5))),
    });

}  // namespace

Doctor Doctor::fromJson(const Json& map) {
    // The lambda holds `map` by reference, so it may only run while this call lasts.
    return kFields.read(Doctor{Reading{}}, map, {}, [&map](Doctor& d) { d.readBase(map); });
}

Model::Json Doctor::toJson() const { return kFields.withFields(*this, Model::toJson()); }

Model::Json Doctor::toDatabaseJson() {
    // Must come before row(), so that whatever it changes in the record is in the row too.
    stamp();
    return kFields.row(*this);
}

LabelMap Doctor::labels() const {
    return _labels.get([this] {
        // Counted where they are filed, neither copied nor put in order: a
        // doctor of a large clinic has thousands.
        const qsizetype upcoming = RecordContext::appointmentCountOfDoctor(id, AppointmentBucket::upcoming);
        const qsizetype past = RecordContext::appointmentCountOfDoctor(id, AppointmentBucket::past);
        return LabelMap{{QStringLiteral("upcomingAppointments"), QString::number(upcoming)},
                        {QStringLiteral("pastAppointments"), QString::number(past)}};
    });
}

// One open doctor is enough to open the record, and ids without a doctor are skipped. With a
// locked, b open and x unknown: {a, b} gives false, {a, x} gives true, and {x} or an empty list
// gives false.
bool lockedByDoctors(const QStringList& ids) {
    if (currentUserInfo().isAdmin()) return false;
    bool anyDoctor = false;
    for (const QString& doctorId : ids) {
        const Doctor* d = RecordContext::findDoctor(doctorId);
        if (!d) continue;
        if (!d->locked()) return false;
        anyDoctor = true;
    }
    return anyDoctor;
}

// For a doctor reserved to u1 and u2, user u3 finds the record locked and u1 does not. The empty
// list has to be tested first: it contains nobody, so the last line would lock an open doctor for
// everyone but administrators.
bool Doctor::locked() const {
    if (lockToUserIDs.isEmpty()) return false;
    const CurrentUserInfo& user = currentUserInfo();
    if (user.isAdmin()) return false;
    return !lockToUserIDs.contains(user.currentUserId());
}

QList<Appointment> Doctor::upcomingAppointments() const {
    // Reads the same bucket that labels() counts, but here the records themselves are fetched and
    // put through shownByDate().
    return shownByDate(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::upcoming));
}

QList<Appointment> Doctor::pastDoneAppointments() const {
    return shownByDate(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::past));
}

}  // namespace kalvo
