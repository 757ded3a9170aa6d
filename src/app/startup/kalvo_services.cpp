/*
 * Hands the application's concrete services to the seams, function slots and screen registry
 * through which other code reaches them. The core and widget seams go in first, then the current
 * user, the log-in hooks and the start-up and loading functions, and last the panels and screens.
 * Loaders and screens are passed as lambdas, so installing them does no loading and builds no
 * widget. The closing check has to see the finished set.
 */
#include "app/startup/kalvo_services.h"

#include "app/panels/data_table_panels.h"
#include "app/panels/patient_panel.h"
#include "app/shell/route_loaders.h"
#include "app/shell/routes.h"
#include "app/shell/screen_registry.h"
#include "app/startup/startup_services.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "features/accounts/initial_registration_screen.h"
#include "features/accounts/login.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/initialize_stores.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/patients/patients_screen.h"
#include "features/settings/global_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/permissions.h"
#include "services/accounts/session_hooks.h"
#include "services/core_seams.h"
#include "utils/seam.h"

namespace kalvo {

namespace {

// The log-in flow's hooks into the program's stores and panel stack.
class ProgramSessionHooks : public SessionHooks {
public:
    Pending<void> initializeStores() override {
        // The qualified name reaches the namespace function; unqualified, the call would find this
        // method and recurse without end. The first loads are chained, so they begin only after
        // the stores have initialised without failing.
        return kalvo::initializeStores().then([] { return firstStoreLoads(); });
    }
    void closeAllPanels() override { routes().panels.set({}); }
    void updateDoctorFilter() override { appointments().updateDoctorFilter(); }
};

}  // namespace

void installKalvoServices() {
    installCoreSeams();
    installWidgetSeams();
    // The accounts service replaces the "nobody logged in" default of the
    // current user before anything reads it.
    setCurrentUserInfo(sharedLocalAuth());
    sessionHooksSeam().install(std::make_shared<ProgramSessionHooks>());

    StartupServices& startup = startupServices();
    // Each lambda looks its service up when the step runs, not while it is being installed.
    startup.initializeStores = [] { return initializeStores(); };
    startup.initializeOfflineSetup = [] { return offlineSetup().initialize(); };
    startup.initializeOfflineUsers = [] { return offlineUsers().initialize(); };
    startup.initializeOfflineLogin = [] { return offlineLogin().initialize(); };
    startup.installPermissionsCallback = [](std::function<void()> onUpdate) {
        // Assignment replaces the callback set before, so one listener is held at a time.
        permissions().onUpdate = std::move(onUpdate);
    };

    // What choosing a main screen reads again.
    RouteLoaders& loaders = routeLoaders();
    loaders.loadDoctors = [] { return doctors().load(); };
    loaders.loadPatients = [] { return patients().load(); };
    loaders.loadAppointments = [] { return appointments().load(); };
    loaders.loadLabworks = [] { return labworks().load(); };
    loaders.loadExpenses = [] { return expenses().load(); };
    loaders.loadGlobalSettings = [] { return globalSettings().load(); };

    // What the data tables know of the open panels.
    openPanelsSeam().install(std::make_shared<PanelStackPanels>());

    // The record screens and panels.
    installPatientOpener();
    // A factory, not an instance: each call builds a new screen without a parent, so the caller
    // has to take ownership.
    screenRegistry().registerScreen(QStringLiteral("patients"), [] { return new PatientsScreen(); });

    screenRegistry().registerScreen(QStringLiteral("loginScreen"), [] { return new Login(); });
    screenRegistry().registerScreen(QStringLiteral("initialRegistration"),
                                    [] { return new InitialRegistrationScreen(); });

    // Must stay last: a seam installed below this call would still count as empty here.
    SeamSlot::checkAllInstalled();
}

}  // namespace kalvo
