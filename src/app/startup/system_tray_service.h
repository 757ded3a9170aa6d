// SystemTrayService: the application's icon in the desktop's system tray,
// with a menu that brings the window forward, jumps straight to the main
// screens that have a tray entry (screen_table.h: the dashboard, the calendar
// and the patients screen), or ends the application.
// A failure is logged and leaves the application without a tray icon.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMenu;

namespace kalvo {

class TrayIconHost;
class WindowManager;

class SystemTrayService {
public:
    static inline const QString kIconAsset = QStringLiteral("assets/app_icon.png");
    static inline const QString kTrayTitle = QStringLiteral("Kalvo");
    // `selectScreen` makes the main screen of an identifier current
    // directly: no back stack entry, no closed panels, no reload.
    SystemTrayService(WindowManager& window, std::unique_ptr<TrayIconHost> host,
                      std::function<void(const QString&)> selectScreen);
    ~SystemTrayService();

    // Creates the icon and its menu once; never throws.
    void initialize();
    bool isInitialized() const { return _initialized; }
    // Null until initialised.
    QMenu* menu() const { return _menu.get(); }

    // The icon file: beside the program in data/assets, else under the
    // working folder, else the copy built into the program.
    static QString iconFile(const QString& programDir, const QString& workingDir);

private:
    void buildMenu();
    void showWindow();
    void showScreen(const QString& identifier);

    WindowManager& _window;
    std::unique_ptr<TrayIconHost> _host;
    std::function<void(const QString&)> _selectScreen;
    std::unique_ptr<QMenu> _menu;
    bool _initialized = false;
};

}  // namespace kalvo
