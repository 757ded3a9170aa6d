#include "app/shell/back_button.h"

#include "app/shell/routes.h"
#include "common_widgets/icons.h"
#include "services/localization/localization.h"

namespace kalvo {

BackButton::BackButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("backButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // The same English word in every language.
    setToolTip(QStringLiteral("Back"));
    connect(this, &QToolButton::clicked, this, [] { routes().goBack(); });
    // The history changes only together with the current route.
    _routeChanges = routes().currentIndex.stream().listen([this](const int&) { refresh(); });
    _languageChanges = kalvo::locale().changes().listen([this](const int&) { refresh(); });
    refresh();
}

void BackButton::refresh() {
    const bool rtl = kalvo::locale().s().direction() == Direction::rtl;
    _arrow = rtl ? QStringLiteral("forward") : QStringLiteral("back");
    setIcon(Icons::icon(_arrow));
    // Hidden widgets take no room in their layout.
    setVisible(!routes().history.isEmpty());
}

}  // namespace kalvo
