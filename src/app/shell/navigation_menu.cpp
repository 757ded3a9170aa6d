/*
 * Builds the popup form of the navigation pane: a close button, the current user and one item per
 * route, stacked in a column. The constructor fills it and openOver then places and shows it. Each
 * control closes the popup through the same close(), which also ends the object's life.
 */
#include "app/shell/navigation_menu.h"

#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/icons.h"
#include "common_widgets/theme.h"

namespace kalvo {

NavigationMenu::NavigationMenu(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("navigationMenu"));
    // Closing destroys the menu, so whoever keeps a pointer to it needs one that clears itself, as
    // the pane's QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    // A click outside only closes it, as light dismiss does.
    setAttribute(Qt::WA_NoMouseReplay);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);

    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("navigationMenuClose"));
    _close->setAutoRaise(true);
    _close->setFixedSize(40, 40);
    _close->setIconSize(QSize(18, 18));
    _close->setIcon(Icons::icon(Icons::kMenu));
    connect(_close, &QToolButton::clicked, this, &QWidget::close);
    column->addWidget(_close);

    _user = new CurrentUser(this);
    _user->setObjectName(QStringLiteral("menuCurrentUserSection"));
    // Logging out closes the pane with its menu; the menu goes first.
    connect(_user->logoutButton(), &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(_user);
    column->addSpacing(8);

    const size_t count = routes().allRoutes().size();
    for (size_t i = 0; i < count; ++i) {
        // The item connected its own navigation in its constructor, before the close below, and Qt
        // runs slots in connection order: the screen changes first, then the menu closes.
        QToolButton* item = NavigationPane::makeRouteItem(i, QStringLiteral("_menu_item"), this);
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Choosing a screen closes the menu; a locked one does nothing.
        connect(item, &QToolButton::clicked, this, &QWidget::close);
        column->addWidget(item);
    }
    column->addStretch(1);
}

void NavigationMenu::openOver(const QRect& area, bool rightToLeft) {
    const int width = qMin(kWidth, area.width());
    // QRect::right() is left + width - 1, hence the + 1: an area from 0 with width 300 has right
    // 299, giving x = 300 - 280 = 20.
    const int x = rightToLeft ? area.right() + 1 - width : area.left();
    setGeometry(x, area.top(), width, area.height());
    show();
    setFocus(Qt::PopupFocusReason);
}

void NavigationMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeColors& c = Theme::colors();
    p.fillRect(rect(), c.surface);
    // A hairline along the edge that faces the content.
    p.setPen(QPen(c.border, 1));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The half pixel centres the one-pixel pen on a pixel column, so the line is not spread over
    // two.
    const qreal x = rtl ? 0.5 : width() - 0.5;
    p.drawLine(QPointF(x, 0), QPointF(x, height()));
}

}  // namespace kalvo
