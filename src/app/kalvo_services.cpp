/*
 * Binds the concrete services and stores to the function slots that start-up, screen changes and
 * session events call, so those callers need not know the features. Apart from localAuth() and the
 * registrations, nothing runs here: the lambdas fetch their service when they are called. The
 * slots therefore have to be filled before the first of those callers runs.
 */
#include "app/kalvo_services.h"

#include "app/data_table_panels.h"
#include "app/route_loaders.h"
#include "app/routes.h"
#include "app/screen_registry.h"
#include "app/startup_services.h"
#include "features/accounts/initial_registration_screen.h"
#include "features/accounts/login.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/settings/global_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/permissions.h"
#include "services/accounts/session_hooks.h"
#include "utils/initialize_stores.h"

namespace kalvo {

void installKalvoServices() {
    // The accounts service replaces the "nobody logged in" default of the
    // current user before anything reads it.
    localAuth();

    // Bound by reference, as are the loaders and session hooks below: the assignments must reach
    // the shared object, not a local copy.
    StartupServices& startup = startupServices();
    startup.initializeStores = [] { return initializeStores(); };
    startup.initializeOfflineSetup = [] { return offlineSetup().initialize(); };
    startup.initializeOfflineUsers = [] { return offlineUsers().initialize(); };
    startup.initializeOfflineLogin = [] { return offlineLogin().initialize(); };
    // There is one onUpdate slot, so installing a second callback replaces the first.
    startup.installPermissionsCallback = [](std::function<void()> onUpdate) {
        permissions().onUpdate = std::move(onUpdate);
    };

    // What choosing a main screen reads again.
    RouteLoaders& loaders = routeLoaders();
    // Each loader hands back the result of load(), so the caller can follow how the reading ends.
    loaders.loadDoctors = [] { return doctors().load(); };
    loaders.loadPatients = [] { return patients().load(); };
    loaders.loadAppointments = [] { return appointments().load(); };
    loaders.loadLabworks = [] { return labworks().load(); };
    loaders.loadExpenses = [] { return expenses().load(); };
    loaders.loadGlobalSettings = [] { return globalSettings().load(); };

    SessionHooks& session = sessionHooks();
    // The first loads need initialized stores, so they are chained behind initializeStores, and
    // the returned result covers both steps. The start-up slot of the same name above initializes
    // only.
    session.initializeStores = [] { return initializeStores().then([] { return firstStoreLoads(); }); };
    // Setting an empty list notifies the listeners of the panel stream once for the whole closing.
    // Nothing is saved on this path.
    session.closeAllPanels = [] { routes().panels.set({}); };
    session.updateDoctorFilter = [] { appointments().updateDoctorFilter(); };

    // What the data tables know of the open panels.
    installOpenPanels(std::make_shared<PanelStackPanels>());

    // Registered as factories, so a screen's widget is made only when asked for, and anew each
    // time.
    screenRegistry().registerScreen(QStringLiteral("loginScreen"), [] { return new Login(); });
    screenRegistry().registerScreen(QStringLiteral("initialRegistration"),
                                    [] { return new InitialRegistrationScreen(); });
}

}  // namespace kalvo
