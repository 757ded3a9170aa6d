// How the calendar sorts appointments by status: missed, pending (due and
// not done), completed and upcoming, with their colours and text keys; the
// status filter of the three chips; and the count badge of one day.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kalvo {

class Appointment;

enum class AppointmentStatus { missed, pending, completed, upcoming };

// The first that holds: missed (Appointment::isMissed, on the clock),
// pending (not done and before `now`), completed (done), upcoming.
AppointmentStatus appointmentStatus(const Appointment& appointment, qint64 nowMs);
QColor statusColor(AppointmentStatus status);
// "missed", "pending", "completed", "upcoming".
QString statusTextKey(AppointmentStatus status);
// The icon name of a status.
QString statusIconName(AppointmentStatus status);

// The three filter chips. Pending appointments pass with the "missed" chip only.
struct StatusFilter {
    bool showUpcoming = true;
    bool showCompleted = true;
    bool showMissed = true;

    bool passes(const Appointment& appointment, qint64 nowMs) const;
};

// A day's badge, over all its appointments whatever the filter.
struct DayBadge {
    int total = 0;
    int missed = 0;
    int pending = 0;
    int completed = 0;

    void add(const Appointment& appointment, qint64 nowMs);
    // Red with any missed, else orange with any pending, else green with
    // any completed, else blue.
    QColor primaryColor() const;
    // The same at 80 % opacity.
    QColor secondaryColor() const;
};

}  // namespace kalvo
