#include "app/shell/navigation_pane.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shell/navigation_menu.h"
#include "app/shell/route_screen.h"
#include "app/shell/routes.h"
#include "common_widgets/app_logo.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "features/lan/lan_status_indicator.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {
constexpr int kItemHeight = 40;

void styleItem(QToolButton* item) {
    item->setAutoRaise(true);
    item->setCheckable(true);
    item->setFixedHeight(kItemHeight);
    item->setIconSize(QSize(18, 18));
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QToolButton* makeItem(QWidget* parent) {
    auto* item = new QToolButton(parent);
    styleItem(item);
    return item;
}

// An item of the route table: it shows the route it was last told to
// follow, and choosing it navigates to that route.
class RouteItem : public QToolButton {
public:
    explicit RouteItem(QWidget* parent) : QToolButton(parent) {
        styleItem(this);
        connect(this, &QToolButton::clicked, this, [this] {
            if (!_route || !_route->enabled) return;
            const QString identifier = _route->identifier;
            QPointer<RouteItem> self(this);
            // navigate compares by identity: hand it the table's own route
            // when the table was not rebuilt meanwhile.
            if (const Route* same = routes().getByIdentifier(identifier)) routes().navigate(*same);
            // The click toggled the button; choosing the current screen
            // again changes nothing, and it stays checked.
            if (self) self->setChecked(routes().currentRoute().identifier == identifier);
        });
    }

    // Shows the route at `index` of the table: its icon (a lock when it is
    // disabled) and title, checked while current. Only what differs from
    // what it shows is set: a new icon is drawn again on the next paint.
    void follow(size_t index, const QString& nameSuffix) {
        _route = routes().allRoutes().at(index);
        const QString name = _route->identifier + nameSuffix;
        if (objectName() != name) setObjectName(name);
        if (text() != _route->title) setText(_route->title);
        if (toolTip() != _route->title) setToolTip(_route->title);
        const QString icon = _route->enabled ? _route->icon : QStringLiteral("lock");
        // Icons are tinted with the theme's colour of this moment.
        const QRgb tint = Theme::colors().icon.rgba();
        if (!_iconSet || icon != _icon || tint != _tint) {
            setIcon(Icons::icon(icon));
            _icon = icon;
            _tint = tint;
            _iconSet = true;
        }
        setEnabled(_route->enabled);
        setChecked(static_cast<int>(index) == routes().currentIndex());
    }

private:
    std::shared_ptr<Route> _route;
    QString _icon;
    QRgb _tint = 0;
    bool _iconSet = false;
};
}  // namespace

NavigationPane::NavigationPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigationView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _pane = new QFrame(this);
    _pane->setObjectName(QStringLiteral("navigationPane"));
    _paneColumn = new QVBoxLayout(_pane);
    _paneColumn->setContentsMargins(4, 4, 4, 4);
    _paneColumn->setSpacing(2);
    _menuButton = makeItem(_pane);
    _menuButton->setObjectName(QStringLiteral("paneMenuButton"));
    _menuButton->setCheckable(false);
    connect(_menuButton, &QToolButton::clicked, this, &NavigationPane::openMenu);
    _paneColumn->addWidget(_menuButton);
    _logo = new AppLogo(_pane);
    _paneColumn->addWidget(_logo);
    _user = new CurrentUser(_pane);
    _user->setObjectName(QStringLiteral("currentUserSection"));
    _paneColumn->addWidget(_user);
    _userIcon = makeItem(_pane);
    _userIcon->setObjectName(QStringLiteral("currentUserIcon"));
    _userIcon->setCheckable(false);
    // The user's section is in the menu.
    connect(_userIcon, &QToolButton::clicked, this, &NavigationPane::openMenu);
    _paneColumn->addWidget(_userIcon);
    _items = new QWidget(_pane);
    _itemColumn = new QVBoxLayout(_items);
    _itemColumn->setContentsMargins(0, 8, 0, 0);
    _itemColumn->setSpacing(2);
    _paneColumn->addWidget(_items);
    _paneColumn->addStretch(1);
    _footer = new QWidget(_pane);
    auto* footerColumn = new QHBoxLayout(_footer);
    footerColumn->setContentsMargins(4, 0, 0, 0);
    footerColumn->setSpacing(4);
    // The badge stands for the item's icon.
    auto* badge = new LanStatusIndicator(_footer);
    footerColumn->addWidget(badge);
    auto* lanStatus = makeItem(_footer);
    lanStatus->setObjectName(QStringLiteral("lanStatusItem"));
    lanStatus->setCheckable(false);
    lanStatus->setText(QStringLiteral("LAN Status"));
    // Does what pressing the badge does: log in again, or reach the Doctor
    // PC again (also for users who may not open the settings).
    connect(lanStatus, &QToolButton::clicked, badge, &LanStatusIndicator::activate);
    footerColumn->addWidget(lanStatus, 1);
    _paneColumn->addWidget(_footer);
    row->addWidget(_pane);

    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("navigationContent"));
    _contentColumn = new QVBoxLayout(_content);
    _contentColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_content, 1);

    setMode(PaneMode::open);
    refresh();
}

