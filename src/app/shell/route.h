// One entry of the route table: a main screen with its icon, titles, the
// rule's verdict for the current user and what selecting it reloads.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kalvo {

// Builds a route's screen; the caller owns the widget.
using ScreenBuilder = std::function<QWidget*()>;

struct Route {
    QString icon;        // a name of the icon table
    QString title;       // looked up when the table was built
    QString identifier;
    ScreenBuilder builder;
    QString shortTitle;     // "" puts the route in the bottom bar's "more" menu
    bool enabled = false;   // evaluated when the table was built
    std::function<void()> onSelect;
};

}  // namespace kalvo
