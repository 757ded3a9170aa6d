#include "common_widgets/filled_label.h"

#include <QPainter>
#include <QPainterPath>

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
    if (colours.color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void FilledLabel::paintEvent(QPaintEvent* event) {
    if (_fill.isValid() && _fill.alpha() > 0) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Corners no rounder than half the shorter side.
        const QRectF box(rect());
        const qreal r = qMin(_radius, qMin(box.width(), box.height()) / 2);
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.fillPath(path, _fill);
    }
    PlainLabel::paintEvent(event);
}

}  // namespace kalvo
