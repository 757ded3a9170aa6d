// The screen of a route: what its builder makes.
#pragma once

#include "app/shell/route.h"

class QWidget;

namespace kalvo {

// The caller owns the widget.
QWidget* buildRouteScreen(const Route& route, QWidget* parent = nullptr);

}  // namespace kalvo
