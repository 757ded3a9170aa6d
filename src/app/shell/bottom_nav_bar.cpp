/*
 * Builds a strip with one button for each route that has a short title, then a divider and a
 * button whose menu offers the routes without one. The constructor makes the lasting parts, then
 * follows the current route index and the routes version. Each delivery discards the row and
 * builds it anew, so a change of selection means new buttons. The menu outlives these rebuilds and
 * is filled at each click on its button.
 */
#include "app/shell/bottom_nav_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/shell/bottom_nav_bar_button.h"
#include "app/shell/routes.h"
#include "common_widgets/acrylic_surface.h"
#include "common_widgets/icons.h"
#include "common_widgets/popup_placement.h"
#include "common_widgets/theme.h"

namespace kalvo {

BottomNavBar::BottomNavBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomNavBar"));
    setFixedHeight(kHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 1, 0, 0);  // room for the line along the top
    _surface = new AcrylicSurface(this);
    _surface->setRadius(0);
    outer->addWidget(_surface);
    _row = new QHBoxLayout(_surface);
    _row->setContentsMargins(4, 1, 4, 0);
    _row->setSpacing(0);

    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("bottomNavMoreMenu"));

    _following.push_back(routes().currentIndex.stream().listen([this](const int&) { rebuild(); }));
    _following.push_back(routes().routesVersion.stream().listen([this](const int&) { rebuild(); }));
    rebuild();
}

BottomNavBar::~BottomNavBar() = default;

QList<BottomNavBarButton*> BottomNavBar::buttons() const { return _surface->findChildren<BottomNavBarButton*>(); }

void BottomNavBar::rebuild() {
    // takeAt gives up the layout item but not its widget, which would otherwise stay a child of
    // the surface and still be found by buttons(). A stretch has no widget, and deleting null does
    // nothing.
    while (QLayoutItem* item = _row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _more = nullptr;
    const QString current = routes().currentRoute().identifier;
    // Equal room around every item.
    _row->addStretch(1);
    for (const auto& route : routes().allRoutes()) {
        if (route->shortTitle.isEmpty()) continue;
        _row->addWidget(new BottomNavBarButton(route->shortTitle, route->icon, route->identifier,
                                               route->identifier == current, _surface));
        // Two shares between items and one at each end: two titled routes give 1+2+2+2+1 = 8
        // shares, so 80 spare pixels leave 10 on either side of every item.
        _row->addStretch(2);
    }
    auto* divider = new QFrame(_surface);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(kHeight / 2);
    _row->addWidget(divider);
    _row->addStretch(2);

    _more = new QToolButton(_surface);
    _more->setObjectName(QStringLiteral("bottomNavMore"));
    _more->setAutoRaise(true);
    _more->setIcon(Icons::icon(QStringLiteral("more")));
    _more->setIconSize(QSize(20, 20));
    _more->setToolTip(QStringLiteral("More"));
    connect(_more, &QToolButton::clicked, this, [this] {
        fillMoreMenu();
        popup_placement::popupMenu(_menu, _more, popup_placement::Side::above);
    });
    _row->addWidget(_more);
    _row->addStretch(1);
}

void BottomNavBar::fillMoreMenu() {
    // Without this the entries would double at the second opening.
    _menu->clear();
    for (const auto& route : routes().allRoutes()) {
        if (!route->shortTitle.isEmpty()) continue;
        QAction* action = _menu->addAction(Icons::icon(route->icon), route->title);
        action->setObjectName(route->identifier + QStringLiteral("_more_entry"));
        // The action keeps the identifier and looks the route up when chosen, as the table may
        // change while the menu is open; a null or disabled route is ignored.
        const QString identifier = route->identifier;
        connect(action, &QAction::triggered, this, [this, identifier] {
            _menu->close();
            const Route* chosen = routes().getByIdentifier(identifier);
            if (chosen && chosen->enabled) routes().navigate(*chosen);
        });
    }
}

void BottomNavBar::paintEvent(QPaintEvent*) {
    // A faint line along the top.
    QPainter p(this);
    QColor line(128, 128, 128);
    line.setAlphaF(0.05);
    p.fillRect(QRect(0, 0, width(), 1), line);
}

}  // namespace kalvo
