// The navigation state: the route table built from the main screens' table
// (screen_table.h) with each screen's verdict for the current user, the
// current screen and its history, and the stack of open editing panels (the
// last one in front).
#pragma once

#include <QList>
#include <memory>
#include <optional>
#include <vector>

#include "app/panels/panel.h"
#include "app/shell/app_notification.h"
#include "app/shell/route.h"
#include "app/shell/screen_table.h"
#include "core/observable.h"

namespace kalvo {

using PanelList = QList<std::shared_ptr<Panel>>;

class Routes {
public:
    static constexpr double kDefaultPanelWidth = 480;

    // Follows the logged-in state from creation and rebuilds the table at
    // every change.
    Routes();
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    ObservableState<PanelList> panels{{}};
    ObservableState<bool> panelsMinimized{false};
    ObservableState<int> routesVersion{0};
    ObservableState<double> panelWidth{kDefaultPanelWidth};
    ObservableState<std::optional<AppNotification>> notification{std::nullopt};
    int notificationCount = 0;
    ObservableState<bool> compactPane{false};
    ObservableState<int> currentIndex{0};
    QList<int> history;

    // The table, built on first use; route objects stay the same until the
    // next rebuild.
    const std::vector<std::shared_ptr<Route>>& allRoutes();
    std::vector<std::shared_ptr<Route>> genAllRoutes();
    // Rebuilds the table for the current user and bumps routesVersion.
    void updateRoutes();

    // The screens the table is built from: the main screens, unless a test
    // gave others. Giving them rebuilds the table.
    const std::vector<MainScreen>& screens() const { return _screens; }
    void setScreens(std::vector<MainScreen> screens);
    // The position of the route with exactly this identifier, -1 for none.
    int indexOf(const QString& identifier);
    // Makes the route with this identifier current directly: no back-stack
    // entry, no closed panels, no reload. False when there is none.
    bool showScreen(const QString& identifier);
    // The screen that Control with `key` makes current, null for none.
    const MainScreen* screenWithShortcut(int key) const;

    // The route at currentIndex, the first one when out of range.
    const Route& currentRoute();
    // Makes a route current (compared by identity), closing every panel.
    void navigate(const Route& route);
    void goBack();
    // The first route with exactly this identifier.
    const Route* getByIdentifier(const QString& identifier);

    // Brings an open panel with the same identifier to the front instead of
    // opening a second one; the offered panel is then dropped.
    void openPanel(std::shared_ptr<Panel> panel);
    void closePanel(const QString& id);
    void bringPanelToFront(int index);
    // The message is dropped; only the counter is published.
    void showNotification(const QString& message);

    // The front panel, none when none is open.
    std::shared_ptr<Panel> frontPanel() const;

private:
    Route makeRoute(const MainScreen& screen, bool enabled);
    void runReload(const ScreenReload& reload);
    void runSelection();

    std::vector<MainScreen> _screens;
    std::vector<std::shared_ptr<Route>> _allRoutes;
    bool _built = false;
    std::optional<bool> _lastLoggedIn;
};

Routes& routes();

}  // namespace kalvo
