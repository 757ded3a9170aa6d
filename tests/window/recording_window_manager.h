// A window manager that records every call and keeps a size, full-screen,
// maximised and minimised state of its own.
#pragma once

#include <QStringList>

#include "app/startup/window_manager.h"

namespace kalvo::test {

// Commands append a line of text to `calls`, in order, and a test compares that list with the
// sequence it expects. The state fields are public, so a test can set a starting state such as
// maximised, which the queries then report without logging anything. Only setSize,
// leaveFullScreen, unmaximize and restore change that state.
class RecordingWindowManager : public WindowManager {
public:
    QStringList calls;
    QSize currentSize{1280, 720};
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;

    void ensureInitialized() override { calls << "init"; }
    QSize size() const override { return currentSize; }
    void setSize(const QSize& s) override {
        currentSize = s;
        // A size of 800 by 600 is logged as "size 800x600".
        calls << QString("size %1x%2").arg(s.width()).arg(s.height());
    }
    // Logged only: `currentSize` stays as it is even when it is below the minimum.
    void setMinimumSize(const QSize& s) override { calls << QString("minimum %1x%2").arg(s.width()).arg(s.height()); }
    void setTitle(const QString& title) override { calls << "title " + title; }
    void center() override { calls << "center"; }
    void setNormalTitleBar() override { calls << "titleBar"; }
    // The flag is written as a number, so true gives "resizable 1".
    void setResizable(bool on) override { calls << QString("resizable %1").arg(on); }
    void setSkipTaskbar(bool skip) override { calls << QString("skipTaskbar %1").arg(skip); }
    bool isFullScreen() const override { return fullScreen; }
    void leaveFullScreen() override {
        fullScreen = false;
        calls << "leaveFullScreen";
    }
    bool isMaximized() const override { return maximized; }
    void unmaximize() override {
        maximized = false;
        calls << "unmaximize";
    }
    bool isMinimized() const override { return minimized; }
    void restore() override {
        minimized = false;
        calls << "restore";
    }
    void show() override { calls << "show"; }
    void focus() override { calls << "focus"; }
    void destroy() override { calls << "destroy"; }
};

}  // namespace kalvo::test
