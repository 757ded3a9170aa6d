/*
 * Keeps the table of main screens, the current index, the back history and the stack of open
 * panels. The table is built on first use from the screen list, the user's permissions and the LAN
 * mode; updateRoutes replaces it whole and raises routesVersion. navigate and goBack change the
 * index, empty the panels and then run the new route's onSelect, which reloads data through the
 * installed RouteLoaders. A plain reference to a route lasts only until the next rebuild, unless a
 * shared_ptr keeps the route alive.
 */
#include "app/shell/routes.h"

#include "app/shell/route_loaders.h"
#include "app/shell/screen_registry.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

void startLoad(RouteLoaders::Load load) {
    RouteLoaders::run(load).catchError(
        [](std::exception_ptr e) { reportUnhandled(e, QStringLiteral("reloading a table")); });
}

// Each load starts after the previous one has finished; a failure is
// logged by whoever failed and does not stop the chain.
Pending<void> loadInTurn(const std::vector<RouteLoaders::Load>& loads) {
    Pending<void> chain = Pending<void>::resolved();
    for (const auto load : loads) {
        // The catch sits inside the step, so a failed load counts as finished and the next one
        // still starts.
        chain = chain.then([load] { return RouteLoaders::run(load).catchError([](std::exception_ptr e) {
            reportUnhandled(e, QStringLiteral("reloading a table"));
        }); });
    }
    return chain;
}

bool allowed(const QString& permission) {
    const CurrentUserInfo& user = currentUserInfo();
    return user.hasPermission(permission) || user.isAdmin();
}

// A screen without a permission is open to everyone; openOnReceptionistPc waives the permission
// only on a PC in client mode.
bool opens(const MainScreen& screen, bool receptionistPc) {
    if (screen.permission.isEmpty()) return true;
    return (screen.openOnReceptionistPc && receptionistPc) || allowed(screen.permission);
}

}  // namespace

Routes::Routes() : _screens(mainScreens()) {
    launch().loggedIn.observe(ObserverKey::named(this, "Routes::loggedIn"), [this](const bool& loggedIn) {
        // Rebuild at each change of the flag, in either direction.
        if (_lastLoggedIn == loggedIn) return;
        _lastLoggedIn = loggedIn;
        updateRoutes();
    });
    _lastLoggedIn = launch().loggedIn();
}

Route Routes::makeRoute(const MainScreen& screen, bool enabled) {
    Route r;
    r.icon = screen.icon;
    r.title = txt(screen.titleKey);
    r.identifier = screen.identifier;
    r.builder = screenRegistry().builderFor(screen.identifier);
    r.shortTitle = screen.shortTitleKey.isEmpty() ? QString() : txt(screen.shortTitleKey);
    r.enabled = enabled;
    // The reload rule is copied into the action, so it stays valid when setScreens replaces the
    // list it came from.
    r.onSelect = [this, reload = screen.reload] { runReload(reload); };
    return r;
}

void Routes::runReload(const ScreenReload& reload) {
    if (reload.resetsStatisticsRange) routeLoaders().resetStatsRange();
    if (reload.inTurn) {
        loadInTurn(reload.loads);
    } else {
        for (const auto load : reload.loads) startLoad(load);
    }
    // The rebuild follows as soon as the loads have been started; it does not wait for them to
    // finish.
    if (reload.rebuildsRoutes) updateRoutes();
}

std::vector<std::shared_ptr<Route>> Routes::genAllRoutes() {
    const bool receptionistPc = localSettings().lanMode == QLatin1String("client");
    std::vector<std::shared_ptr<Route>> table;
    for (const MainScreen& screen : _screens)
        table.push_back(std::make_shared<Route>(makeRoute(screen, opens(screen, receptionistPc))));
    return table;
}

void Routes::setScreens(std::vector<MainScreen> screens) {
    _screens = std::move(screens);
    updateRoutes();
}

int Routes::indexOf(const QString& identifier) {
    const auto& table = allRoutes();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i]->identifier == identifier) return static_cast<int>(i);
    }
    return -1;
}

