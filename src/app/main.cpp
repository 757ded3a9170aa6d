// Entry point of Kalvo: the program bound, its start-up, then the event loop.
#include "app/startup/clean_quit.h"
#include "app/startup/kalvo_application.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"

int main(int argc, char** argv) {
    kalvo::KalvoApplication app(argc, argv);
    kalvo::CleanQuit::install(app);
    kalvo::KalvoProgram program;
    kalvo::KalvoStartup startup(program.startupOptions());
    // A failed start-up has told the user and asked the loop to end.
    startup.start().subscribe([] {}, [](std::exception_ptr) {});
    return app.exec();
}
