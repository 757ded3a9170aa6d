#include "features/calendar/calendar_day_index.h"

namespace kalvo {

CalendarDayIndex::CalendarDayIndex(const QList<Appointment>& items) {
    for (const Appointment& a : items) _byDay[a.date.date()].push_back(&a);
}

const QList<const Appointment*>& CalendarDayIndex::on(QDate day) const {
    static const QList<const Appointment*> none;
    auto it = _byDay.constFind(day);
    return it == _byDay.constEnd() ? none : it.value();
}

}  // namespace kalvo
