// A rounded shape (a surface's fill and border, a badge, a card's edge)
// painted from a kept picture of it: rasterising an antialiased rounded
// path, and stroking its border, costs far more than copying its pixels,
// and cards, pills and badges are painted by the dozen at a few sizes. The
// picture is as wide as the shape and no higher than its corners need:
// what is not constant down its sides must lie within `corner` pixels of
// its top and bottom (its radius and two pixels of antialiasing and pen),
// and the picture's middle row is stretched over the rest; that far from
// the sides, that row is filled with `inside` directly, as the shape's own
// fill would be. A painter that does not copy pixel for pixel paints the
// shape directly.
#pragma once

#include <QColor>
#include <QRect>
#include <functional>

class QPainter;

namespace kalvo {

// What tells two shapes apart: the drawing's name and what it is drawn with.
struct OutlineLook {
    const char* shape = "";
    QRgb fill = 0;
    QRgb border = 0;
    qreal radius = 0;
};

// Whether a picture drawn with `painter` lands pixel for pixel, as drawing
// the same directly would: not scaled, turned, faded, moved by a fraction
// of a pixel or composed other than over.
bool copiesPixelForPixel(const QPainter& painter);

// `draw` paints the shape into a rectangle of the size given, at (0, 0).
void paintKeptOutline(QPainter& painter, const QRect& rect, const OutlineLook& look,
                      const std::function<void(QPainter&, const QSize&)>& draw, const QColor& inside = QColor());

}  // namespace kalvo
