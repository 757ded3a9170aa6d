// Quitting cleanly: when the application is about to end (the window was
// closed, the tray's Exit destroyed it, or the process was asked to end by
// SIGTERM or SIGINT), a backup or restore under way ends first, then every
// statement still queued on the database worker runs, the connection closes
// and the worker joins, so no handed-over save is lost.
#pragma once

class QCoreApplication;

namespace kalvo {

class CleanQuit {
public:
    // Connects the drain to the application's aboutToQuit and lets SIGTERM
    // and SIGINT end the event loop the same way closing the window does;
    // once.
    static void install(QCoreApplication& app);
    // The drain itself.
    static void drainDatabase();
};

}  // namespace kalvo
