// Record stores for tests, over a real SQLite file and real boxes in
// temporary folders. A StoreSet is a full set of its own, wired into what
// records read (lookups, index, user); destroying one and creating another
// over the same folders stands for a restart of the program. The program's
// own stores, the ones widgets read, are one set for the process: a test
// program starts them once over a TemporaryHome it keeps for its run, and
// empties them between cases.
#pragma once

#include <memory>

#include "core/box/box_store.h"
#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/wiring/initialize_stores.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "core/settings/global_settings.h"
#include "features/wiring/store_record_context.h"
#include "support/installed_record_context.h"
#include "support/temporary_home.h"
#include "support/wait_pending.h"

namespace kalvo::test {

class StoreSet {
public:
    explicit StoreSet(bool init = true)
        : settings(false, archived),
          doctors(false, archived),
          appointments(settings, false, archived),
          patients([this]() -> const Appointments& { return appointments; }, false, archived),
          expenses(false, archived),
          labworks(false, archived),
          context(patients, doctors, appointments, archived) {
        if (init) {
            doctors.init();
            patients.init();
            appointments.init();
            settings.init();
            labworks.init();
            expenses.init();
        }
    }
    ~StoreSet() {
        // Taking down: the boxes and the database close whatever is left.
        (void)runQueued();
        // Boxes and the database close as at the end of a run.
        if (settings.local) {
            BoxStore::instance().close(settings.local->mainBoxName());
            BoxStore::instance().close(settings.local->metaBoxName());
        }
        auto closing = db::DatabaseHelper::close();
        waitSettled(closing);
    }

    // Starts the program's stores as the program does and waits for their
    // first (empty) loads.
    static bool startProgramStores() {
        installStoreRecordContext();
        auto started = initializeStores();
        if (!waitSettled(started) || started.hasError()) return false;
        return waitSettled(firstStoreLoads()) && runQueued();
    }
    // Empties the program's stores' memory between tests.
    static void clearProgramStores() {
        kalvo::appointments().observableDict.clear();
        kalvo::patients().observableDict.clear();
        kalvo::doctors().observableDict.clear();
        QVERIFY(runQueued());
    }

    // Every first table load and the settings box load have finished.
    bool loaded() {
        return waitSettled(whenAll({doctors.firstLoad(), patients.firstLoad(), appointments.firstLoad(),
                                    expenses.firstLoad(), labworks.firstLoad()})) &&
               waitSettled(settings.loaded) &&
               runQueued();
    }

    ObservableState<bool> archived{false};
    GlobalSettings settings;
    Doctors doctors;
    Appointments appointments;
    Patients patients;
    Expenses expenses;
    Labworks labworks;
    StoreRecordContext context;
    InstalledRecordContext readThrough{context, appointments.index, context};
};

}  // namespace kalvo::test
