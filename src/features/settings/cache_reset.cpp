/*
 * Gathers the local boxes that exist and clears them through one chain of pending results.
 */
#include "features/settings/cache_reset.h"

#include "core/box/save_local.h"
#include "core/errors.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "services/app_state/global_settings_instance.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

std::vector<std::shared_ptr<SaveLocal>> storesLocalBoxes() {
    std::vector<std::shared_ptr<SaveLocal>> boxes;
    for (const auto& local : {doctors().local, patients().local, appointments().local, labworks().local,
                              expenses().local, globalSettings().local}) {
        if (local) boxes.push_back(local);
    }
    return boxes;
}

Pending<void> resetLocalData(const std::vector<std::shared_ptr<SaveLocal>>& boxes) {
    // The resolved start gives the first box something to follow; for an empty list it makes the
    // reset complete without clearing anything.
    Pending<void> chain = Pending<void>::resolved();
    for (const auto& box : boxes) {
        // The lambda copies the shared pointer, so a box stays alive until its turn even if the
        // caller's vector is gone. Returning clear()'s result makes the next box wait for it.
        chain = chain.then([box] { return box->clear(); });
    }
    return chain.catchError([](std::exception_ptr error) {
        logger("Error clearing local data: " + errorText(error), currentStackTrace());
    });
}

}  // namespace kalvo
