#include "features/calendar/calendar_day_index.h"

#include <vector>

namespace kalvo {

CalendarDayIndex::CalendarDayIndex(const QList<const Appointment*>& items) {
    // Counted first, so that each day's list is made at its size at once.
    std::vector<QDate> days;
    days.reserve(size_t(items.size()));
    QHash<QDate, qsizetype> counts;
    for (const Appointment* a : items) {
        days.push_back(a->date.date());
        ++counts[days.back()];
    }
    _byDay.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) _byDay[it.key()].reserve(it.value());
    for (qsizetype i = 0; i < items.size(); ++i) _byDay[days[size_t(i)]].push_back(items[i]);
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
