/*
 * Sets up the tray icon and turns clicks and menu choices into window actions. initialize()
 * prepares the window, has the host create the icon, then builds the menu and hands it over
 * together with an event handler. From then on a click or a menu entry ends in showWindow(),
 * showScreen() or the window's destroy().
 */
#include "app/startup/system_tray_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "app/shell/routes.h"
#include "app/startup/main_window_setup.h"
#include "app/startup/tray_icon_host.h"
#include "app/startup/window_manager.h"
#include "core/errors.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

SystemTrayService::SystemTrayService(WindowManager& window, std::unique_ptr<TrayIconHost> host,
                                     std::function<void(const QString&)> selectScreen)
    : _window(window), _host(std::move(host)), _selectScreen(std::move(selectScreen)) {}

// Defined here because the header only forward-declares QMenu and TrayIconHost, and unique_ptr
// needs the complete types to delete them.
SystemTrayService::~SystemTrayService() = default;

// With a programDir of /opt/kalvo the first try is /opt/kalvo/data/assets/app_icon.png. The last
// choice, :/assets/app_icon.png, is a Qt resource path and is returned without a check.
QString SystemTrayService::iconFile(const QString& programDir, const QString& workingDir) {
    const QString installed = QDir(programDir).filePath(QStringLiteral("data/") + kIconAsset);
    if (QFileInfo::exists(installed)) return installed;
    const QString working = QDir(workingDir).absoluteFilePath(kIconAsset);
    if (QFileInfo::exists(working)) return working;
    return QStringLiteral(":/") + kIconAsset;
}

void SystemTrayService::initialize() {
    // The flag is set only after every step has succeeded, so a call after a failure starts again
    // from the top.
    if (_initialized) return;
    try {
        _window.ensureInitialized();
        _window.setTitle(MainWindowSetup::kTitle);
        _window.setMinimumSize(MainWindowSetup::kMinimumSize);
        if (!_host) throw KalvoError(QStringLiteral("No system tray icon"));
        const QString icon = iconFile(QCoreApplication::applicationDirPath(), QDir::currentPath());
        _host->create(kTrayTitle, icon);  // its success flag tells nothing more
        buildMenu();
        _host->setContextMenu(_menu.get());
        _host->setEventHandler([this](TrayIconHost::Event event) {
            if (event == TrayIconHost::Event::click)
                showWindow();
            else if (event == TrayIconHost::Event::rightClick)
                _host->popUpContextMenu();
        });
        _initialized = true;
        logger(QStringLiteral("System tray initialized successfully"), currentStackTrace());
    } catch (...) {
        // Drops a menu that was already built, so that menu() is null after a failure.
        _menu.reset();
        logger(QStringLiteral("Failed to initialize system tray: ") + errorText(std::current_exception()),
               currentStackTrace());
    }
}

void SystemTrayService::buildMenu() {
    _menu = std::make_unique<QMenu>();
    auto add = [this](const QString& label, std::function<void()> act) {
        QAction* action = _menu->addAction(label);
        // The menu is the context object, so the connections end with it.
        QObject::connect(action, &QAction::triggered, _menu.get(), [act = std::move(act)] { act(); });
    };
    add(QStringLiteral("Open Kalvo"), [this] { showWindow(); });
    // The identifier is copied into the action, which runs long after this loop's reference has
    // gone.
    for (const MainScreen& screen : trayScreens(routes().screens()))
        add(screen.trayLabel, [this, identifier = screen.identifier] { showScreen(identifier); });
    _menu->addSeparator();
    add(QStringLiteral("Exit"), [this] { _window.destroy(); });
}

void SystemTrayService::showWindow() {
    _window.show();
    _window.focus();
}

void SystemTrayService::showScreen(const QString& identifier) {
    showWindow();
    // The window is already in front here; without a selectScreen callback it just keeps its
    // present screen.
    if (_selectScreen) _selectScreen(identifier);
}

}  // namespace kalvo
