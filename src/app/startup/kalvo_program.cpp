#include "app/startup/kalvo_program.h"

#include "app/panels/data_table_panels.h"
#include "app/panels/panels_after_restore.h"
#include "app/panels/record_editors.h"
#include "common_widgets/open_panels.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/route_loaders.h"
#include "app/shell/routes.h"
#include "app/shell/screen_registry.h"
#include "app/startup/startup_services.h"
#include "common_widgets/inputs/standard_picker_dialogs.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "features/accounts/initial_registration_screen.h"
#include "features/accounts/login.h"
#include "features/appointments/appointments.h"
#include "features/appointments/prescription_printer.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/starting_day.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/doctors/doctors.h"
#include "features/doctors/doctors_screen.h"
#include "features/expenses/expenses.h"
#include "features/expenses/expenses_screen.h"
#include "features/wiring/initialize_stores.h"
#include "features/labwork/labworks.h"
#include "features/labwork/labworks_screen.h"
#include "features/lan/receptionist_login_screen.h"
#include "features/patients/patients.h"
#include "features/wiring/record_openers.h"
#include "features/patients/patients_screen.h"
#include "features/prescriptions/preview_prescription_printer.h"
#include "services/app_state/global_settings_instance.h"
#include "features/statistics/charts_controller.h"
#include "features/statistics/standard_range_dialog.h"
#include "features/statistics/stats_screen.h"
#include "features/settings/settings_screen.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/permissions.h"
#include "services/accounts/session_hooks.h"
#include "services/backups/interrupted_work.h"
#include "services/backups/local_backup_service.h"
#include "services/core_seams.h"
#include "services/lan/lan_client_service.h"
#include "services/lan/lan_host_service.h"
#include "utils/logger.h"
#include "utils/seam.h"

namespace kalvo {

namespace {

// The log-in flow's hooks into the program's stores and panel stack.
class ProgramSessionHooks : public SessionHooks {
public:
    Pending<void> initializeStores() override {
        return kalvo::initializeStores().then([] { return firstStoreLoads(); });
    }
    void closeAllPanels() override { routes().panels.set({}); }
    void updateDoctorFilter() override { appointments().updateDoctorFilter(); }
};

}  // namespace

// The program's services in the order start-up brings them up.
class ProgramStartup : public StartupServices {
public:
    Pending<QString> recoverInterruptedWork() override { return InterruptedWork::recoverBeforeTheDatabaseOpens(); }
    Pending<void> initializeStores() override { return kalvo::initializeStores(); }
    Pending<void> initializeOfflineSetup() override { return offlineSetup().initialize(); }
    Pending<void> initializeOfflineUsers() override { return offlineUsers().initialize(); }
    Pending<void> initializeOfflineLogin() override { return offlineLogin().initialize(); }
    Pending<void> initializeLocalBackup() override { return localBackup().initialize(); }
    Pending<void> initializeLanHost() override {
        // Made here, once the settings and the accounts are up, over the
        // endpoints in their slot then.
        if (!_lanHost)
            _lanHost = new LanHostService(localSettings(), localAuth(), lanHostEndpointsSeam()().endpoints(),
                                          LanHostLimits(), &takeStoredRecord);
        return _lanHost->initialize();
    }
    Pending<void> initializeLanClient() override { return lanClientService().initialize(); }
    Subscription followPermissions(std::function<void()> changed) override {
        return permissions().updated.stream().listen(
            [changed = std::move(changed)](const PermissionsUpdated&) { changed(); });
    }

    LanHostService* lanHost() const { return _lanHost; }

private:
    // A record a receptionist PC stored shows on this computer's screens at
    // once: its row is read into the store, not the whole table.
    static void takeStoredRecord(const QString& table, const QString& id) {
        Pending<void> taken = table == QLatin1String("patients") ? patients().takeStoredRows({id})
                                                                 : appointments().takeStoredRows({id});
        taken.subscribe([] { routes().showNotification(QString()); }, [](std::exception_ptr) {});
    }

