/*
 * Turns the exception that stopped start-up into a log entry, a message box and an exit status.
 * report() gets the text from message() and returns while the box is still open, so an event loop
 * has to run for the box to be answered and the exit callback to be called.
 */
#include "app/startup_failure.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "app/main_window_setup.h"
#include "core/box/box_file_lock.h"
#include "utils/logger.h"

namespace kalvo {

QString StartupFailure::message(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. Anything but a
        // BoxLockedError, and a null pointer too, ends at the general sentence below.
        if (error) std::rethrow_exception(error);
    } catch (const BoxLockedError&) {
        return kAlreadyRunning;
    } catch (...) {
    }
    return QStringLiteral("Kalvo could not start: ") + errorText(error);
}

QMessageBox* StartupFailure::report(const std::exception_ptr& error, std::function<void(int)> exit) {
    const QString text = message(error);
    logger(QStringLiteral("Start-up stopped: ") + errorText(error));
    // The box is the only window: closing it must end with our status.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto* box = new QMessageBox(QMessageBox::Critical, MainWindowSetup::kTitle, text, QMessageBox::Close);
    box->setObjectName(QStringLiteral("startupFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's result is ignored: however the box is closed, the status is kExitCode.
    QObject::connect(box, &QMessageBox::finished, box, [exit = std::move(exit)](int) {
        if (exit) exit(kExitCode);
    });
    box->open();
    return box;
}

}  // namespace kalvo
