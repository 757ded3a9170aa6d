/*
 * Wraps one QSystemTrayIcon and turns its activation signals into the host's own click events. The
 * handler and menu are kept apart from the icon, so they can be set before or after create().
 */
#include "app/startup/qt_tray_icon_host.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

#include "core/errors.h"

namespace kalvo {

QtTrayIconHost::QtTrayIconHost() = default;
QtTrayIconHost::~QtTrayIconHost() = default;

bool QtTrayIconHost::create(const QString& title, const QString& iconFile) {
    // A desktop without a tray is reported by exception, whereas an icon that merely fails to
    // appear gives false.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw KalvoError(QStringLiteral("No system tray is available on this desktop"));
    _icon = std::make_unique<QSystemTrayIcon>(QIcon(iconFile));
    _icon->setToolTip(QString());
    Q_UNUSED(title);  // Qt shows no title of its own beside the icon
    QObject::connect(_icon.get(), &QSystemTrayIcon::activated, _icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // The handler is looked up at each activation, so one set later takes
                         // effect at once; until then activations are dropped.
                         if (!_handler) return;
                         switch (reason) {
                             case QSystemTrayIcon::Trigger: _handler(Event::click); break;
                             case QSystemTrayIcon::Context: _handler(Event::rightClick); break;
                             default: _handler(Event::other); break;
                         }
                     });
    _icon->show();
    return _icon->isVisible();
}

void QtTrayIconHost::setContextMenu(QMenu* menu) { _menu = menu; }

void QtTrayIconHost::popUpContextMenu() {
    if (_menu) _menu->popup(QCursor::pos());
}

void QtTrayIconHost::setEventHandler(std::function<void(Event)> handler) { _handler = std::move(handler); }

}  // namespace kalvo
