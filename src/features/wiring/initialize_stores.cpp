#include "features/wiring/initialize_stores.h"

#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "services/app_state/global_settings_instance.h"
#include "features/wiring/store_record_context.h"

namespace kalvo {

namespace {

// The program's stores as records read them, once initializeStores() has
// made them.
const StoreRecordContext* startedStores = nullptr;

// Installed at start-up, before the stores exist: they are made only once
// this computer's settings have loaded, so until then nothing is found.
class ProgramStores : public RecordLookup, public AppointmentIndex {
public:
    const Patient* findPatient(const QString& id) const override {
        return startedStores ? startedStores->findPatient(id) : nullptr;
    }
    const Doctor* findDoctor(const QString& id) const override {
        return startedStores ? startedStores->findDoctor(id) : nullptr;
    }
    QList<Appointment> ofPatient(const QString& patientId, AppointmentBucket bucket) const override {
        return startedStores ? startedStores->appointmentIndex().ofPatient(patientId, bucket) : QList<Appointment>();
    }
    QList<Appointment> ofDoctor(const QString& doctorId, AppointmentBucket bucket) const override {
        return startedStores ? startedStores->appointmentIndex().ofDoctor(doctorId, bucket) : QList<Appointment>();
    }
    DoneTotals doneTotalsOfPatient(const QString& patientId, bool withArchived) const override {
        return startedStores ? startedStores->appointmentIndex().doneTotalsOfPatient(patientId, withArchived)
                             : DoneTotals();
    }
    QString firstOfPatient(const QString& patientId, bool withArchived) const override {
        return startedStores ? startedStores->appointmentIndex().firstOfPatient(patientId, withArchived) : QString();
    }
    qsizetype countOfDoctor(const QString& doctorId, AppointmentBucket bucket, bool withArchived) const override {
        return startedStores ? startedStores->appointmentIndex().countOfDoctor(doctorId, bucket, withArchived) : 0;
    }
    // One past the index's own once the stores are there, so nothing cached
    // before they were is served after.
    quint64 generation() const override {
        return startedStores ? startedStores->appointmentIndex().generation() + 1 : 0;
    }
};

}  // namespace

Pending<void> initializeStores() {
    return localSettings().ready().then([] {
        doctors().init();
        patients().init();
        appointments().init();
        // Records find their patients, doctors and appointments through it.
        static StoreRecordContext context(patients(), doctors(), appointments(), showArchived());
        startedStores = &context;
        globalSettings().init();
        labworks().init();
        expenses().init();
    });
}

Pending<void> firstStoreLoads() {
    return whenAll({doctors().firstLoad(), patients().firstLoad(), appointments().firstLoad(),
                    labworks().firstLoad(), expenses().firstLoad()});
}

void installStoreRecordContext() {
    const auto stores = std::make_shared<ProgramStores>();
    recordLookupSeam().install(stores);
    appointmentIndexSeam().install(stores);
    archiveSwitchSeam().install(std::make_shared<ArchiveFlagSwitch>(showArchived()));
}

}  // namespace kalvo
