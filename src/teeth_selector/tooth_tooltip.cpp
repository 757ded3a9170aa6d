/*
 * Sizes, places and paints a tooth's tooltip inside its parent widget. showFor measures the text,
 * picks a spot and stores what paintEvent later draws. The widget is larger than the visible box
 * by shadowMargin on each side, and boxRect takes the same margin off again.
 */
#include "teeth_selector/tooth_tooltip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kalvo {

namespace {
constexpr int shadowMargin = 6;   // room round the box for its shadow
constexpr int paddingX = 8;
constexpr int paddingY = 4;
constexpr int gap = 4;            // between the tooth and the box
constexpr double radius = 4;
}  // namespace

ToothTooltip::ToothTooltip(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void ToothTooltip::showFor(const QString& text, const QRect& anchor, const QColor& background,
                           const TextStyle& style) {
    _text = text;
    _background = background;
    _style = style;
    const QFontMetrics metrics(style.font);
    const QSize box(metrics.horizontalAdvance(text) + 2 * paddingX, metrics.height() + 2 * paddingY);
    const QSize whole = box + QSize(2 * shadowMargin, 2 * shadowMargin);
    const QWidget* window = parentWidget();
    int x = anchor.center().x() - whole.width() / 2;
    // For an anchor top of 100 and a box 24 high, y is 66; the box itself then spans 72 to 96,
    // leaving the gap of 4.
    int y = anchor.top() - gap - box.height() - shadowMargin;
    // Taking the margin off here measures the gap from the visible box, not from its shadow.
    if (y < 0) y = anchor.bottom() + gap - shadowMargin;
    if (window) {
        // qMax keeps the upper bound from going below 0 when the tooltip is wider than the window;
        // x is then 0.
        x = qBound(0, x, qMax(0, window->width() - whole.width()));
        y = qBound(0, y, qMax(0, window->height() - whole.height()));
    }
    setGeometry(QRect(QPoint(x, y), whole));
    raise();
    show();
    update();
}

QRect ToothTooltip::boxRect() const {
    return rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
}

void ToothTooltip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // A soft shadow: widening, fading rings below the box.
    for (int i = shadowMargin - 2; i > 0; --i) {
        QPainterPath ring;
        // The first ring, i = 4, reaches 4 pixels sideways and 6 down, just filling shadowMargin.
        // The rings overlap, so the shadow is darkest near the box.
        ring.addRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        painter.fillPath(ring, QColor(0, 0, 0, 10));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, _background);
    painter.setFont(_style.font);
    painter.setPen(_style.color);
    painter.drawText(box, Qt::AlignCenter, _text);
}

}  // namespace kalvo
