/*
 * Turns a press and the pointer moves after it into new values of the shared panel width. begin()
 * notes the pointer and the width, then puts an event filter on the application; the filter passes
 * moves to moveTo() and calls end() on release.
 */
#include "app/panels/panel_resize_drag.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "app/shell/routes.h"

namespace kalvo {

PanelResizeDrag& PanelResizeDrag::instance() {
    static PanelResizeDrag drag;
    return drag;
}

// Left to right, a start of 400 and a dx of -50 give 450; right to left the same drag gives 350,
// which is raised to 360.
double PanelResizeDrag::widthAfterDrag(double startWidth, double dx, bool rightToLeft) {
    const double width = rightToLeft ? startWidth + dx : startWidth - dx;
    return qBound(kMinPanelWidth, width, kMaxPanelWidth);
}

void PanelResizeDrag::begin(double globalX, bool rightToLeft) {
    _startX = globalX;
    _rightToLeft = rightToLeft;
    _startWidth = qBound(kMinPanelWidth, routes().panelWidth(), kMaxPanelWidth);
    if (!_resizing) QCoreApplication::instance()->installEventFilter(this);
    _resizing = true;
}

void PanelResizeDrag::end() {
    if (!_resizing) return;
    _resizing = false;
    QCoreApplication::instance()->removeEventFilter(this);
}

void PanelResizeDrag::moveTo(double globalX) {
    if (!_resizing) return;
    const double width = widthAfterDrag(_startWidth, globalX - _startX, _rightToLeft);
    // Beyond a limit the width stays the same, so listeners are not told again at each move.
    if (width != routes().panelWidth()) routes().panelWidth.set(width);
}

bool PanelResizeDrag::eventFilter(QObject* watched, QEvent* event) {
    // An event may pass the filter more than once on its way (window,
    // widget, parents); moveTo is measured from the press, so that is harmless.
    (void)watched;
    switch (event->type()) {
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            // A move without the left button means the release was not seen here, so the drag ends
            // and this move is not applied.
            if (!(move->buttons() & Qt::LeftButton)) {
                end();
                break;
            }
            moveTo(move->globalPosition().x());
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) end();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace kalvo
