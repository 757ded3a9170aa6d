// How the week-agenda calendar draws the grid's days: each day of the page
// as a circle with its number (faint grey, a light tint of the weekday's
// colour for today, the full colour for the selected day) and, for a day
// with appointments, the count badge over the bottom of the cell, coloured
// by the worst status of the day. A row too low for the badge under the
// circle (a month in a short window) has it beside the circle instead,
// small enough to stay inside the row. Also the weekday colour rule.
#pragma once

#include <QColor>
#include <QDate>

#include "common_widgets/calendar_grid/calendar_grid.h"
#include "features/calendar/appointment_status.h"

namespace kalvo {

class CalendarDays;

// Entry (weekday - 1) of the accent colours without yellow: Monday green
// ... Sunday orange.
QColor weekdayColor(QDate day);

// The badge of a day: its appointments whatever the filter.
DayBadge dayBadgeOf(const CalendarDays& days, QDate day, qint64 nowMs);

class AgendaGridDelegate : public CalendarGridDelegate {
public:
    static constexpr int kBadgeSize = 24;

    // `index` must outlive the delegate's drawings; `nowMs` is set by the
    // calendar at each rebuild.
    void setIndex(const CalendarDays* index) { _index = index; }
    void setNow(qint64 nowMs) { _nowMs = nowMs; }

    void paintDay(QPainter& painter, const QRectF& cell, QDate day, CalendarCellKind kind) const override;
    void paintMarker(QPainter& painter, const QRectF& cell, QDate day) const override;
    QString weekdayLabel(QDate day) const override;

    // Rows lower than this draw the badge beside the day's circle.
    static constexpr int kBadgeBelowRowHeight = 40;

    // The day's circle in a cell.
    static QRectF circleRect(const QRectF& cell);
    // Where the badge of a cell is drawn: centred on its bottom edge, or in
    // a low row beside the circle, within the row.
    static QRectF badgeRect(const QRectF& cell);

private:
    const CalendarDays* _index = nullptr;
    qint64 _nowMs = 0;
};

}  // namespace kalvo