void NavigationPane::setMode(PaneMode mode) {
    const bool changed = mode != _mode;
    _mode = mode;
    _pane->setVisible(mode != PaneMode::minimal);
    _pane->setFixedWidth(mode == PaneMode::open ? kOpenWidth : kCompactWidth);
    _logo->setVisible(mode == PaneMode::open);
    // The user section needs the open pane's room; the icon stands in for it.
    _user->setVisible(mode == PaneMode::open);
    _userIcon->setVisible(mode != PaneMode::open);
    _menuButton->setVisible(mode == PaneMode::compact);
    // A narrow pane has room for the LAN badge alone.
    _footer->findChild<QToolButton*>(QStringLiteral("lanStatusItem"))->setVisible(mode == PaneMode::open);
    _footer->findChild<LanStatusIndicator*>()->setCompact(mode != PaneMode::open);
    // The open pane shows all the menu would.
    if (mode == PaneMode::open && _menu) _menu->close();
    applyModeToItems();
    if (changed) emit modeChanged(mode);
}

void NavigationPane::applyModeToItems() {
    const bool open = _mode == PaneMode::open;
    for (QToolButton* item : _pane->findChildren<QToolButton*>()) {
        item->setToolButtonStyle(open ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

void NavigationPane::setBottomRoom(int room) {
    if (_bottomRoom == room) return;
    _bottomRoom = room;
    _contentColumn->setContentsMargins(0, 0, 0, room);
}

NavigationMenu* NavigationPane::menu() const { return _menu.data(); }

void NavigationPane::openMenu() {
    if (_menu) _menu->close();
    _menu = new NavigationMenu(this);
    _menu->openOver(QRect(mapToGlobal(QPoint(0, 0)), size()), layoutDirection() == Qt::RightToLeft);
}

QToolButton* NavigationPane::makeRouteItem(size_t index, const QString& nameSuffix, QWidget* parent) {
    auto* item = new RouteItem(parent);
    item->follow(index, nameSuffix);
    return item;
}

void NavigationPane::refresh() {
    _footer->setVisible(localSettings().lanMode == QLatin1String("client"));
    // The fixed buttons' icons, tinted for the theme of this moment.
    const QRgb tint = Theme::colors().icon.rgba();
    if (_fixedIconsTint != tint) {
        _menuButton->setIcon(Icons::icon(Icons::kMenu));
        _userIcon->setIcon(Icons::icon(Icons::kContact));
        _fixedIconsTint = tint;
    }
    updateItems();
    showBody();
}

void NavigationPane::updateItems() {
    const QString suffix = QStringLiteral("_screen_button");
    const int count = int(routes().allRoutes().size());
    // The items there are follow the table's routes; only a table of
    // another length adds or removes some.
    while (_itemColumn->count() > count) {
        QLayoutItem* entry = _itemColumn->takeAt(_itemColumn->count() - 1);
        delete entry->widget();
        delete entry;
    }
    for (int i = 0; i < _itemColumn->count(); ++i)
        static_cast<RouteItem*>(_itemColumn->itemAt(i)->widget())->follow(size_t(i), suffix);
    for (int i = _itemColumn->count(); i < count; ++i)
        _itemColumn->addWidget(makeRouteItem(size_t(i), suffix, _items));
    applyModeToItems();
}

void NavigationPane::showBody() {
    const Route& route = routes().currentRoute();
    // The screen stays while the same route stays current with the same
    // verdict and title, also across rebuilds of the table; a new language
    // or theme builds it again so that its texts and colours are chosen anew.
    const ScreenKey key{route.identifier, route.enabled, route.title, kalvo::locale().currentIndex(), Theme::isDark()};
    if (_body && _bodyKey == key) return;
    if (_body) {
        _contentColumn->removeWidget(_body);
        _shelf.put(_body.data(), _bodyKey);
    }
    _bodyKey = key;
    if (QWidget* kept = _shelf.take(key)) {
        _body = kept;
    } else {
        // A screen the user may not use shows nothing.
        _body = route.enabled ? buildRouteScreen(route, _content) : new QWidget(_content);
        if (_body->objectName().isEmpty()) _body->setObjectName(route.identifier + QStringLiteral("_body"));
    }
    _contentColumn->addWidget(_body);
    // Shown now rather than at the layout's next turn, and laid out to the
    // end (a scroll bar its content needs, what moves aside for it) before
    // anything is drawn: the screen's first frame is its final one, drawn
    // once, instead of a frame that moves or is drawn again just after.
    _body->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace kalvo
