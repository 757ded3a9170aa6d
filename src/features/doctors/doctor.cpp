#include "features/doctors/doctor.h"

#include "core/current_user.h"
#include "core/printed_form.h"
#include "features/appointments/appointment.h"
#include "features/appointments/appointment_list.h"

namespace kalvo {

const QStringList& allDays() {
    static const QStringList days{"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    return days;
}

Doctor Doctor::fromJson(const Json& map) {
    Doctor d{Reading{}};
    d.readBase(map);
    if (const Json* v = firstValue(map, {"dutyDays", "duty_days"})) d.dutyDays = readTextList(*v, "dutyDays").value_or(d.dutyDays);
    if (const Json* v = firstValue(map, {"email"})) d.email = readText(*v, "email");
    if (const Json* v = firstValue(map, {"lockToUserIDs", "lock_to_user_ids"}))
        d.lockToUserIDs = readTextList(*v, "lockToUserIDs").value_or(d.lockToUserIDs);
    return d;
}

Model::Json Doctor::toJson() const {
    Json out = Model::toJson();
    if (printedList(dutyDays) != printedList(allDays())) out["dutyDays"] = jlist(dutyDays);
    if (!email.isEmpty()) out["email"] = email.toStdString();
    if (printedList(lockToUserIDs) != printedList({})) out["lockToUserIDs"] = jlist(lockToUserIDs);
    return out;
}

Model::Json Doctor::toDatabaseJson() {
    Json row = baseRow();
    // The column is NOT NULL; an unnamed doctor keeps "".
    if (!row.contains("title")) row["title"] = "";
    row["email"] = email.toStdString();
    row["duty_days"] = jlistText(dutyDays);
    row["lock_to_user_ids"] = jlistText(lockToUserIDs);
    row.erase("dutyDays");
    row.erase("lockToUserIDs");
    return row;
}

LabelMap Doctor::labels() const {
    return _labels.get([this] {
        // Counted, not put in order: a doctor of a large clinic has thousands.
        const qsizetype upcoming = shownCount(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::upcoming));
        const qsizetype past = shownCount(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::past));
        return LabelMap{{QStringLiteral("upcomingAppointments"), QString::number(upcoming)},
                        {QStringLiteral("pastAppointments"), QString::number(past)}};
    });
}

bool Doctor::locked() const {
    if (lockToUserIDs.isEmpty()) return false;
    const CurrentUserInfo& user = currentUserInfo();
    if (user.isAdmin()) return false;
    return !lockToUserIDs.contains(user.currentUserId());
}

QList<Appointment> Doctor::upcomingAppointments() const {
    return shownByDate(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::upcoming));
}

QList<Appointment> Doctor::pastDoneAppointments() const {
    return shownByDate(RecordContext::appointmentsOfDoctor(id, AppointmentBucket::past));
}

}  // namespace kalvo
