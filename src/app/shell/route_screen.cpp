#include "app/shell/route_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kalvo {

QWidget* buildRouteScreen(const Route& route, QWidget* parent) {
    if (route.builder) {
        if (QWidget* screen = route.builder()) {
            screen->setParent(parent);
            return screen;
        }
    }
    auto* page = new QWidget(parent);
    page->setObjectName(route.identifier + QStringLiteral("_emptyScreen"));
    auto* column = new QVBoxLayout(page);
    auto* title = new QLabel(route.title, page);
    title->setObjectName(QStringLiteral("emptyScreenTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 1);
    return page;
}

}  // namespace kalvo
