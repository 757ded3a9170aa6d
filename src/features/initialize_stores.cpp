/*
 * Starts the stores once the local settings are ready, and offers one result to wait on for the
 * first loads of five of them.
 */
#include "features/initialize_stores.h"

#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/settings/global_settings.h"
#include "features/store_record_context.h"

namespace kalvo {

Pending<void> initializeStores() {
    // The record context is made over the patients, doctors and appointments stores after their
    // init calls. Being static, it is built once and lives until the program ends.
    return localSettings().ready().then([] {
        doctors().init();
        patients().init();
        appointments().init();
        // Records find their patients, doctors and appointments through it.
        static StoreRecordContext context(patients(), doctors(), appointments(), showArchived());
        globalSettings().init();
        labworks().init();
        expenses().init();
    });
}

Pending<void> firstStoreLoads() {
    // The global settings are started above but are not part of this wait.
    return whenAll({doctors().firstLoad(), patients().firstLoad(), appointments().firstLoad(),
                    labworks().firstLoad(), expenses().firstLoad()});
}

}  // namespace kalvo
