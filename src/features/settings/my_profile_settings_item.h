// MyProfileSettingsItem: the settings card in which the logged-in user
// changes their own user name and password. Results and errors come up as
// small dialogs over the card.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kalvo {

class ContentDialog;
class Expander;
class LocalAuthService;

class MyProfileSettingsItem : public QWidget {
    Q_OBJECT
public:
    explicit MyProfileSettingsItem(LocalAuthService& auth, QWidget* parent = nullptr);
    // Over the process-wide accounts service.
    explicit MyProfileSettingsItem(QWidget* parent = nullptr);

    Expander* expander() const { return _expander; }
    // The result or error dialog while it is open.
    ContentDialog* dialog() const { return _dialog; }

private:
    void updateProfile();
    void updatePassword(const QString& password);
    void showError(const QString& message);
    void showSuccess();
    void showDialog(const QString& title, const QString& text);

    LocalAuthService& _auth;
    Expander* _expander;
    QLineEdit* _username;
    QLineEdit* _password;
    QPointer<ContentDialog> _dialog;
};

}  // namespace kalvo
