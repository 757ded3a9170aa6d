// What start-up does when it cannot go on (for example the per-computer
// settings are locked by a copy of Kalvo that is already running): log why,
// tell the user in a message box and end with a non-zero status, rather
// than run on without a window.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QMessageBox;

namespace kalvo {

class StartupFailure {
public:
    static inline const QString kAlreadyRunning = QStringLiteral("Kalvo is already running on this computer");
    static constexpr int kExitCode = 1;

    // The sentence shown for a start-up error.
    static QString message(const std::exception_ptr& error);

    // Logs the error, opens the message box and calls `exit(kExitCode)` once
    // it is closed. Gives the box, which deletes itself when closed.
    static QMessageBox* report(const std::exception_ptr& error, std::function<void(int)> exit);
};

}  // namespace kalvo
