// Entry point of Kalvo.
#include "app/kalvo_application.h"
#include "utils/logger.h"

int main(int argc, char** argv) {
    kalvo::KalvoApplication app(argc, argv);
    kalvo::installConsolePrinter();
    kalvo::logger("The application window is not built yet.");
    return 0;
}
