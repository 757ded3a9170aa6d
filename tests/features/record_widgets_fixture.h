// The process-wide stores over a temporary home, started as the program
// starts them, for tests of widgets that read the stores. A test program
// makes one in initTestCase and drops it in cleanupTestCase, which stops
// the database worker.
#pragma once

#include <QTest>

#include "core/delivery_queue.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/initialize_stores.h"
#include "features/patients/patients.h"
#include "support/temporary_home.h"
#include "support/wait_pending.h"

namespace kalvo::test {

class GlobalStoresHome {
public:
    // Starts the global stores and waits for their first (empty) loads.
    bool start() {
        installStoreRecordContext();
        auto started = initializeStores();
        if (!waitSettled(started) || started.hasError()) return false;
        return waitSettled(firstStoreLoads()) && runQueued();
    }

    // Empties the stores' memory between tests.
    static void clear() {
        appointments().observableDict.clear();
        patients().observableDict.clear();
        doctors().observableDict.clear();
        runQueued();
    }

private:
    TemporaryHome _home;
};

}  // namespace kalvo::test
