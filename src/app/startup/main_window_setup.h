// The window half of start-up: the window's first size, position, minimum
// size and title, the ready step that shows and focuses it, and the step
// after the first frame that creates the tray icon and nudges the window
// into its final shape (one pixel larger for 50 ms, then back).
#pragma once

#include <QObject>
#include <QSize>
#include <functional>

namespace kalvo {

class WindowManager;

class MainWindowSetup : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Kalvo Clinic Management");
    static constexpr QSize kFallbackSize{1920, 1080};
    static constexpr QSize kMinimumSize{800, 600};

    explicit MainWindowSetup(WindowManager& window, QObject* parent = nullptr);

    // The size to open at: the present one, or the fallback when its width
    // is not positive.
    static QSize requestedSize(const QSize& present);

    // Applies the options in order, then runs the ready step from the event
    // loop without waiting for it. Gives the requested size.
    QSize prepare();
    // Leaves full screen, normal title bar, resizable, in the taskbar, shown
    // activated and focused.
    void ready();
    // The one-time step after the first frame. A throwing tray set-up is
    // swallowed; the nudge runs either way. `done` runs after the nudge.
    void afterFirstFrame(const std::function<void()>& initializeTray, std::function<void()> done = {});

private:
    WindowManager& _window;
};

}  // namespace kalvo
