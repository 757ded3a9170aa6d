// The login form's state (loginCtrl): the typed user name and password, the
// error and progress texts, the selected tab and the hide-password flag. It
// outlives the login screen, which shows and edits it; the log-in service
// writes the progress and error texts while it works.
#pragma once

#include <QString>
#include <functional>

#include "core/observable.h"

namespace kalvo {

class LoginController {
public:
    using Activate = std::function<void(const QString& username, const QString& password)>;

    static constexpr int kLoginTab = 0;
    static constexpr int kResetPasswordTab = 1;

    // `activate` starts a log-in without being waited for.
    explicit LoginController(Activate activate);

    // The contents of the two text boxes.
    ObservableState<QString> username{QString()};
    ObservableState<QString> password{QString()};
    // "" hides the error bar.
    ObservableState<QString> errorText{QString()};
    // While not "", an operation runs and the form takes no input.
    ObservableState<QString> progressText{QString()};
    ObservableState<int> tabIndex{kLoginTab};
    ObservableState<bool> hidePassword{true};

    bool isBusy() const { return !progressText().isEmpty(); }

    void loginButton();
    // The reset-password tab's action; it changes no account.
    void resetButton();
    // Ends an operation; without an error (a log-in or a log-out) the
    // password box is emptied as well.
    void finishedLoginProcess(const QString& error = QString());
    // What Enter does in either box.
    void fieldSubmit();
    // Chooses a tab, only while no operation runs.
    void selectTab(int index);

private:
    Activate _activate;
};

// The process-wide login form state; its log-ins go to offlineLogin().
LoginController& loginCtrl();

}  // namespace kalvo