    // Never destroyed: its sockets end with the process.
    LanHostService* _lanHost = nullptr;
};

namespace {

// What choosing a main screen reads again.
class StoreLoads : public RouteLoaders {
public:
    Pending<void> loadDoctors() override { return doctors().load(); }
    Pending<void> loadPatients() override { return patients().load(); }
    Pending<void> loadAppointments() override { return appointments().load(); }
    Pending<void> loadLabworks() override { return labworks().load(); }
    Pending<void> loadExpenses() override { return expenses().load(); }
    Pending<void> loadGlobalSettings() override { return globalSettings().load(); }
    void resetStatsRange() override { chartsCtrl().resetSelected(); }
};

}  // namespace

KalvoProgram::KalvoProgram()
    : _startup(std::make_shared<ProgramStartup>()),
      _sessionHooks(std::make_shared<ProgramSessionHooks>()),
      _routeLoaders(std::make_shared<StoreLoads>()),
      _recordOpeners(std::make_shared<PanelRecordEditors>()),
      _openPanels(std::make_shared<PanelStackPanels>()) {
    installCoreSeams();
    // The stores talk to the program's LAN client, in place of the
    // never-connected one of the core seams. It is made once the core seams
    // hold what it listens on.
    lanClientSeam().install(sharedLanClientService());
    // The date dialogs start their weeks on the clinic's day.
    pickerDialogsSeam().installIfEmpty(std::make_shared<StandardPickerDialogs>(
        [] { return startingDayFromSetting(globalSettings().get(GlobalSettings::kStartDayOfWeek).value); }));
    installWidgetSeams();
    // The accounts service replaces the "nobody logged in" default of the
    // current user before anything reads it.
    currentUserSeam().install(sharedLocalAuth());
    sessionHooksSeam().install(_sessionHooks);

    routeLoadersSeam().install(_routeLoaders);
    installStoreRecordContext();
    // A restore replaced the data under the stores and the open panels:
    // the panels with unsaved edits stay, the others close, and every
    // store reads its table again. The kept panels' edits then start from
    // the restored records.
    _restored = backupRestored().stream().listen([](const BackupRestored&) {
        PanelList kept;
        for (const std::shared_ptr<Panel>& panel : routes().panels())
            if (hasUnsavedEdits(*panel)) kept.push_back(panel);
        routes().panels.set(kept);
        RouteLoaders& loads = routeLoaders();
        std::vector<Pending<void>> reloads;
        for (Pending<void> load : {loads.loadDoctors(), loads.loadPatients(), loads.loadAppointments(),
                                   loads.loadLabworks(), loads.loadExpenses(), loads.loadGlobalSettings()})
            reloads.push_back(load.catchError(
                [](std::exception_ptr error) { logger("Error reloading after a restore: " + errorText(error)); }));
        whenAll(reloads).then([kept] {
            for (const std::shared_ptr<Panel>& panel : kept)
                if (routes().panels().contains(panel)) startEditFromStoredRecord(*panel);
        });
    });
    recordOpenersSeam().install(_recordOpeners);
    // The print button of the operative details opens the prescription's preview.
    prescriptionPrinterSeam().install(std::make_shared<PreviewPrescriptionPrinter>());

    // What the data tables know of the open panels.
    openPanelsSeam().install(_openPanels);
    // The LAN client keeps the versions an open panel's edit started from.
    sharedLanClientService()->setOpenRecords([](const QString& id) { return openPanels().holds(id); });

    screenRegistry().registerScreen(QStringLiteral("loginScreen"), [] { return new Login(); });
    screenRegistry().registerScreen(QStringLiteral("receptionistLogin"), [] { return new ReceptionistLoginScreen(); });
    screenRegistry().registerScreen(QStringLiteral("initialRegistration"),
                                    [] { return new InitialRegistrationScreen(); });
    screenRegistry().registerScreen(QStringLiteral("doctors"), [] { return new DoctorsScreen(); });
    screenRegistry().registerScreen(QStringLiteral("patients"), [] { return new PatientsScreen(); });
    screenRegistry().registerScreen(QStringLiteral("labworks"), [] { return new LabworksScreen(); });
    screenRegistry().registerScreen(QStringLiteral("expenses"), [] { return new ExpensesScreen(); });
    screenRegistry().registerScreen(QStringLiteral("calendar"), [] { return new CalendarScreen(); });
    rangeDialogSeam().install(std::make_shared<StandardRangeDialog>());
    screenRegistry().registerScreen(QStringLiteral("statistics"), [] { return new StatsScreen(); });
    screenRegistry().registerScreen(QStringLiteral("dashboard"), [] {
        return new DashboardScreen([] {
            if (const Route* statistics = routes().getByIdentifier(QStringLiteral("statistics")))
                routes().navigate(*statistics);
        });
    });
    screenRegistry().registerScreen(QStringLiteral("settings"), [] { return new SettingsScreen(); });

    SeamSlot::checkAllInstalled();
}

KalvoProgram::~KalvoProgram() = default;

std::shared_ptr<StartupServices> KalvoProgram::startupServices() const { return _startup; }

LanHostService* KalvoProgram::lanHost() const { return _startup->lanHost(); }

KalvoStartup::Options KalvoProgram::startupOptions() const {
    KalvoStartup::Options options;
    options.services = _startup;
    options.makeRootView = [] { return new KalvoApp(&offlineSetup().hasUsers); };
    // The tray jumps straight to a screen: no history, no reload.
    options.selectScreen = [](const QString& identifier) { routes().showScreen(identifier); };
    // Saved or refreshed permission switches: new rules, same screen, drawn again.
    options.onPermissionsChanged = [] {
        routes().updateRoutes();
        routes().currentIndex.set(routes().currentIndex());
    };
    return options;
}

}  // namespace kalvo
