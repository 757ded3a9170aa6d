// The window operations carried out on the application's top-level widget.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/startup/window_manager.h"

namespace kalvo {

// Adapts a plain QWidget to the window operations, so that callers such as the tray service depend
// on WindowManager alone.
class WidgetWindowManager : public WindowManager {
public:
    explicit WidgetWindowManager(QWidget* window);

    // Nothing to prepare: the widget is already made when it is passed to the constructor.
    void ensureInitialized() override {}
    QSize size() const override;
    void setSize(const QSize& size) override;
    void setMinimumSize(const QSize& size) override;
    void setTitle(const QString& title) override;
    void center() override;
    void setNormalTitleBar() override;
    void setResizable(bool resizable) override;
    void setSkipTaskbar(bool skip) override;

    bool isFullScreen() const override;
    void leaveFullScreen() override;
    bool isMaximized() const override;
    void unmaximize() override;
    bool isMinimized() const override;
    void restore() override;

    void show() override;
    void focus() override;
    void destroy() override;

private:
    // Shows the window again if the change hid it, so flag changes belong here rather than in
    // direct setWindowFlag() calls.
    void setFlag(Qt::WindowType flag, bool on);

    // Does not keep the widget alive; it becomes null when the widget is deleted, which is why the
    // methods test it first.
    QPointer<QWidget> _window;
};

}  // namespace kalvo
