/*
 * Strokes a tooth's path at a rectangle's corner and blends two such strokes for a fade. Blending
 * mixes the widths directly and leaves the colours to lerpColor.
 */
#include "teeth_selector/tooth_border.h"

#include <QPainter>
#include <QPen>

namespace kalvo {

ToothBorder::ToothBorder(QPainterPath path, double strokeWidth, QColor strokeColor)
    : _path(std::move(path)), _strokeWidth(strokeWidth), _strokeColor(strokeColor) {}

QPainterPath ToothBorder::outerPath(const QRectF& rect) const {
    if (rect.topLeft().isNull()) return _path;
    return _path.translated(rect.topLeft());
}

void ToothBorder::paint(QPainter& painter, const QRectF& rect) const {
    if (_strokeWidth <= 0 || _strokeColor.alpha() == 0) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(_strokeColor, _strokeWidth));
    painter.drawPath(outerPath(rect));
    painter.restore();
}

ToothBorder ToothBorder::lerp(const ToothBorder& from, const ToothBorder& to, double t) {
    // The path comes from `to` at every t, so only width and colour blend: widths 10 and 20 at t =
    // 0.25 give 12.5.
    return ToothBorder(to._path, from._strokeWidth + (to._strokeWidth - from._strokeWidth) * t,
                       lerpColor(from._strokeColor, to._strokeColor, t));
}

bool ToothBorder::operator==(const ToothBorder& other) const {
    return _strokeWidth == other._strokeWidth && _strokeColor == other._strokeColor && _path == other._path;
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    // Rounding and bounding keep each channel valid even if t strays outside 0 to 1; 100 to 200 at
    // 0.5 gives 150.
    auto mix = [t](int a, int b) { return qBound(0, qRound(a + (b - a) * t), 255); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

}  // namespace kalvo
