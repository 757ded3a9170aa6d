// Which days a calendar grid shows: the page of a format (a month, two
// weeks or a week) around a focused day, starting on a chosen weekday, and
// the order in which the format button and vertical swipes step through the
// formats. Plain logic, no widgets.
#pragma once

#include <QDate>
#include <QList>

namespace kalvo {

enum class CalendarFormat { month, twoWeeks, week };

struct CalendarPage {
    QDate first;
    QDate last;
    int rows = 0;

    int days() const { return int(first.daysTo(last)) + 1; }
    bool contains(QDate day) const { return day >= first && day <= last; }
};

// The day on or before `day` that falls on `firstDay`.
QDate startOfWeek(QDate day, Qt::DayOfWeek firstDay);

// The page that holds `focused`: whole weeks from the week of the month's
// first day to that of its last (month), the two weeks or the week that
// start with the week of `focused`.
CalendarPage calendarPage(CalendarFormat format, QDate focused, Qt::DayOfWeek firstDay);

// The focused day one page further (`pages` > 0) or back: a month format
// moves by months (the day kept, or the month's last day when shorter),
// the others by their number of days.
QDate shiftedFocus(CalendarFormat format, QDate focused, int pages);

// The formats a grid offers, in their order.
class CalendarFormats {
public:
    explicit CalendarFormats(QList<CalendarFormat> order) : _order(std::move(order)) {}

    const QList<CalendarFormat>& order() const { return _order; }
    // The next format in the order, after the last back to the first.
    CalendarFormat next(CalendarFormat current) const;
    // One step along the order (`step` +1 or -1), stopping at either end.
    CalendarFormat stepped(CalendarFormat current, int step) const;

private:
    QList<CalendarFormat> _order;
};

}  // namespace kalvo
