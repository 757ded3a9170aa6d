// What start-up does when it cannot go on: log why, tell the user in a
// message box and end with a non-zero status, rather than run on without a
// window. The box names what failed: a copy of Kalvo that is already
// running, the clinic database file (with its path and SQLite's reason;
// never taken for a first start), or this computer's settings file, for
// which it offers to start with default settings instead.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QMessageBox;

namespace kalvo {

class StartupFailure {
public:
    static inline const QString kAlreadyRunning = QStringLiteral("Kalvo is already running on this computer");
    static inline const QString kStartWithDefaults = QStringLiteral("Start with default settings");
    static constexpr int kExitCode = 1;

    // The sentence shown for a start-up error.
    static QString message(const std::exception_ptr& error);
    // Whether the error is this computer's settings file failing to load,
    // which the user may set aside and start without.
    static bool offersDefaultSettings(const std::exception_ptr& error);

    // Logs the error and opens the message box; closing it calls
    // `exit(kExitCode)`. For a settings file that failed to load, and with
    // `startWithDefaults` given, the box also offers to start with default
    // settings, which calls `startWithDefaults` instead. Gives the box,
    // which deletes itself when closed.
    static QMessageBox* report(const std::exception_ptr& error, std::function<void(int)> exit,
                               std::function<void()> startWithDefaults = {});
};

}  // namespace kalvo
