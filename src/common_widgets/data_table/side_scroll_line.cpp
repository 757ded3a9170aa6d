/*
 * Keeps a line of cells at least as wide as this widget and shifts it by an offset. New lines,
 * offsets, sizes and directions all end in place(), the one spot that limits the offset and sets
 * the geometry.
 */
#include "common_widgets/data_table/side_scroll_line.h"

#include <QEvent>
#include <QWheelEvent>
#include <algorithm>

namespace kalvo {

SideScrollLine::SideScrollLine(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SideScrollLine::setLine(QWidget* line) {
    _line = line;
    line->setParent(this);
    line->setAutoFillBackground(false);
    _offset = 0;
    updateGeometry();
    place();
}

void SideScrollLine::setOffset(int offset) {
    _offset = offset;
    place();
}

void SideScrollLine::lineChanged() {
    updateGeometry();
    place();
}

QSize SideScrollLine::sizeHint() const { return _line ? _line->sizeHint() : QSize(); }

QSize SideScrollLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SideScrollLine::place() {
    if (!_line) return;
    // Never narrower than the widget, so `overflow` is not negative and the clamp's range is
    // valid.
    const int lineWidth = std::max(width(), _line->sizeHint().width());
    const int overflow = lineWidth - width();
    _offset = std::clamp(_offset, 0, overflow);
    // With a width of 300, a line of 500 and an offset of 50, x is -50, or -150 from right to
    // left.
    const int x = layoutDirection() == Qt::RightToLeft ? _offset - overflow : -_offset;
    _line->setGeometry(x, 0, lineWidth, height());
}

bool SideScrollLine::event(QEvent* event) {
    // The line's size hint changed (cells added or hidden).
    if (event->type() == QEvent::LayoutRequest) {
        lineChanged();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        place();
    }
    return QWidget::event(event);
}

void SideScrollLine::resizeEvent(QResizeEvent*) { place(); }

void SideScrollLine::wheelEvent(QWheelEvent* event) {
    const QPoint turn = event->angleDelta();
    if (!(event->modifiers() & Qt::ShiftModifier) && turn.x() == 0) {
        event->ignore();
        return;
    }
    const int delta = turn.x() != 0 ? turn.x() : turn.y();
    // A usual wheel notch of 120 moves the line by 60; place() stops it at the ends.
    setOffset(_offset - delta / 2);
    event->accept();
}

}  // namespace kalvo
