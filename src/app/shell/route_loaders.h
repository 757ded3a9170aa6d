// What selecting a main screen reloads. The program fills these in with the
// stores' loads before start-up (installKalvoServices); a slot left empty
// does nothing. Tests put recording fakes here.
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
