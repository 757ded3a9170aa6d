/*
 * Paints a rounded background behind a PlainLabel's text. The setters store the fill or change the
 * palette, and paintEvent draws the outline through paintKeptOutline before the base class draws
 * the text over it.
 */
#include "common_widgets/filled_label.h"

#include <QPainter>
#include <QPainterPath>

#include "common_widgets/kept_outline.h"

namespace kalvo {

FilledLabel::FilledLabel(const QString& text, QWidget* parent) : PlainLabel(text, parent) {}

void FilledLabel::setFill(const QColor& fill, qreal radius) {
    if (fill == _fill && radius == _radius) return;
    _fill = fill;
    _radius = radius;
    update();
}

void FilledLabel::setTextColor(const QColor& color) {
    QPalette colours = palette();
    // A matching colour may merely be inherited; without a palette of its own the label still sets
    // it, so that a later change of the parent's palette leaves the text colour alone.
    if (colours.color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void FilledLabel::paintEvent(QPaintEvent* event) {
    // A default QColor is invalid, so a label whose fill was never set paints its text alone.
    if (_fill.isValid() && _fill.alpha() > 0) {
        QPainter p(this);
        const QColor fill = _fill;
        const qreal radius = _radius;
        paintKeptOutline(
            p, rect(), {"filledLabel", fill.rgba(), 0, radius},
            [&](QPainter& q, const QSize& size) {
                q.setRenderHint(QPainter::Antialiasing);
                // Corners no rounder than half the shorter side.
                const QRectF box(QPointF(0, 0), QSizeF(size));
                // A 40 by 16 label asked for radius 12 gets 8, which makes its ends half circles.
                const qreal r = qMin(radius, qMin(box.width(), box.height()) / 2);
                QPainterPath path;
                path.addRoundedRect(box, r, r);
                q.fillPath(path, fill);
            },
            fill);
    }
    PlainLabel::paintEvent(event);
}

}  // namespace kalvo
