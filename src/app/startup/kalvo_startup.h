// The whole start-up of the program: the steps of the start-up services it
// is given, then the window (size, title, the ready step), the root view
// inside it, and after the first frame the tray icon and the window nudge.
// A start-up that cannot go on tells the user why and ends with a non-zero
// status; when the reason is an unreadable settings file of this computer,
// the user may instead start with default settings.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/pending.h"

class QWidget;

namespace kalvo {

class KalvoWindow;
class MainWindowSetup;
class StartupSequence;
class StartupServices;
class SystemTrayService;
class TrayIconHost;
class WidgetWindowManager;

class KalvoStartup : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<StartupServices> services;                    // this computer's settings only when empty
        std::function<QString()> lanMode;                            // localSettings().lanMode when empty
        std::function<void()> onPermissionsChanged;                  // what the permission switches call
        std::function<std::unique_ptr<TrayIconHost>()> makeTrayHost;  // the desktop tray when empty
        std::function<void(const QString&)> selectScreen;            // the tray menu's direct jumps, by screen
        std::function<QWidget*()> makeRootView;                      // an empty page when empty
        std::function<void(int)> exit;                               // QCoreApplication::exit when empty
    };

    explicit KalvoStartup(Options options, QObject* parent = nullptr);
    ~KalvoStartup() override;

    // Runs start-up; completes once the window has been prepared and the
    // root view built, fails when start-up stopped.
    Pending<void> start();

    KalvoWindow* window() const;
    SystemTrayService* tray() const { return _tray.get(); }
    // Completes when the step after the first frame, nudge included, is over.
    Pending<void> afterFirstFrame() const { return _afterFirstFrame.pending(); }

private:
    void openWindow();
    // Tells the user, over the window, what start-up found and put right.
    void showNotice(const QString& notice);
    void fail(std::exception_ptr error);
    // This computer's settings file could not be loaded and the user chose
    // to go on without it: it is set aside and start-up runs again.
    void startWithDefaultSettings();

    Options _options;
    std::unique_ptr<StartupSequence> _sequence;
    QPointer<KalvoWindow> _window;
    std::unique_ptr<WidgetWindowManager> _windowManager;
    MainWindowSetup* _windowSetup = nullptr;
    std::unique_ptr<SystemTrayService> _tray;
    Promise<void> _afterFirstFrame;
    QString _notice;
};

}  // namespace kalvo
