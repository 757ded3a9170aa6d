/*
 * Works out with plain date arithmetic which whole weeks a format shows, where the focus goes on a
 * page turn, and which format comes next.
 */
#include "common_widgets/calendar_grid/calendar_page.h"

namespace kalvo {

QDate startOfWeek(QDate day, Qt::DayOfWeek firstDay) {
    // Adding 7 keeps the remainder from going negative: for a Wednesday (3) and weeks from Sunday
    // (7), (3 - 7 + 7) % 7 steps back 3 days.
    const int back = (day.dayOfWeek() - int(firstDay) + 7) % 7;
    return day.addDays(-back);
}

CalendarPage calendarPage(CalendarFormat format, QDate focused, Qt::DayOfWeek firstDay) {
    CalendarPage page;
    switch (format) {
    case CalendarFormat::month: {
        const QDate monthStart(focused.year(), focused.month(), 1);
        const QDate monthEnd = monthStart.addDays(monthStart.daysInMonth() - 1);
        page.first = startOfWeek(monthStart, firstDay);
        // A 31-day month that starts on a Sunday, in weeks from Monday, has 6 days before it and 5
        // after: 42 days, 6 rows.
        page.last = startOfWeek(monthEnd, firstDay).addDays(6);
        break;
    }
    case CalendarFormat::twoWeeks:
        page.first = startOfWeek(focused, firstDay);
        page.last = page.first.addDays(13);
        break;
    case CalendarFormat::week:
        page.first = startOfWeek(focused, firstDay);
        page.last = page.first.addDays(6);
        break;
    }
    page.rows = page.days() / 7;
    return page;
}

QDate shiftedFocus(CalendarFormat format, QDate focused, int pages) {
    switch (format) {
    // The shortened day is not restored: 31 January goes to 28 February, then to 28 March.
    case CalendarFormat::month: return focused.addMonths(pages);
    case CalendarFormat::twoWeeks: return focused.addDays(14 * qint64(pages));
    case CalendarFormat::week: return focused.addDays(7 * qint64(pages));
    }
    return focused;
}

CalendarFormat CalendarFormats::next(CalendarFormat current) const {
    const qsizetype at = _order.indexOf(current);
    if (_order.isEmpty()) return current;
    // An unknown format has index -1, so this yields the first one; stepped() keeps it instead.
    return _order.at((at + 1) % _order.size());
}

CalendarFormat CalendarFormats::stepped(CalendarFormat current, int step) const {
    const qsizetype at = _order.indexOf(current);
    if (at < 0) return current;
    const qsizetype to = at + step;
    if (to < 0 || to >= _order.size()) return current;
    return _order.at(to);
}

}  // namespace kalvo
