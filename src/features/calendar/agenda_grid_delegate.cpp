/*
 * Paints the days of the calendar grid: a circle with the day's number, and a badge counting its
 * appointments. Both drawings take their geometry from circleRect() and badgeRect(), which switch
 * together between a normal and a low row through isLowRow(). The badge is counted anew from the
 * index at each drawing, against the time last given by setNow().
 */
#include "features/calendar/agenda_grid_delegate.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "common_widgets/theme.h"
#include "features/calendar/calendar_day_index.h"
#include "services/localization/date_patterns.h"
#include "utils/colors.h"

namespace kalvo {

QColor weekdayColor(QDate day) {
    const auto& colors = colorsWithoutYellow();
    // dayOfWeek() runs from 1 to 7, so Monday takes entry 0; the modulo wraps round if the palette
    // has fewer than seven colours. The day must be valid, as an invalid one has number 0.
    return colors.at((day.dayOfWeek() - 1) % colors.size()).normal;
}

DayBadge dayBadgeOf(const CalendarDays& days, QDate day, qint64 nowMs) {
    DayBadge badge;
    for (const Appointment* a : days.on(day)) badge.add(*a, nowMs);
    return badge;
}

void AgendaGridDelegate::paintDay(QPainter& p, const QRectF& cell, QDate day, CalendarCellKind kind) const {
    const ThemeColors& theme = Theme::colors();
    const QRectF circle = circleRect(cell);
    QColor fill;
    QColor text = theme.text;
    const QColor colour = weekdayColor(day);
    switch (kind) {
    case CalendarCellKind::normal:
        fill = theme.neutral;
        fill.setAlphaF(0.12f);
        break;
    case CalendarCellKind::today:
        fill = colour;
        fill.setAlphaF(0.25f);
        break;
    case CalendarCellKind::selected:
        fill = colour;
        text = Qt::white;
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    p.setPen(text);
    // Noon is a time that clock changes leave alone, while midnight can be skipped in some time
    // zones.
    p.drawText(circle, Qt::AlignCenter, formatDatePattern(QDateTime(day, QTime(12, 0)), QStringLiteral("d")));
}

namespace {
bool isLowRow(const QRectF& cell) { return cell.height() < AgendaGridDelegate::kBadgeBelowRowHeight; }
}  // namespace

// The shorter side decides: a 50 x 60 cell gives a circle of 50 - 10 = 40, a 100 x 30 cell one of
// 30 - 4 = 26.
QRectF AgendaGridDelegate::circleRect(const QRectF& cell) {
    // A low row keeps its number readable with a thinner margin.
    const qreal diameter = qMin(cell.width(), cell.height()) - (isLowRow(cell) ? 4 : 10);
    return {cell.center().x() - diameter / 2, cell.center().y() - diameter / 2, diameter, diameter};
}

QRectF AgendaGridDelegate::badgeRect(const QRectF& cell) {
    // Centred on the bottom edge, half of the badge, 12 pixels, hangs below the cell.
    if (!isLowRow(cell))
        return {cell.center().x() - kBadgeSize / 2.0, cell.bottom() - kBadgeSize / 2.0, qreal(kBadgeSize),
                qreal(kBadgeSize)};
    // In a 100 x 30 cell the badge keeps its 24 pixels and starts 2 right of the circle, at 65; in
    // a row 20 high it shrinks to 18.
    const qreal size = qMin(qreal(kBadgeSize), cell.height() - 2);
    const QRectF circle = circleRect(cell);
    // Right of the circle; a narrow cell keeps it inside its right edge.
    const qreal left = qMin(circle.right() + 2, cell.right() - size);
    return {left, cell.center().y() - size / 2, size, size};
}

void AgendaGridDelegate::paintMarker(QPainter& p, const QRectF& cell, QDate day) const {
    if (!_index) return;
    const DayBadge badge = dayBadgeOf(*_index, day, _nowMs);
    if (badge.total == 0) return;
    QRectF r = badgeRect(cell);
    QFont f = p.font();
    // Small means the row is lower than 26 pixels, where the height less 2 no longer holds the
    // full 24. Low rows from 26 up keep the normal round badge.
    const bool small = r.height() < kBadgeSize;
    f.setPixelSize(badge.total > 99 || small ? 9 : 11);
    f.setBold(true);
    const QString count = QString::number(badge.total);
    // A small badge grows into a pill where its digits need the room.
    if (small) r.setWidth(qMax(r.width(), QFontMetricsF(f).horizontalAdvance(count) + 6));
    // Built after the pill has its final width, so the two colours span the whole shape.
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, badge.primaryColor());
    gradient.setColorAt(1, badge.secondaryColor());
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, count);
}

QString AgendaGridDelegate::weekdayLabel(QDate day) const {
    return formatDatePattern(QDateTime(day, QTime(12, 0)), QStringLiteral("EE"));
}

}  // namespace kalvo
