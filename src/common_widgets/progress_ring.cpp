/*
 * Draws a round-capped arc that a timer turns while the widget is shown; the setters only store a
 * value and ask for a repaint.
 */
#include "common_widgets/progress_ring.h"

#include <QPainter>

#include "common_widgets/theme.h"

namespace kalvo {

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("progressRing"));
    // Six degrees every 16 ms make a full turn in 60 ticks, about one second.
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 6) % 360;
        update();
    });
}

void ProgressRing::setStrokeWidth(qreal width) {
    _stroke = width;
    update();
}

void ProgressRing::setColor(const QColor& color) {
    _color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the pen lies outside the path, so the box gives up one stroke: 32 less 3 leaves 29,
    // inset by 1.5.
    const qreal side = qMin(width(), height()) - _stroke;
    QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(_color.isValid() ? _color : Theme::colors().accent, _stroke, Qt::SolidLine, Qt::RoundCap));
    // A quarter-to-three-quarter arc that turns.
    p.drawArc(box, -_angle * 16, 100 * 16);
}

void ProgressRing::showEvent(QShowEvent*) { _timer.start(); }

void ProgressRing::hideEvent(QHideEvent*) { _timer.stop(); }

}  // namespace kalvo
