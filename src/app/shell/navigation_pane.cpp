#include "app/shell/navigation_pane.h"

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

QToolButton* makeItem(QWidget* parent) {
    auto* item = new QToolButton(parent);
    item->setAutoRaise(true);
    item->setCheckable(true);
    item->setFixedHeight(kItemHeight);
    item->setIconSize(QSize(18, 18));
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return item;
}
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
    const auto& table = routes().allRoutes();
    const std::shared_ptr<Route> chosen = table.at(index);
    QToolButton* item = makeItem(parent);
    item->setObjectName(chosen->identifier + nameSuffix);
    item->setText(chosen->title);
    item->setToolTip(chosen->title);
    item->setIcon(Icons::icon(chosen->enabled ? chosen->icon : Icons::kLock));
    item->setEnabled(chosen->enabled);
    item->setChecked(static_cast<int>(index) == routes().currentIndex());
    connect(item, &QToolButton::clicked, item, [chosen] {
        if (!chosen->enabled) return;
        // navigate compares by identity: hand it the table's own route
        // when the table was not rebuilt meanwhile.
        if (const Route* same = routes().getByIdentifier(chosen->identifier)) routes().navigate(*same);
    });
    return item;
}

void NavigationPane::refresh() {
    _footer->setVisible(localSettings().lanMode == QLatin1String("client"));
    // The fixed buttons' icons, tinted for the theme of this moment.
    _menuButton->setIcon(Icons::icon(Icons::kMenu));
    _userIcon->setIcon(Icons::icon(Icons::kContact));
    rebuildItems();
    showBody();
}

void NavigationPane::rebuildItems() {
    while (QLayoutItem* entry = _itemColumn->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const size_t count = routes().allRoutes().size();
    for (size_t i = 0; i < count; ++i)
        _itemColumn->addWidget(makeRouteItem(i, QStringLiteral("_screen_button"), _items));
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
        _contentColumn->addWidget(_body);
        _body->show();
        return;
    }
    // A screen the user may not use shows nothing.
    _body = route.enabled ? buildRouteScreen(route, _content) : new QWidget(_content);
    if (_body->objectName().isEmpty()) _body->setObjectName(route.identifier + QStringLiteral("_body"));
    _contentColumn->addWidget(_body);
}

}  // namespace kalvo
