// InitialRegistrationScreen: the first start of a Doctor PC, before any
// account exists: creates the administrator account and logs it in. Its
// texts are fixed English texts. The widgets are built once; a change of
// its state (busy, the error, the shown password) refreshes them in place,
// so what was typed, the caret and the focus stay.
#pragma once

#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kalvo {

class InfoBar;
class OfflineSetupService;
class ProgressRing;

class InitialRegistrationScreen : public QWidget {
    Q_OBJECT
public:
    explicit InitialRegistrationScreen(OfflineSetupService& setup, QWidget* parent = nullptr);
    // Over the process-wide set-up service.
    explicit InitialRegistrationScreen(QWidget* parent = nullptr);

    bool isBusy() const { return _state.busy; }
    QString errorText() const { return _state.error; }

private:
    struct State {
        bool busy = false;
        QString error;
        bool showPassword = false;
    };

    QLineEdit* addField(QVBoxLayout* layout, const QString& label, const QString& placeholder,
                        const QString& key);
    void registerAdministrator();
    void setState(State state);
    void refresh();

    OfflineSetupService& _setup;
    InfoBar* _errorBar;
    QLineEdit* _username;
    QLineEdit* _email;
    QLineEdit* _password;
    QLineEdit* _confirmation;
    QAction* _eye;
    QPushButton* _create;
    ProgressRing* _ring;
    State _state;
};

}  // namespace kalvo
