#include "app/shell/route_loaders.h"

namespace kalvo {

namespace {

// What an empty slot does: nothing to reload, no range to reset.
class NoReloads : public RouteLoaders {
public:
    Pending<void> loadDoctors() override { return Pending<void>::resolved(); }
    Pending<void> loadPatients() override { return Pending<void>::resolved(); }
    Pending<void> loadAppointments() override { return Pending<void>::resolved(); }
    Pending<void> loadLabworks() override { return Pending<void>::resolved(); }
    Pending<void> loadExpenses() override { return Pending<void>::resolved(); }
    Pending<void> loadGlobalSettings() override { return Pending<void>::resolved(); }
    void resetStatsRange() override {}
};

Seam<RouteLoaders> slot(QStringLiteral("route loaders"),
                        [] { return std::shared_ptr<RouteLoaders>(std::make_shared<NoReloads>()); });

}  // namespace

Pending<void> RouteLoaders::run(Load load) {
    try {
        return (routeLoaders().*load)();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
}

Seam<RouteLoaders>& routeLoadersSeam() { return slot; }

RouteLoaders& routeLoaders() { return slot(); }

}  // namespace kalvo
