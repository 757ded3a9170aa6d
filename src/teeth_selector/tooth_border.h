// The outline stroke of one tooth: its path, a stroke width and a colour.
#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace kalvo {

class ToothBorder {
public:
    ToothBorder() = default;
    ToothBorder(QPainterPath path, double strokeWidth, QColor strokeColor);

    const QPainterPath& path() const { return _path; }
    double strokeWidth() const { return _strokeWidth; }
    QColor strokeColor() const { return _strokeColor; }

    // The border takes no room of its own.
    QMarginsF dimensions() const { return {}; }
    // The tooth path moved to the rectangle's top-left corner.
    QPainterPath outerPath(const QRectF& rect) const;
    QPainterPath innerPath(const QRectF& rect) const { return outerPath(rect); }

    // Strokes (does not fill) the outer path for the rectangle.
    void paint(QPainter& painter, const QRectF& rect) const;

    // Between two borders of the same tooth, for fades; t runs from 0 to 1.
    static ToothBorder lerp(const ToothBorder& from, const ToothBorder& to, double t);

    bool operator==(const ToothBorder& other) const;

private:
    QPainterPath _path;
    double _strokeWidth = 0;
    QColor _strokeColor = Qt::transparent;
};

// Channel by channel, as fades blend colours.
QColor lerpColor(const QColor& from, const QColor& to, double t);

}  // namespace kalvo
