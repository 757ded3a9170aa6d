// The calendar's appointments filed by local day, made once per new list of
// appointments, so that a day's appointments (the grid's counts, the
// selected day) are found without going through the whole list.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>

#include "features/appointments/appointment.h"

namespace kalvo {

class CalendarDayIndex {
public:
    CalendarDayIndex() = default;
    // Files `items` by the local date of each appointment, keeping their order.
    explicit CalendarDayIndex(const QList<Appointment>& items);

    // The appointments of `day`, in the list's order; they point into the
    // list the index was made from.
    const QList<const Appointment*>& on(QDate day) const;

private:
    QHash<QDate, QList<const Appointment*>> _byDay;
};

}  // namespace kalvo
