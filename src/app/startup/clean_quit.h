// Quitting cleanly: when the application is asked to end (the window was
// closed, the tray's Exit destroyed it, or the process was asked to end by
// SIGTERM or SIGINT), the quit waits for a backup or restore under way to
// end (at most Interval::quitBackupWait), with the event loop running on; once the loop has ended, every
// statement still queued on the database worker runs, the connection closes
// and the worker joins, so no handed-over save is lost.
#pragma once

class QCoreApplication;

namespace kalvo {

class CleanQuit {
public:
    // Holds a quit back while a backup or restore is under way, connects
    // the drain to the application's aboutToQuit and lets SIGTERM
    // and SIGINT end the event loop the same way closing the window does;
    // once.
    static void install(QCoreApplication& app);
    // The drain itself.
    static void drainDatabase();
};

}  // namespace kalvo
