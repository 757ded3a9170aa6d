// Entry point of Kalvo: runs the start-up steps built so far.
#include <QTimer>

#include "app/kalvo_application.h"
#include "core/errors.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

int main(int argc, char** argv) {
    kalvo::KalvoApplication app(argc, argv);
    kalvo::installConsolePrinter();

    // Nothing reads the settings before they have loaded.
    kalvo::localSettings().ready().subscribe(
        [] {
            kalvo::logger("The application window is not built yet.");
            QCoreApplication::exit(0);
        },
        [](std::exception_ptr error) {
            kalvo::logger("Could not load the settings of this computer: " + kalvo::errorText(error));
            QCoreApplication::exit(1);
        });
    return app.exec();
}
