// Entry point of Kalvo: the start-up steps, then the event loop.
#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/clean_quit.h"
#include "app/startup/kalvo_application.h"
#include "app/startup/kalvo_services.h"
#include "app/startup/kalvo_startup.h"
#include "services/accounts/offline_setup_service.h"

int main(int argc, char** argv) {
    kalvo::KalvoApplication app(argc, argv);
    kalvo::CleanQuit::install(app);
    kalvo::installKalvoServices();

    kalvo::KalvoStartup::Options options;
    options.makeRootView = [] { return new kalvo::KalvoApp(&kalvo::offlineSetup().hasUsers); };
    // The tray jumps straight to a screen: no history, no reload.
    options.selectScreen = [](int index) { kalvo::routes().currentIndex.set(index); };
    // Saved or refreshed permission switches: new rules, same screen, drawn again.
    options.onPermissionsChanged = [] {
        kalvo::routes().updateRoutes();
        kalvo::routes().currentIndex.set(kalvo::routes().currentIndex());
    };
    kalvo::KalvoStartup startup(options);
    // A failed start-up has told the user and asked the loop to end.
    startup.start().subscribe([] {}, [](std::exception_ptr) {});
    return app.exec();
}
