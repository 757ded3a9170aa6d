/*
 * Checks what was typed, hands a log-in to the injected callback and turns outcomes into the texts
 * the form shows. A log-in leaves through loginButton and comes back through finishedLoginProcess,
 * whose clearing of the progress text lets Enter and tab changes work again.
 */
#include "services/accounts/login_controller.h"

#include "core/errors.h"
#include "services/accounts/offline_login_service.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

LoginController::LoginController(Activate activate) : _activate(std::move(activate)) {}

void LoginController::loginButton() {
    // Nothing is trimmed: blanks count as typed.
    if (username().isEmpty() || password().isEmpty()) {
        errorText.set(QStringLiteral("Please enter both username and password"));
        return;
    }
    if (_activate) _activate(username(), password());
}

void LoginController::resetButton() {
    try {
        errorText.set(QString());
        progressText.set(QStringLiteral("Resetting password"));
        if (username().isEmpty()) {
            errorText.set(QStringLiteral("Please enter your username."));
            progressText.set(QString());
            return;
        }
        errorText.set(
            QStringLiteral("In offline mode, please contact your system administrator to reset your password."));
        progressText.set(QString());
    } catch (...) {
        // The kalvo:: prefix is needed: inside the class the member errorText hides the free
        // function of that name.
        const QString error = kalvo::errorText(std::current_exception());
        logger("Error during resetting password: " + error, currentStackTrace());
        errorText.set("Error while resetting password: " + error);
        progressText.set(QString());
    }
}

void LoginController::finishedLoginProcess(const QString& error) {
    progressText.set(QString());
    errorText.set(error);
    if (error.isEmpty()) password.set(QString());
}

void LoginController::fieldSubmit() {
    if (isBusy()) return;
    if (tabIndex() == kLoginTab)
        loginButton();
    else if (tabIndex() == kResetPasswordTab)
        resetButton();
}

void LoginController::selectTab(int index) {
    if (isBusy()) return;
    tabIndex.set(index);
}

LoginController& loginCtrl() {
    // offlineLogin() is called inside the callback, at log-in time, because building that service
    // calls loginCtrl(). Calling it during this initialization would enter the same static again.
    // The object is not deleted, so the reference stays valid.
    static LoginController* controller = new LoginController(
        [](const QString& username, const QString& password) { offlineLogin().activate(username, password); });
    return *controller;
}

}  // namespace kalvo
