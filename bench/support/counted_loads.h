// The program's route loads, counted, so a benchmark knows when the tables
// a screen's selection asked for have been read: install it over the
// program's loaders in their slot.
#pragma once

#include <QCoreApplication>
#include <memory>

#include "app/shell/route_loaders.h"

namespace kalvo::bench {

class CountedLoads : public RouteLoaders {
public:
    explicit CountedLoads(std::shared_ptr<RouteLoaders> loads) : _loads(std::move(loads)) {}
    Pending<void> loadDoctors() override { return counted(&RouteLoaders::loadDoctors); }
    Pending<void> loadPatients() override { return counted(&RouteLoaders::loadPatients); }
    Pending<void> loadAppointments() override { return counted(&RouteLoaders::loadAppointments); }
    Pending<void> loadLabworks() override { return counted(&RouteLoaders::loadLabworks); }
    Pending<void> loadExpenses() override { return counted(&RouteLoaders::loadExpenses); }
    Pending<void> loadGlobalSettings() override { return counted(&RouteLoaders::loadGlobalSettings); }
    void resetStatsRange() override { _loads->resetStatsRange(); }

    int started() const { return _started; }
    int running() const { return _running; }

private:
    Pending<void> counted(Load load) {
        ++_started;
        ++_running;
        return ((*_loads).*load)().finally(QCoreApplication::instance(), [this] { --_running; });
    }

    std::shared_ptr<RouteLoaders> _loads;
    int _started = 0;
    int _running = 0;
};

}  // namespace kalvo::bench
