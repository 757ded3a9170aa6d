// Doctor: a doctor of the clinic, with duty days, an e-mail address and the
// user accounts the doctor is reserved to. The name is the base title.
#pragma once

#include <QList>
#include <QStringList>

#include "core/model.h"
#include "features/wiring/record_context.h"

namespace kalvo {

class Appointment;

// The seven weekday names, Monday first; a day's number is its position + 1.
const QStringList& allDays();

class Doctor : public Model {
public:
    Doctor() = default;

    // Reads "dutyDays" then "duty_days", "email", "lockToUserIDs" then
    // "lock_to_user_ids"; lists as lists or as their JSON text.
    static Doctor fromJson(const Json& map);

    QStringList dutyDays = allDays();
    QString email;
    // Empty: the doctor is open to every user.
    QStringList lockToUserIDs;

    Json toJson() const override;
    Json toDatabaseJson() override;

    // {"upcomingAppointments": n, "pastAppointments": n}; follows the
    // appointments index and the archive switch.
    LabelMap labels() const override;
    // Reserved to other users: not for administrators, nor for the users
    // listed.
    bool locked() const override;

    // The doctor's appointments not done and after now / before now,
    // archived ones only while they are shown, earliest first.
    QList<Appointment> upcomingAppointments() const;
    QList<Appointment> pastDoneAppointments() const;

    bool operator==(const Doctor&) const = default;

private:
    explicit Doctor(Reading reading) : Model(reading) {}

    ContextCache<LabelMap> _labels;
};

// Whether a record kept by the doctors of `ids` is locked for the user
// signed in: never for administrators; otherwise when every one of those
// doctors that exists is (and there is at least one). Asked for every
// record a list shows: the role first, the doctors read where they stand.
bool lockedByDoctors(const QStringList& ids);

}  // namespace kalvo
