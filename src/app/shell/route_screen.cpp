#include "app/shell/route_screen.h"

#include <QWidget>

namespace kalvo {

QWidget* buildRouteScreen(const Route& route, QWidget* parent) {
    QWidget* screen = route.builder ? route.builder() : nullptr;
    // Only a shell tested without its screens has routes that build nothing.
    if (!screen) return new QWidget(parent);
    screen->setParent(parent);
    return screen;
}

}  // namespace kalvo
