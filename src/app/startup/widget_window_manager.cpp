/*
 * Carries out the window operations on a QWidget that it watches but does not own. The pointer
 * turns null once the widget is deleted, and from then on the setters do nothing and the queries
 * answer false or an invalid size. Flag changes go through setFlag(), while the full-screen,
 * maximised and minimised states are changed one bit at a time.
 */
#include "app/startup/widget_window_manager.h"

#include <QGuiApplication>
#include <QScreen>

namespace kalvo {

WidgetWindowManager::WidgetWindowManager(QWidget* window) : _window(window) {}

QSize WidgetWindowManager::size() const { return _window ? _window->size() : QSize(); }

void WidgetWindowManager::setSize(const QSize& size) {
    if (_window) _window->resize(size);
}

void WidgetWindowManager::setMinimumSize(const QSize& size) {
    if (_window) _window->setMinimumSize(size);
}

void WidgetWindowManager::setTitle(const QString& title) {
    if (_window) _window->setWindowTitle(title);
}

void WidgetWindowManager::center() {
    if (!_window) return;
    QScreen* screen = _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Before the first show the frame geometry may not include the decorations yet, so the larger
    // of frame and client size is used in each direction. An 800 by 600 frame on a free area of
    // 1920 by 1040 at the origin gets its top left corner at (560, 220).
    QRect frame(QPoint(), _window->frameGeometry().size().expandedTo(_window->size()));
    frame.moveCenter(screen->availableGeometry().center());
    _window->move(frame.topLeft());
}

void WidgetWindowManager::setFlag(Qt::WindowType flag, bool on) {
    // Leaving early when the flag already has the wanted value spares a visible window the hide
    // and show below.
    if (!_window || _window->windowFlags().testFlag(flag) == on) return;
    // Changing the flags of a shown window hides it; show it again.
    const bool wasVisible = _window->isVisible();
    _window->setWindowFlag(flag, on);
    if (wasVisible) _window->show();
}

void WidgetWindowManager::setNormalTitleBar() {
    setFlag(Qt::FramelessWindowHint, false);
}

void WidgetWindowManager::setResizable(bool resizable) {
    if (!_window) return;
    if (resizable) {
        // Lifts only the maximum; the minimum size stays as it was last set.
        _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Pins minimum and maximum to the present size, so a different size has to be set before
        // the window is locked.
        _window->setFixedSize(_window->size());
    }
}

void WidgetWindowManager::setSkipTaskbar(bool skip) {
    // A tool window is kept out of the taskbar.
    setFlag(Qt::Tool, skip);
}

bool WidgetWindowManager::isFullScreen() const { return _window && _window->isFullScreen(); }

void WidgetWindowManager::leaveFullScreen() {
    // Clears only the full-screen bit: a window that was maximised as well stays maximised.
    if (_window && _window->isFullScreen()) _window->setWindowState(_window->windowState() & ~Qt::WindowFullScreen);
}

bool WidgetWindowManager::isMaximized() const { return _window && _window->isMaximized(); }

void WidgetWindowManager::unmaximize() {
    if (_window && _window->isMaximized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMaximized);
}

bool WidgetWindowManager::isMinimized() const { return _window && _window->isMinimized(); }

void WidgetWindowManager::restore() {
    if (_window && _window->isMinimized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
}

void WidgetWindowManager::show() {
    if (!_window) return;
    // A minimised window has to lose that state first, since showing it alone would leave it
    // minimised. One that was maximised before comes back maximised.
    restore();
    _window->show();
    _window->raise();
    _window->activateWindow();
}

void WidgetWindowManager::focus() {
    if (!_window) return;
    _window->activateWindow();
    _window->setFocus(Qt::ActiveWindowFocusReason);
}

void WidgetWindowManager::destroy() {
    if (!_window) return;
    // Closing the last window ends the application; deleting it later lets
    // the menu that asked for it finish first.
    _window->close();
    _window->deleteLater();
}

}  // namespace kalvo
