#include "app/shell/route_loaders.h"

#include <QCoreApplication>
#include <QTimer>

#include "utils/freed_memory.h"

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

// The route loads running now.
int running = 0;

// Once the last running load has ended and what it told has been drawn
// (the delivery queue drains before the next timer), the memory the old
// records took goes back to the system.
void loadEnded() {
    if (--running > 0) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QTimer::singleShot(0, app, [] {
        if (running == 0) returnFreedMemory();
    });
}

Seam<RouteLoaders> slot(QStringLiteral("route loaders"),
                        [] { return std::shared_ptr<RouteLoaders>(std::make_shared<NoReloads>()); });

}  // namespace

Pending<void> RouteLoaders::run(Load load) {
    Pending<void> started = Pending<void>::resolved();
    try {
        started = (routeLoaders().*load)();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
    ++running;
    return started.finally(loadEnded);
}

Seam<RouteLoaders>& routeLoadersSeam() { return slot; }

RouteLoaders& routeLoaders() { return slot(); }

}  // namespace kalvo
