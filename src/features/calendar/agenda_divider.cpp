/*
 * Turns mouse drags on a thin strip into callbacks. A left press stores the pointer's height,
 * moves report the difference from the last stored height, and the left release ends the drag. The
 * strip does not move itself; its owner acts on the reported steps.
 */
#include "features/calendar/agenda_divider.h"

#include <QMouseEvent>
#include <QPainter>

#include "utils/colors.h"

namespace kalvo {

AgendaDivider::AgendaDivider(std::function<void(qreal)> onDrag, std::function<void()> onDragEnd, QWidget* parent)
    : QWidget(parent), _onDrag(std::move(onDrag)), _onDragEnd(std::move(onDragEnd)) {
    setObjectName(QStringLiteral("agendaDivider"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeVerCursor);
}

// The mouse handlers do not call this, so the tint changes when the owner sets it.
void AgendaDivider::setDragging(bool dragging) {
    _dragging = dragging;
    update();
}

void AgendaDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressed = true;
    _lastY = event->globalPosition().y();
}

void AgendaDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) return;
    // Global coordinates keep the steps right even if the strip moves under the pointer. Heights
    // 500, 503, 501 report +3, then -2.
    const qreal y = event->globalPosition().y();
    const qreal dy = y - _lastY;
    _lastY = y;
    if (_onDrag) _onDrag(dy);
}

void AgendaDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (!_pressed || event->button() != Qt::LeftButton) return;
    _pressed = false;
    if (_onDragEnd) _onDragEnd();
}

void AgendaDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = _dragging ? accentBlue().normal : QColor(0xFF323130);
    tint.setAlphaF(_dragging ? 0.25f : 0.08f);
    p.fillRect(rect(), tint);
    QColor grip = _dragging ? accentBlue().normal : QColor(0xFF323130);
    grip.setAlphaF(0.6f);
    p.setPen(Qt::NoPen);
    p.setBrush(grip);
    const qreal w = 36;
    const qreal x = (width() - w) / 2;
    // In the 16-pixel strip the bars cover 5 to 7 and 9 to 11, evenly around the middle at 8.
    p.drawRoundedRect(QRectF(x, height() / 2.0 - 3, w, 2), 1, 1);
    p.drawRoundedRect(QRectF(x, height() / 2.0 + 1, w, 2), 1, 1);
}

}  // namespace kalvo
