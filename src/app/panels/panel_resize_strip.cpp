/*
 * Starts a resize drag on a left press and leaves other buttons to the base class.
 */
#include "app/panels/panel_resize_strip.h"

#include <QMouseEvent>

#include "app/panels/panel_resize_drag.h"

namespace kalvo {

PanelResizeStrip::PanelResizeStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("panelResizeStrip"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PanelResizeStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Global x is used because the strip itself moves as the panel's width changes, which would
    // shift local positions.
    PanelResizeDrag::instance().begin(event->globalPosition().x(), layoutDirection() == Qt::RightToLeft);
    event->accept();
}

}  // namespace kalvo
