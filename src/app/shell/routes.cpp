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
Pending<void> inTurn(std::vector<RouteLoaders::Load> loads) {
    Pending<void> chain = Pending<void>::resolved();
    for (auto& load : loads) {
        chain = chain.then([load] { return RouteLoaders::run(load).catchError([](std::exception_ptr e) {
            reportUnhandled(e, QStringLiteral("reloading a table"));
        }); });
    }
    return chain;
}

void resetStats() { routeLoaders().resetStatsRange(); }

bool allowed(const QString& permission) {
    const CurrentUserInfo& user = currentUserInfo();
    return user.hasPermission(permission) || user.isAdmin();
}

}  // namespace

Routes::Routes() {
    launch().loggedIn.observe(ObserverKey::named(this, "Routes::loggedIn"), [this](const bool& loggedIn) {
        // Rebuild at each change of the flag, in either direction.
        if (_lastLoggedIn == loggedIn) return;
        _lastLoggedIn = loggedIn;
        updateRoutes();
    });
    _lastLoggedIn = launch().loggedIn();
}

Route Routes::makeRoute(char16_t icon, const QString& titleKey, const QString& identifier,
                        const QString& shortTitleKey, bool enabled, std::function<void()> onSelect) const {
    Route r;
    r.icon = icon;
    r.title = txt(titleKey);
    r.identifier = identifier;
    r.builder = screenRegistry().builderFor(identifier);
    r.shortTitle = shortTitleKey.isEmpty() ? QString() : txt(shortTitleKey);
    r.enabled = enabled;
    r.onSelect = std::move(onSelect);
    return r;
}

std::vector<std::shared_ptr<Route>> Routes::genAllRoutes() {
    const bool receptionistPc = localSettings().lanMode == QLatin1String("client");
    std::vector<std::shared_ptr<Route>> table;
    auto add = [&table](Route r) { table.push_back(std::make_shared<Route>(std::move(r))); };

    add(makeRoute(0xE80F, "dashboard", "dashboard", "home", true, [] {
        resetStats();
        // Side by side, without waiting.
        startLoad(&RouteLoaders::loadPatients);
        startLoad(&RouteLoaders::loadAppointments);
    }));
    auto doctorsPatientsAppointments = [] {
        inTurn({&RouteLoaders::loadDoctors, &RouteLoaders::loadPatients, &RouteLoaders::loadAppointments});
    };
    add(makeRoute(0xEAD4, "doctors", "doctors", "", receptionistPc || allowed("doctors"), doctorsPatientsAppointments));
    add(makeRoute(0xE54E, "patients", "patients", "patients", allowed("patients"), doctorsPatientsAppointments));
    add(makeRoute(0xE787, "appointments", "calendar", "calendar", allowed("appointments"),
                  doctorsPatientsAppointments));
    add(makeRoute(0xE99C, "labworks", "labworks", "labworks", allowed("labwork"), [] {
        inTurn({&RouteLoaders::loadDoctors, &RouteLoaders::loadPatients, &RouteLoaders::loadLabworks});
    }));
    add(makeRoute(0xE496, "expenses", "expenses", "expenses", allowed("expenses"), [] {
        inTurn({&RouteLoaders::loadDoctors, &RouteLoaders::loadPatients, &RouteLoaders::loadExpenses});
    }));
    add(makeRoute(0xE999, "statistics", "statistics", "", allowed("reports"), [] {
        resetStats();
        inTurn({&RouteLoaders::loadDoctors, &RouteLoaders::loadPatients, &RouteLoaders::loadAppointments});
    }));
    add(makeRoute(0xE713, "settings", "settings", "", allowed("settings"), [this] {
        startLoad(&RouteLoaders::loadGlobalSettings);
        updateRoutes();
    }));
    return table;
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
    routesVersion.set(routesVersion() + 1);
}

const Route& Routes::currentRoute() {
    const auto& table = allRoutes();
    const int i = currentIndex();
    if (i >= 0 && i < static_cast<int>(table.size())) return *table[static_cast<size_t>(i)];
    return *table.front();
}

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
    next.removeIf([&id](const std::shared_ptr<Panel>& p) { return p->recordId() == id; });
    panels.set(next);
}

void Routes::bringPanelToFront(int index) {
    PanelList next = panels();
    if (index < 0 || index >= next.size()) return;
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
