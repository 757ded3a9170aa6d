/*
 * Draws a rounded one-pixel frame around a child widget and fades its colour with an endlessly
 * looping animation. The animation ticks in both states; the active flag decides whether a tick
 * repaints and whether borderColor() gives a colour or transparent. Hiding the widget stops the
 * ticking and showing it starts the loop again from white.
 */
#include "common_widgets/border_color_transition.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kalvo {

BorderColorTransition::BorderColorTransition(QWidget* child, std::chrono::milliseconds duration, bool active,
                                             QWidget* parent)
    : QWidget(parent), _active(active) {
    auto* layout = new QHBoxLayout(this);
    // The one-pixel margin keeps the child off the border, which would otherwise be painted
    // underneath it.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(child);
    // White to transparent over `duration`, then back, for as long as shown.
    _animation.setStartValue(QColor(Qt::white));
    _animation.setKeyValueAt(0.5, QColor(255, 255, 255, 0));
    _animation.setEndValue(QColor(Qt::white));
    // `duration` is one fade, so a loop lasts twice that: 500 ms gives a 1000 ms loop, transparent
    // at 500 ms.
    _animation.setDuration(static_cast<int>(duration.count()) * 2);
    _animation.setLoopCount(-1);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this] {
        if (_active) update();
    });
    _animation.start();
}

void BorderColorTransition::setActive(bool active) {
    _active = active;
    update();
}

QColor BorderColorTransition::borderColor() const {
    if (!_active) return Qt::transparent;
    const QColor color = _animation.currentValue().value<QColor>();
    return color.isValid() ? color : QColor(Qt::red);
}

void BorderColorTransition::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borderColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Insetting by half a pixel puts the one-pixel pen inside the widget; on the bare rectangle
    // half of it would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void BorderColorTransition::showEvent(QShowEvent*) {
    if (_animation.state() != QAbstractAnimation::Running) _animation.start();
}

void BorderColorTransition::hideEvent(QHideEvent*) { _animation.stop(); }

}  // namespace kalvo
