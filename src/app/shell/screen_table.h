// The main screens, one row each in the order the navigation lists them:
// who may open a screen, its icon and titles, what choosing it reloads, the
// Control key that makes it current and its entry in the tray menu. The
// route table, the navigation, the keys and the tray all read this table
// and reach a screen by its identifier, never by its position.
#pragma once

#include <QString>
#include <vector>

#include "app/shell/route_loaders.h"

namespace kalvo {

// What choosing a screen reloads.
struct ScreenReload {
    // The statistics range goes back to the current month first.
    bool resetsStatisticsRange = false;
    // Each load starts after the previous one has finished; otherwise all
    // start at once.
    bool inTurn = true;
    std::vector<RouteLoaders::Load> loads{};
    // The route table is built again afterwards.
    bool rebuildsRoutes = false;
};

struct MainScreen {
    QString identifier{};
    // The permission that opens it (an administrator opens every screen);
    // "" opens it to everyone.
    QString permission{};
    // Open to everyone on a receptionist PC, whatever the permission.
    bool openOnReceptionistPc = false;
    QString icon{};  // a name of the icon table (common_widgets/icons)
    QString titleKey{};
    QString shortTitleKey{};  // "" puts it in the bottom bar's "more" menu
    ScreenReload reload{};
    // Control with this key (Qt::Key_1 ...) makes it current; 0 for none.
    int shortcutKey = 0;
    // Its entry in the tray menu, "" for none; entries go in the order of
    // their positions.
    QString trayLabel{};
    int trayPosition = 0;
};

// The program's main screens.
const std::vector<MainScreen>& mainScreens();

// The screens of `screens` that have a tray entry, in the tray's order.
std::vector<MainScreen> trayScreens(const std::vector<MainScreen>& screens);

}  // namespace kalvo
