/*
 * Lays out the back button, menu button, title and network actions in one row. The title and the
 * menu icon are filled by refresh from the login state, the route and the theme of that moment, so
 * it has to run again after any of them changes.
 */
#include "app/shell/app_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "app/shell/back_button.h"
#include "app/shell/layout_rules.h"
#include "app/shell/network_actions.h"
#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "common_widgets/txt.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"

namespace kalvo {

AppBar::AppBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(LayoutRules::kAppBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    _back = new BackButton(this);
    _back->setObjectName(QStringLiteral("backButton"));
    row->addWidget(_back);
    _menu = new QToolButton(this);
    _menu->setObjectName(QStringLiteral("appBarMenuButton"));
    _menu->setAutoRaise(true);
    _menu->setFixedSize(40, 40);
    _menu->setIconSize(QSize(18, 18));
    _menu->hide();
    connect(_menu, &QToolButton::clicked, this, &AppBar::menuRequested);
    row->addWidget(_menu);
    _title = new Txt(QString(), this);
    _title->setObjectName(QStringLiteral("appBarTitle"));
    _title->setMaxLines(1);
    _title->setOverflow(Txt::Overflow::ellipsis);
    _title->setTextScale(1.35);
    _title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The title takes all spare width, which keeps the actions at the far end.
    row->addWidget(_title, 1);
    _actions = new NetworkActions(this);
    _actions->setObjectName(QStringLiteral("globalActions"));
    row->addWidget(_actions);
    // Comes last because it writes to the menu button and the title, which must exist by then.
    refresh();
}

void AppBar::setMenuButtonVisible(bool visible) {
    // Asks whether the button would show if the bar did. Plain visibility is false for everything
    // in a hidden bar, so a request to hide the button would be skipped there.
    if (_menu->isVisibleTo(this) != visible) _menu->setVisible(visible);
}

void AppBar::refresh() {
    // Tinted for the theme of this moment.
    _menu->setIcon(Icons::icon(Icons::kMenu));
    _title->setText(launch().loggedIn() ? routes().currentRoute().title : txt(QStringLiteral("login")));
}

}  // namespace kalvo