// Changes only the index: unlike navigate it records no history, leaves the panels open and
// reloads nothing. An unknown identifier changes nothing and gives false.
bool Routes::showScreen(const QString& identifier) {
    const int index = indexOf(identifier);
    if (index < 0) return false;
    currentIndex.set(index);
    return true;
}

const MainScreen* Routes::screenWithShortcut(int key) const {
    for (const MainScreen& screen : _screens) {
        // A key of 0 means the screen has no shortcut, so a lookup of 0 finds nothing.
        if (screen.shortcutKey != 0 && screen.shortcutKey == key) return &screen;
    }
    return nullptr;
}

const std::vector<std::shared_ptr<Route>>& Routes::allRoutes() {
    if (!_built) {
        _allRoutes = genAllRoutes();
        _built = true;
    }
    return _allRoutes;
}

void Routes::updateRoutes() {
    _allRoutes = genAllRoutes();
    _built = true;
    // Raised last, so that listeners already read the new table.
    routesVersion.set(routesVersion() + 1);
}

// An index outside the table, possible after setScreens installs a shorter list, falls back to the
// first route. The table must hold at least one.
const Route& Routes::currentRoute() {
    const auto& table = allRoutes();
    const int i = currentIndex();
    if (i >= 0 && i < static_cast<int>(table.size())) return *table[static_cast<size_t>(i)];
    return *table.front();
}

// The route is matched by address, so pass the table's own object, as getByIdentifier returns it,
// not a copy. Choosing the current route does nothing, not even a reload.
void Routes::navigate(const Route& route) {
    const auto& table = allRoutes();
    int i = -1;
    for (size_t k = 0; k < table.size(); ++k) {
        if (table[k].get() == &route) {
            i = static_cast<int>(k);
            break;
        }
    }
    if (i == currentIndex()) return;
    // Saved before the index changes: going from 0 to 2 stores 0, which goBack later takes off
    // again without storing 2.
    history.push_back(currentIndex());
    currentIndex.set(i);
    panels.set({});
    runSelection();
}

void Routes::goBack() {
    if (history.isEmpty()) return;
    currentIndex.set(history.takeLast());
    panels.set({});
    runSelection();
}

void Routes::runSelection() {
    // Copied first: settings' action rebuilds the table it belongs to.
    const auto action = currentRoute().onSelect;
    if (action) runGuarded(action, QStringLiteral("route selection"));
}

const Route* Routes::getByIdentifier(const QString& identifier) {
    for (const auto& r : allRoutes()) {
        if (r->identifier == identifier) return r.get();
    }
    return nullptr;
}

// A panel whose identifier is already open is not added twice: the open one comes to the front and
// the new object is dropped.
void Routes::openPanel(std::shared_ptr<Panel> panel) {
    if (!panel) return;
    const PanelList& open = panels();
    for (int i = 0; i < open.size(); ++i) {
        if (open[i]->identifier == panel->identifier) {
            bringPanelToFront(i);
            return;
        }
    }
    PanelList next = open;
    next.push_back(std::move(panel));
    panels.set(next);
    panelsMinimized.set(false);
}

void Routes::closePanel(const QString& id) {
    PanelList next = panels();
    // Compares the record's id, not the panel's identifier, and removes every panel that matches.
    next.removeIf([&id](const std::shared_ptr<Panel>& p) { return p->recordId() == id; });
    panels.set(next);
}

void Routes::bringPanelToFront(int index) {
    PanelList next = panels();
    if (index < 0 || index >= next.size()) return;
    // The last entry is the front panel: index 0 of A, B, C gives B, C, A.
    next.push_back(next.takeAt(index));
    panels.set(next);
    panelsMinimized.set(false);
}

void Routes::showNotification(const QString&) {
    ++notificationCount;
    notification.set(AppNotification{notificationCount});
}

std::shared_ptr<Panel> Routes::frontPanel() const {
    const PanelList& open = panels();
    return open.isEmpty() ? nullptr : open.back();
}

Routes& routes() {
    static Routes instance;
    return instance;
}

}  // namespace kalvo
