// Login: the screen a Doctor PC shows while nobody is logged in and an
// administrator account exists: the language choice, the log-in tab and the
// reset-password tab (which only sends users to their administrator). Its
// state is the login controller, which outlives the screen.
#pragma once

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTabBar;
class QVBoxLayout;

namespace kalvo {

class InfoBar;
class LoginController;
class MStreamBuilder;

class Login : public QWidget {
    Q_OBJECT
public:
    explicit Login(LoginController& controller, QWidget* parent = nullptr);
    // Over the process-wide login controller.
    explicit Login(QWidget* parent = nullptr);
    ~Login() override;

private:
    void buildHeader(QVBoxLayout* layout);
    void rebuildLanguages();
    void rebuildErrorBar();
    void rebuildTabs();
    void rebuildContent();
    QWidget* buildTabContainer(const QList<QWidget*>& fields, QWidget* buttons);
    QWidget* usernameField();
    QWidget* passwordField();
    void fieldSubmit();
    void applyDirection();

    LoginController& _ctrl;
    QComboBox* _languages = nullptr;
    InfoBar* _errorBar = nullptr;
    QTabBar* _tabs = nullptr;
    QWidget* _tabHost = nullptr;
    QWidget* _tabBody = nullptr;
    // Bodies taken out by a rebuild and not yet deleted; they go with the screen.
    QList<QPointer<QWidget>> _replacedBodies;
    MStreamBuilder* _contentBuilder = nullptr;
    MStreamBuilder* _languageBuilder = nullptr;
    MStreamBuilder* _errorBuilder = nullptr;
};

}  // namespace kalvo
