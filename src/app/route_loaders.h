// What selecting a main screen reloads. The stores and the statistics
// controller fill these in at start-up; tests put recording fakes here.
#pragma once

#include <functional>

#include "core/pending.h"

namespace kalvo {

struct RouteLoaders {
    using Load = std::function<Pending<void>()>;

    Load loadDoctors;
    Load loadPatients;
    Load loadAppointments;
    Load loadLabworks;
    Load loadExpenses;
    Load loadGlobalSettings;
    // Resets the statistics range to the current month.
    std::function<void()> resetStatsRange;

    // Runs a load; a missing one finishes at once, a throwing one fails.
    static Pending<void> run(const Load& load);
};

RouteLoaders& routeLoaders();

}  // namespace kalvo
