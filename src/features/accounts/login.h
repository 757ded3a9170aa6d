// Login: the screen a Doctor PC shows while nobody is logged in and an
// administrator account exists: the language choice, the log-in tab and the
// reset-password tab (which only sends users to their administrator). Its
// state is the login controller, which outlives the screen. Every widget is
// built once and refreshed in place from the controller, so typed text,
// caret and focus stay across a change of state.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace kalvo {

class InfoBar;
class LoginController;
class PartSwitcher;

class Login : public QWidget {
    Q_OBJECT
public:
    explicit Login(LoginController& controller, QWidget* parent = nullptr);
    // Over the process-wide login controller.
    explicit Login(QWidget* parent = nullptr);

private:
    // The body of one tab: its fields, then its button or, while an
    // operation runs, the progress bar and text.
    struct TabBody {
        QWidget* body = nullptr;
        QLabel* usernameLabel = nullptr;
        QLineEdit* username = nullptr;
        PartSwitcher* footer = nullptr;
        QPushButton* button = nullptr;
        QLabel* progressText = nullptr;
    };

    void buildHeader(QVBoxLayout* layout);
    QWidget* buildContent();
    void buildLoginTab();
    void buildResetTab();
    void buildTabContainer(TabBody& tab, const QString& key, const QList<QWidget*>& fields);
    QWidget* usernameField(TabBody& tab);
    QWidget* passwordField();
    void fieldSubmit();

    void refresh();
    void refreshLanguages();
    void refreshTabs();
    void refreshBody(TabBody& tab, bool busy);
    void refreshPassword(bool busy);
    void applyDirection();

    LoginController& _ctrl;
    QComboBox* _languages = nullptr;
    InfoBar* _errorBar = nullptr;
    QTabBar* _tabs = nullptr;
    PartSwitcher* _bodies = nullptr;
    TabBody _loginTab;
    TabBody _resetTab;
    QLabel* _passwordLabel = nullptr;
    QLineEdit* _password = nullptr;
    QAction* _passwordVisibility = nullptr;
    // The box that had focus when an operation began; it gets it back after.
    QWidget* _refocus = nullptr;
    bool _wasBusy = false;
};

}  // namespace kalvo
