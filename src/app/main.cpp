// Entry point of Kalvo: the start-up steps, then the event loop.
#include "app/clean_quit.h"
#include "app/kalvo_application.h"
#include "app/kalvo_startup.h"

int main(int argc, char** argv) {
    kalvo::KalvoApplication app(argc, argv);
    kalvo::CleanQuit::install(app);

    kalvo::KalvoStartup startup(kalvo::KalvoStartup::Options{});
    // A failed start-up has told the user and asked the loop to end.
    startup.start().subscribe([] {}, [](std::exception_ptr) {});
    return app.exec();
}
