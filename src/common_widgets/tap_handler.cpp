/*
 * Filters a widget's events and runs a callback when a left press is followed by a left release
 * inside the widget's rectangle. The press is consumed and remembered in `_pressed`; a release is
 * consumed only when the callback ran.
 */
#include "common_widgets/tap_handler.h"

#include <QMouseEvent>
#include <QWidget>

namespace kalvo {

TapHandler::TapHandler(QWidget* target, std::function<void()> onTap) : QObject(target), _onTap(std::move(onTap)) {
    target->installEventFilter(this);
    target->setCursor(Qt::PointingHandCursor);
}

TapHandler* TapHandler::install(QWidget* target, std::function<void()> onTap) {
    return new TapHandler(target, std::move(onTap));
}

bool TapHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        _pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        // Taking the press makes the release come back here.
        if (_pressed) return true;
    } else if (event->type() == QEvent::MouseButtonRelease && _pressed) {
        // Cleared before the checks, so a release outside the widget, or of another button, ends
        // the tap without running it.
        _pressed = false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()) && _onTap) {
            _onTap();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalvo
