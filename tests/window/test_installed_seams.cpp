// The program's own binding fills every seam: this test starts with every
// slot empty (its entry point installs nothing), binds the program as
// main() does, and finds no slot empty, the accounts service as the
// current user and the program's stores and panels behind the log-in. A
// slot the binding does not know is logged by name, and so is each of the
// program's own slots used while empty.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "app/shell/route_loaders.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/startup_services.h"
#include "core/current_user.h"
#include "core/delivering_application.h"
#include "features/appointments/prescription_printer.h"
#include "features/wiring/record_context.h"
#include "features/wiring/record_openers.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/session_hooks.h"
#include "services/backups/local_backup_service.h"
#include "services/lan/lan_client_service.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/temporary_home.h"
#include "support/wait_pending.h"
#include "utils/seam.h"

using namespace kalvo;

namespace {

class Unknown {
public:
    virtual ~Unknown() = default;
};

// The slots of the program's own wiring, which only its start-up fills.
const QStringList& programSlots() {
    static const QStringList names{"session hooks",     "open panels",    "route loaders", "record lookup",
                                   "appointment index", "archive switch", "record openers"};
    return names;
}

// Empties the named slot while it lives, then puts back what it held.
class Emptied {
public:
    explicit Emptied(const QString& name) {
        if (name == "route loaders") _restore = empty(routeLoadersSeam());
        if (name == "record lookup") _restore = empty(recordLookupSeam());
        if (name == "appointment index") _restore = empty(appointmentIndexSeam());
        if (name == "archive switch") _restore = empty(archiveSwitchSeam());
        if (name == "record openers") _restore = empty(recordOpenersSeam());
    }
    ~Emptied() { _restore(); }

private:
    template <class I>
    static std::function<void()> empty(Seam<I>& seam) {
        std::shared_ptr<I> held = seam.install(nullptr);
        return [&seam, held] { seam.install(held); };
    }
    std::function<void()> _restore = [] {};
};

// Records which loads ran; the doctors' fails.
class RecordedLoads : public RouteLoaders {
public:
    QStringList loads;
    Pending<void> loadDoctors() override {
        loads << "doctors";
        return Pending<void>::failed(std::make_exception_ptr(std::runtime_error("table gone")));
    }
    Pending<void> loadPatients() override { return ran("patients"); }
    Pending<void> loadAppointments() override { return ran("appointments"); }
    Pending<void> loadLabworks() override { return ran("labworks"); }
    Pending<void> loadExpenses() override { return ran("expenses"); }
    Pending<void> loadGlobalSettings() override { return ran("settings"); }
    void resetStatsRange() override { loads << "stats range"; }

private:
    Pending<void> ran(const QString& name) {
        loads << name;
        return Pending<void>::resolved();
    }
};

// One call through the named slot, which has no effect beyond it.
void use(const QString& name) {
    if (name == "route loaders") routeLoaders().resetStatsRange();
    if (name == "record lookup") (void)RecordContext::findPatient("p1");
    if (name == "appointment index") (void)RecordContext::appointmentsOfDoctor("d1", AppointmentBucket::all);
    if (name == "archive switch") (void)RecordContext::showArchived();
    // A new appointment's panel opens over the store (in the test's own
    // folders) and is closed again.
    if (name == "record openers") {
        recordOpeners().openNewAppointment();
        routes().panels.set({});
    }
}

}  // namespace

class TestInstalledSeams : public QObject {
    Q_OBJECT
    // Where the stores that a panel opens over keep their files.
    test::TemporaryHome _home;

private slots:
    void theProgramsStartUpLeavesNoSlotEmpty() {
        for (const QString& name : programSlots()) QVERIFY2(SeamSlot::emptySlots().contains(name), qPrintable(name));
        QVERIFY(SeamSlot::emptySlots().contains("clock"));
        test::LogCapture log;
        const KalvoProgram program;
        QCOMPARE(SeamSlot::emptySlots(), QStringList());
        QVERIFY(!log.containsPlain("Start-up installed no"));
        QCOMPARE(&currentUserInfo(), static_cast<CurrentUserInfo*>(&localAuth()));
        // The stores talk to the program's LAN client.
        QCOMPARE(&lanClientHooks(), static_cast<LanClientHooks*>(sharedLanClientService().get()));
        QVERIFY(!dynamic_cast<NoStoresOrPanels*>(&sessionHooks()));
        // The operative details offer their print button.
        QVERIFY(prescriptionPrinter().canPrint());
        // Start-up is given the program's services, not the settings-only
        // stand-in it falls back on without them.
        const std::shared_ptr<StartupServices> services = program.startupOptions().services;
        QVERIFY(services);
        QCOMPARE(services, program.startupServices());
        QVERIFY(!dynamic_cast<SettingsOnlyStartup*>(services.get()));
    }

    // A restore replaced the data under the stores and the open panels: the
    // program closes the panels and reloads every store, one failed load
    // logged and the others still run.
    void aRestoreClosesThePanelsAndReloadsEveryStore() {
        const KalvoProgram program;
        const auto recorded = std::make_shared<RecordedLoads>();
        test::InstalledSeam<RouteLoaders> loads(routeLoadersSeam(), recorded);
        recordOpeners().openNewAppointment();
        QCOMPARE(routes().panels().size(), 1);
        test::LogCapture log;
        backupRestored().notifyObservers({});
        QVERIFY(test::runQueued());
        QVERIFY(routes().panels().isEmpty());
        QCOMPARE(recorded->loads,
                 (QStringList{"doctors", "patients", "appointments", "labworks", "expenses", "settings"}));
        QVERIFY(log.containsPlain("Error reloading after a restore: table gone"));
    }

    void aSlotTheStartUpLeavesEmptyIsLogged() {
        Seam<Unknown> unknown(QStringLiteral("unknown service"), [] { return std::make_shared<Unknown>(); });
        test::LogCapture log;
        const KalvoProgram program;
        QCOMPARE(SeamSlot::emptySlots(), QStringList{"unknown service"});
        QVERIFY(log.containsPlain("Start-up installed no unknown service"));
    }

    void aProgramSlotUsedWhileEmptyLogsItsName_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"route loaders", "record lookup", "appointment index", "archive switch", "record openers"})
            QTest::newRow(name) << QString(name);
    }
    void aProgramSlotUsedWhileEmptyLogsItsName() {
        QFETCH(QString, name);
        const KalvoProgram program;
        test::LogCapture log;
        use(name);
        QVERIFY(log.plainMessages().isEmpty());
        {
            Emptied emptied(name);
            use(name);
            QCOMPARE(log.plainMessages(), QStringList{"No " + name + " is installed; a stand-in does its work"});
        }
        QVERIFY(SeamSlot::checkAllInstalled());
    }
};

// Not the usual test entry point, which fills the seams itself.
int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestInstalledSeams tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_installed_seams.moc"
