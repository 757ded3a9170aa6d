// The system-tray icon of the desktop through QSystemTrayIcon.
#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>

#include "app/startup/tray_icon_host.h"

namespace kalvo {

// Owns the icon but not the menu.
class QtTrayIconHost : public TrayIconHost {
public:
    QtTrayIconHost();
    ~QtTrayIconHost() override;

    bool create(const QString& title, const QString& iconFile) override;
    void setContextMenu(QMenu* menu) override;
    void popUpContextMenu() override;
    void setEventHandler(std::function<void(Event)> handler) override;

private:
    std::unique_ptr<QSystemTrayIcon> _icon;
    // Becomes null when the menu's owner deletes it, so popUpContextMenu() then does nothing
    // instead of using a dangling pointer.
    QPointer<QMenu> _menu;
    // Empty until setEventHandler() is called; a later call replaces it.
    std::function<void(Event)> _handler;
};

}  // namespace kalvo
