// What selecting a main screen reloads, behind the route loaders seam:
// the program binds the stores' loads (KalvoProgram), tests install
// recording fakes. Used while empty, the slot logs so and nothing is
// reloaded.
#pragma once

#include "core/pending.h"
#include "utils/seam.h"

namespace kalvo {

class RouteLoaders {
public:
    virtual ~RouteLoaders() = default;

    virtual Pending<void> loadDoctors() = 0;
    virtual Pending<void> loadPatients() = 0;
    virtual Pending<void> loadAppointments() = 0;
    virtual Pending<void> loadLabworks() = 0;
    virtual Pending<void> loadExpenses() = 0;
    virtual Pending<void> loadGlobalSettings() = 0;
    // Resets the statistics range to the current month.
    virtual void resetStatsRange() = 0;

    using Load = Pending<void> (RouteLoaders::*)();
    // Runs one load of the installed loaders; a throwing one fails.
    static Pending<void> run(Load load);
};

// The route loaders slot.
Seam<RouteLoaders>& routeLoadersSeam();
// The installed loaders.
RouteLoaders& routeLoaders();

}  // namespace kalvo
