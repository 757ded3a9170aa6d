// The desktop's system-tray icon as the tray service uses it: created with
// a title and an icon file, given a menu, reporting clicks. The real one
// sits on QSystemTrayIcon; tests put a recording fake in its place.
#pragma once

#include <QString>
#include <functional>

class QMenu;

namespace kalvo {

class TrayIconHost {
public:
    enum class Event { click, rightClick, other };

    virtual ~TrayIconHost() = default;

    // Throws when the desktop has no system tray. Returns the tray's own
    // success flag.
    virtual bool create(const QString& title, const QString& iconFile) = 0;
    // The host does not own the menu.
    virtual void setContextMenu(QMenu* menu) = 0;
    virtual void popUpContextMenu() = 0;
    virtual void setEventHandler(std::function<void(Event)> handler) = 0;
};

}  // namespace kalvo
