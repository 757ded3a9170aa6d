#include "features/calendar/calendar_day_index.h"

namespace kalvo {

CalendarDayIndex::CalendarDayIndex(const QList<const Appointment*>& items) {
    // Appointments come mostly in runs of one day, as a list in date order
    // has them: each run is filed under one look-up of its day.
    QList<const Appointment*>* run = nullptr;
    QDate runDay;
    for (const Appointment* a : items) {
        const QDate day = a->date.date();
        // Only a new day inserts into the index, so `run` stays valid
        // between two days.
        if (!run || day != runDay) {
            run = &_byDay[day];
            runDay = day;
        }
        run->push_back(a);
    }
}

namespace {

QList<const Appointment*> pointersInto(const QList<Appointment>& items) {
    QList<const Appointment*> out;
    out.reserve(items.size());
    for (const Appointment& a : items) out.push_back(&a);
    return out;
}

}  // namespace

CalendarDayIndex::CalendarDayIndex(const QList<Appointment>& items) : CalendarDayIndex(pointersInto(items)) {}

const QList<const Appointment*>& CalendarDayIndex::on(QDate day) const {
    static const QList<const Appointment*> none;
    auto it = _byDay.constFind(day);
    return it == _byDay.constEnd() ? none : it.value();
}

}  // namespace kalvo
