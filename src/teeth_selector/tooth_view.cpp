/*
 * Draws one tooth at the chart's scale and fades it between looks. showLook sets the target and
 * the look to start from; while the animation runs, each step asks for a repaint, and paintEvent
 * gets the blend of that moment from shownLook. place stores the offset and scale with which
 * paintEvent maps the tooth's own coordinates to widget pixels.
 */
#include "teeth_selector/tooth_view.h"

#include <QPainter>
#include <cmath>

namespace kalvo {

ToothView::ToothView(const QString& id, const Tooth& tooth, QWidget* parent)
    : QWidget(parent), _id(id), _path(tooth.path), _documentRect(tooth.rect) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setSelectedKey(tooth.selected);
    _fade.setDuration(fadeMilliseconds);
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    _fade.setEasingCurve(QEasingCurve::Linear);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QString ToothView::keyFor(const QString& id, bool selected) {
    return QStringLiteral("tooth-iso-") + id + (selected ? QStringLiteral("-selected") : QStringLiteral("-not-selected"));
}

void ToothView::setSelectedKey(bool selected) {
    setObjectName(keyFor(_id, selected));
}

void ToothView::showLook(const ToothLook& look, bool fade) {
    // Asking again for the current target leaves a running fade undisturbed.
    if (look == _target) return;
    // This must be read before the target and the animation change, so that an interrupted fade
    // goes on from the colours now on screen instead of jumping.
    _from = fade ? shownLook() : look;
    _target = look;
    _fade.stop();
    if (fade) _fade.start();
    update();
}

ToothLook ToothView::shownLook() const {
    if (_fade.state() != QAbstractAnimation::Running) return _target;
    const double t = _fade.currentValue().toDouble();
    return {lerpColor(_from.fill, _target.fill, t), ToothBorder::lerp(_from.border, _target.border, t)};
}

void ToothView::place(const QPointF& origin, double scale) {
    const QRectF exact(origin + _documentRect.topLeft() * scale, _documentRect.size() * scale);
    // One spare pixel round the tooth keeps its anti-aliased edge.
    const QRect box = exact.toAlignedRect().adjusted(-1, -1, 1, 1);
    // Widget geometry is in whole pixels, so the offset restores the lost fraction: an exact left
    // of 10.4 gives a box from 9 and an offset of 1.4.
    _paintOffset = exact.topLeft() - QPointF(box.topLeft());
    _scale = scale;
    setGeometry(box);
    update();
}

void ToothView::paintEvent(QPaintEvent*) {
    const ToothLook look = shownLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(_paintOffset);
    painter.scale(_scale, _scale);
    painter.fillPath(_path, look.fill);
    const double visibleWidth = look.border.strokeWidth();
    if (visibleWidth > 0 && look.border.strokeColor().alpha() > 0) {
        // The border shows only where the tooth itself is drawn.
        painter.setClipPath(_path);
        // The stroke is centred on the outline and the clip removes its outer half, so a width of
        // 10 document units shows about 5, scaled with the tooth.
        look.border.paint(painter, QRectF(QPointF(0, 0), _documentRect.size()));
    }
}

}  // namespace kalvo
