/*
 * Sorts an appointment by its done flag, its missed state and its date against the caller's clock,
 * then maps the result to colour, text key and icon. The filter and the day badge test the
 * appointment themselves rather than through the status function, so a change to the rules has to
 * be made in all three.
 */
#include "features/calendar/appointment_status.h"

#include "features/appointments/appointment.h"
#include "utils/colors.h"

namespace kalvo {

AppointmentStatus appointmentStatus(const Appointment& a, qint64 nowMs) {
    if (a.isMissed()) return AppointmentStatus::missed;
    if (!a.isDone && a.date.toMSecsSinceEpoch() < nowMs) return AppointmentStatus::pending;
    if (a.isDone) return AppointmentStatus::completed;
    return AppointmentStatus::upcoming;
}

QColor statusColor(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::missed: return accentRed().normal;
    case AppointmentStatus::pending: return accentOrange().normal;
    case AppointmentStatus::completed: return accentGreen().normal;
    case AppointmentStatus::upcoming: return accentBlue().normal;
    }
    // Reached only by a value outside the enum.
    return accentBlue().normal;
}

QString statusTextKey(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::missed: return QStringLiteral("missed");
    case AppointmentStatus::pending: return QStringLiteral("pending");
    case AppointmentStatus::completed: return QStringLiteral("completed");
    case AppointmentStatus::upcoming: return QStringLiteral("upcoming");
    }
    return {};
}

QString statusIconName(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::missed: return QStringLiteral("error");
    case AppointmentStatus::pending: return QStringLiteral("warning");
    case AppointmentStatus::completed: return QStringLiteral("success");
    case AppointmentStatus::upcoming: return QStringLiteral("clock");
    }
    return {};
}

bool StatusFilter::passes(const Appointment& a, qint64 nowMs) const {
    const qint64 at = a.date.toMSecsSinceEpoch();
    if (a.isDone && showCompleted) return true;
    // An appointment at 1000 with the clock at 2000, not done, passes here when showMissed is on
    // and never through showUpcoming.
    if ((a.isMissed() || (!a.isDone && at < nowMs)) && showMissed) return true;
    return !a.isDone && at > nowMs && showUpcoming;
}

// Each appointment raises the total and at most one other count. Done is tested first here, unlike
// in appointmentStatus. Upcoming ones have no count: a total of 5 with 1 pending and 3 completed
// leaves 1 upcoming, and the badge is orange.
void DayBadge::add(const Appointment& a, qint64 nowMs) {
    ++total;
    if (a.isDone)
        ++completed;
    else if (a.isMissed())
        ++missed;
    else if (a.date.toMSecsSinceEpoch() < nowMs)
        ++pending;
}

QColor DayBadge::primaryColor() const {
    if (missed > 0) return accentRed().normal;
    if (pending > 0) return accentOrange().normal;
    if (completed > 0) return accentGreen().normal;
    return accentBlue().normal;
}

QColor DayBadge::secondaryColor() const {
    QColor c = primaryColor();
    c.setAlphaF(0.8f);
    return c;
}

}  // namespace kalvo
