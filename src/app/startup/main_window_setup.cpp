/*
 * Shapes the main window in three stages: prepare() sets its geometry, ready() shows it from the
 * event loop, and afterFirstFrame() adds the tray and then resizes the window twice on timers. All
 * of them act through the WindowManager reference, which must outlive this object's pending
 * timers.
 */
#include "app/startup/main_window_setup.h"

#include <QTimer>

#include "app/startup/window_manager.h"
#include "utils/timers.h"

namespace kalvo {

MainWindowSetup::MainWindowSetup(WindowManager& window, QObject* parent) : QObject(parent), _window(window) {}

QSize MainWindowSetup::requestedSize(const QSize& present) {
    // Only the width tells whether the window has a size yet.
    return present.width() > 0 ? present : kFallbackSize;
}

QSize MainWindowSetup::prepare() {
    _window.ensureInitialized();
    // Read before full screen or maximised state is left, so that larger size is what gets applied
    // below. A present size of 0x700 gives 1920x1080.
    const QSize size = requestedSize(_window.size());
    _window.setNormalTitleBar();
    if (_window.isFullScreen()) _window.leaveFullScreen();
    if (_window.isMaximized()) _window.unmaximize();
    if (_window.isMinimized()) _window.restore();
    _window.setSize(size);
    _window.center();
    _window.setMinimumSize(kMinimumSize);
    _window.setTitle(kTitle);
    QTimer::singleShot(0, this, &MainWindowSetup::ready);
    return size;
}

void MainWindowSetup::ready() {
    _window.leaveFullScreen();
    _window.setNormalTitleBar();
    _window.setResizable(true);
    _window.setSkipTaskbar(false);
    _window.show();
    _window.focus();
}

void MainWindowSetup::afterFirstFrame(const std::function<void()>& initializeTray, std::function<void()> done) {
    try {
        if (initializeTray) initializeTray();
    } catch (...) {
        // The tray service logs its own failures; the window goes on.
    }
    // The lambda is mutable so that done can be moved on into the inner timer.
    afterInterval(Interval::windowNudge, this, [this, done = std::move(done)]() mutable {
        _window.leaveFullScreen();
        _window.setNormalTitleBar();
        const QSize size = _window.size();
        // For example, 1280x720 becomes 1281x721 and then 1280x720 again.
        _window.setSize(size + QSize(1, 1));
        afterInterval(Interval::windowNudgeBack, this, [this, size, done = std::move(done)] {
            _window.setSize(size);
            if (done) done();
        });
    });
}

}  // namespace kalvo
