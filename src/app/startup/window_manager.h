// The desktop window operations that start-up and the tray ask for, one
// call each, so their order can be checked against a recording fake.
#pragma once

#include <QSize>
#include <QString>

namespace kalvo {

class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual void ensureInitialized() = 0;
    // The window's present client size.
    virtual QSize size() const = 0;
    virtual void setSize(const QSize& size) = 0;
    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void setTitle(const QString& title) = 0;
    // Centres the window on its screen from its present size.
    virtual void center() = 0;
    // The normal title bar with the window buttons.
    virtual void setNormalTitleBar() = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;

    virtual bool isFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;

    // Shows the window activated, restoring it first when it is minimised.
    virtual void show() = 0;
    virtual void focus() = 0;
    // Destroys the window, which ends the application.
    virtual void destroy() = 0;
};

}  // namespace kalvo
