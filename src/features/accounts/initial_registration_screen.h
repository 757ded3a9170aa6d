// InitialRegistrationScreen: the first start of a Doctor PC, before any
// account exists: creates the administrator account and logs it in. Its
// texts are fixed English texts.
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

    bool isBusy() const { return _busy; }
    QString errorText() const { return _error; }

private:
    QLineEdit* addField(QVBoxLayout* layout, const QString& label, const QString& placeholder,
                        const QString& key);
    void registerAdministrator();
    void setBusy(bool busy);
    void setError(const QString& error);
    void setShowPassword(bool show);

    OfflineSetupService& _setup;
    InfoBar* _errorBar;
    QLineEdit* _username;
    QLineEdit* _email;
    QLineEdit* _password;
    QLineEdit* _confirmation;
    QAction* _eye;
    QPushButton* _create;
    ProgressRing* _ring;
    bool _busy = false;
    bool _showPassword = false;
    QString _error;
};

}  // namespace kalvo
