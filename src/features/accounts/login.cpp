/*
 * Shows the log-in and reset-password forms and keeps them in step with a LoginController. The
 * constructor builds the widgets once, then follows the controller's values, the local settings
 * and the locale; their notifications lead to refresh(), which writes the present state into the
 * existing widgets. Input goes the other way: typed text, the eye and the tab choice go to the
 * controller, the language choice to the local settings. Since refresh() writes into the same
 * widgets that report input, the handlers listen to signals for user actions or the writes run
 * under a signal blocker, so a refresh is not taken for input.
 */
#include "features/accounts/login.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "common_widgets/app_logo.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/wheel_guard.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "features/accounts/part_switcher.h"
#include "services/accounts/login_controller.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

// Width and height of the form in pixels. The fixed square keeps the form from changing size when
// the tab changes or the progress replaces the button.
constexpr int kContentSize = 350;
// Part numbers in _bodies. They follow the order in which buildContent() calls buildLoginTab() and
// buildResetTab(), so swapping those calls means swapping these values.
constexpr int kLoginBody = 0;
constexpr int kResetBody = 1;
// Part numbers in the footer of a tab. They follow the order of the addPart calls in
// buildTabContainer(): the button row first, the progress column second.
constexpr int kButtonFooter = 0;
constexpr int kProgressFooter = 1;

ButtonStyle accentStyle() {
    ButtonStyle style;
    style.background = Theme::colors().accent;
    style.foreground = Theme::colors().accentText;
    return style;
}

QLabel* fieldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Puts a controller value into a box. After a key press textEdited has already given the
// controller the same text, so the refresh finds both equal; a password the controller has emptied
// differs and is written.
void showText(QLineEdit* edit, const QString& text) {
    // Only a text that differs is put in, so the caret stays while typing.
    if (edit->text() != text) edit->setText(text);
}

}  // namespace

Login::Login(QWidget* parent) : Login(loginCtrl(), parent) {}

// The controller is kept by reference and must outlive the screen. The widgets are built before
// follow() is called, because refresh() uses them without checking for null.
Login::Login(LoginController& controller, QWidget* parent) : QWidget(parent), _ctrl(controller) {
    setObjectName(QStringLiteral("loginScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    buildHeader(layout);

    // The error bar stands in the room above the form, so the form stays
    // where it is (under the pointer) when the bar comes and goes.
    auto* errorRoom = new QWidget(this);
    auto* errorLayout = new QVBoxLayout(errorRoom);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    _errorBar = new InfoBar(errorRoom);
    _errorBar->setObjectName(QStringLiteral("loginErr"));
    _errorBar->setSeverity(InfoBar::Severity::error);
    _errorBar->hide();
    errorLayout->addWidget(_errorBar);
    errorLayout->addStretch(1);
    layout->addWidget(errorRoom, 1);

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(buildContent());
    centre->addStretch(1);
    layout->addLayout(centre);
    // Spare height is shared 1 to 2 between the error room and this stretch: of 300 spare pixels
    // about 100 go above the form and 200 below, so it sits a little above the middle.
    layout->addStretch(2);

    // Every state the screen shows; the notifications of one turn give one refresh.
    follow(this,
           {_ctrl.tabIndex, _ctrl.errorText, _ctrl.progressText, _ctrl.hidePassword, _ctrl.username, _ctrl.password,
            localSettings(), kalvo::locale().changes()},
           [this] { refresh(); });
}

void Login::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    header->setSpacing(24);
    header->addStretch(1);
    header->addWidget(new AppLogo(this));
    _languages = new QComboBox(this);
    _languages->setObjectName(QStringLiteral("loginLangComboBox"));
    guardWheel(_languages);
    _languages->setMinimumWidth(140);
    header->addWidget(_languages, 0, Qt::AlignVCenter);
    header->addStretch(1);
    layout->addLayout(header);
    // The activated signal comes from a choice by the user and not from setCurrentIndex(), so
    // refreshLanguages() cannot trigger a save of the settings.
    connect(_languages, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        // The item data is the position of the language's table, written as text by
        // refreshLanguages(): the third entry holds "2" and gives selectedLocale 2. Data that is
        // not a number gives 0, the first table.
        const int position = _languages->itemData(index).toString().toInt(&ok);
        localSettings().selectedLocale = ok ? position : 0;
        localSettings().notifyAndPersist();
    });
}

QWidget* Login::buildContent() {
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("loginContent"));
    content->setFixedSize(kContentSize, kContentSize);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    _tabs = new QTabBar(content);
    _tabs->setObjectName(QStringLiteral("loginTabs"));
    _tabs->setExpanding(true);
    _tabs->setTabsClosable(false);
    _tabs->setDrawBase(true);
    // The tabs start without text; refreshTabs() fills in text and icon in the current language.
    // Their order must agree with kLoginTab and kResetPasswordTab.
    _tabs->addTab(QString());
    _tabs->addTab(QString());
    contentLayout->addWidget(_tabs);
    auto* host = new QFrame(content);
    host->setObjectName(QStringLiteral("loginTabHost"));
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(16, 16, 16, 16);
    _bodies = new PartSwitcher(host);
    hostLayout->addWidget(_bodies);
    contentLayout->addWidget(host, 1);

    // Connected after the tabs are added: the first addTab() makes tab 0 current and emits
    // currentChanged, which would otherwise reach the controller as a choice and replace the tab
    // it holds.
    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // A running operation keeps its tab.
        if (_ctrl.isBusy() || index < 0) {
            // The tab bar has already moved when this runs, so it is set back to the controller's
            // tab. Without the blocker that step would call this handler again.
            const QSignalBlocker block(_tabs);
            _tabs->setCurrentIndex(_ctrl.tabIndex());
            return;
        }
        // The page is not switched here; refresh() does that from the controller's tabIndex, which
        // keeps the tab bar and the page on one source.
        _ctrl.selectTab(index);
    });

    buildLoginTab();
    buildResetTab();
    return content;
}

// The button must exist before buildTabContainer() runs, which styles it and places it in the
// footer. The fields appear from top to bottom in the order of the list.
void Login::buildLoginTab() {
    _loginTab.button = new QPushButton;
    _loginTab.button->setObjectName(QStringLiteral("btnLogin"));
    connect(_loginTab.button, &QPushButton::clicked, this, [this] { _ctrl.loginButton(); });
    buildTabContainer(_loginTab, QStringLiteral("loginTab"), {usernameField(_loginTab), passwordField()});
    _bodies->addPart(_loginTab.body);
}

void Login::buildResetTab() {
    auto* offline = new InfoBar;
    offline->setSeverity(InfoBar::Severity::warning);
    offline->setTitle(QStringLiteral("Offline Mode"));
    offline->setMessage(QStringLiteral("In offline mode, password resets must be handled by the system administrator."));
    auto* contact = new InfoBar;
    contact->setSeverity(InfoBar::Severity::info);
    contact->setTitle(QStringLiteral("Contact Administrator"));
    contact->setMessage(
        QStringLiteral("Please contact your system administrator with your email address to reset your password."));
    _resetTab.button = new QPushButton;
    _resetTab.button->setObjectName(QStringLiteral("btnResetPassword"));
    connect(_resetTab.button, &QPushButton::clicked, this, [this] { _ctrl.resetButton(); });
    buildTabContainer(_resetTab, QStringLiteral("forgotPasswordTab"), {offline, usernameField(_resetTab), contact});
    _bodies->addPart(_resetTab.body);
}

// Fills tab.body and tab.footer from parts made without a parent; giving them a parent here also
// hands over their ownership. The caller sets tab.button beforehand and adds tab.body to _bodies
// afterwards.
void Login::buildTabContainer(TabBody& tab, const QString& key, const QList<QWidget*>& fields) {
    tab.body = new QWidget;
    tab.body->setObjectName(key);
    auto* layout = new QVBoxLayout(tab.body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* field : fields) {
        field->setParent(tab.body);
        layout->addWidget(field);
    }

    // Under the fields: the button, or the progress while an operation runs.
    tab.footer = new PartSwitcher(tab.body);
    auto* buttonRow = new QWidget;
    auto* row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 4, 0, 0);
    applyButtonStyle(tab.button, accentStyle());
    tab.button->setCursor(Qt::PointingHandCursor);
    tab.button->setParent(buttonRow);
    row->addWidget(tab.button);
    tab.footer->addPart(buttonRow);

    auto* progressColumn = new QWidget;
    auto* column = new QVBoxLayout(progressColumn);
    column->setContentsMargins(0, 4, 0, 0);
    auto* progress = new QProgressBar(progressColumn);
    progress->setObjectName(QStringLiteral("loginProgress"));
    // A range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a share done.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(6);
    tab.progressText = new QLabel(progressColumn);
    tab.progressText->setObjectName(QStringLiteral("loginProgressText"));
    tab.progressText->setAlignment(Qt::AlignCenter);
    column->addWidget(progress);
    column->addWidget(tab.progressText);
    tab.footer->addPart(progressColumn);

    layout->addWidget(tab.footer);
    layout->addStretch(1);
}

// Called once for each tab. Both boxes write to the same controller value, so a name typed on one
// tab stands in the other tab's box after the next refresh.
QWidget* Login::usernameField(TabBody& tab) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    tab.usernameLabel = fieldLabel(box);
    layout->addWidget(tab.usernameLabel);
    tab.username = new QLineEdit(box);
    tab.username->setObjectName(QStringLiteral("emailField"));
    tab.username->setPlaceholderText(QStringLiteral("username"));
    // A direction set on the widget itself is not replaced by the one applyDirection() sets on the
    // screen, so user names stay left to right in a right-to-left language.
    tab.username->setLayoutDirection(Qt::LeftToRight);
    connect(tab.username, &QLineEdit::textEdited, this, [this](const QString& text) { _ctrl.username.set(text); });
    connect(tab.username, &QLineEdit::returnPressed, this, &Login::fieldSubmit);
    layout->addWidget(tab.username);
    return box;
}

QWidget* Login::passwordField() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    _passwordLabel = fieldLabel(box);
    layout->addWidget(_passwordLabel);
    _password = new QLineEdit(box);
    _password->setObjectName(QStringLiteral("passwordField"));
    _password->setLayoutDirection(Qt::LeftToRight);
    _password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    _passwordVisibility = _password->addAction(QIcon(), QLineEdit::TrailingPosition);
    _passwordVisibility->setObjectName(QStringLiteral("passwordVisibilityButton"));
    // A click flips just the controller's value; the echo mode, icon and tooltip follow in
    // refreshPassword().
    connect(_passwordVisibility, &QAction::triggered, this,
            [this] { _ctrl.hidePassword.set(!_ctrl.hidePassword()); });
    connect(_password, &QLineEdit::textEdited, this, [this](const QString& text) { _ctrl.password.set(text); });
    connect(_password, &QLineEdit::returnPressed, this, &Login::fieldSubmit);
    layout->addWidget(_password);
    return box;
}

void Login::fieldSubmit() { _ctrl.fieldSubmit(); }

// Can run at any time, as it reads the whole state anew. _wasBusy holds the busy state of the
// previous run, so the start and the end of an operation are each noticed once: the start notes
// the focused box, the end gives the focus back.
void Login::refresh() {
    const bool busy = _ctrl.isBusy();
    // Disabling the focused box moves focus away; note it before.
    if (busy && !_wasBusy) {
        QWidget* focused = QApplication::focusWidget();
        const bool ours = focused == _password || focused == _loginTab.username || focused == _resetTab.username;
        // Focus on anything but the three text boxes, for instance on the button, is stored as
        // null, and then nothing is given back at the end.
        _refocus = ours ? focused : nullptr;
    }

    applyDirection();
    refreshLanguages();
    _errorBar->setTitle(txt(QStringLiteral("error")));
    _errorBar->setMessage(_ctrl.errorText());
    _errorBar->setVisible(!_ctrl.errorText().isEmpty());
    refreshTabs();
    _bodies->setCurrent(_ctrl.tabIndex() == LoginController::kResetPasswordTab ? kResetBody : kLoginBody);
    refreshBody(_loginTab, busy);
    refreshBody(_resetTab, busy);
    refreshPassword(busy);

    if (!busy && _wasBusy && _refocus) {
        // Back to the box it was in, unless the user has gone elsewhere meanwhile.
        QWidget* focused = QApplication::focusWidget();
        // The box must still be shown within this screen. The focus is taken back when no widget
        // has it or when it lies inside this screen; a focused widget outside the screen keeps it.
        if (_refocus->isVisibleTo(this) && (!focused || isAncestorOf(focused))) _refocus->setFocus();
        _refocus = nullptr;
    }
    // Set last, since both checks above compare with the state of the previous run.
    _wasBusy = busy;
}

// Entries are created anew when the number of tables differs; otherwise names and data are
// rewritten in place. The selection comes last, because clear() drops it and an index needs its
// entry to exist.
void Login::refreshLanguages() {
    const QSignalBlocker block(_languages);
    const auto& tables = kalvo::locale().texts();
    if (_languages->count() != int(tables.size())) {
        _languages->clear();
        for (size_t i = 0; i < tables.size(); ++i) _languages->addItem(QString());
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        const int at = int(i);
        _languages->setItemText(at, tables[i].name());
        _languages->setItemData(at, QString::number(i));
        _languages->setItemData(at, tables[i].code(), Qt::UserRole + 1);
    }
    _languages->setCurrentIndex(localSettings().selectedLocale);
}

void Login::refreshTabs() {
    // Setting the current tab emits currentChanged, whose handler would pass the refresh on to the
    // controller as a choice by the user.
    const QSignalBlocker block(_tabs);
    _tabs->setTabText(LoginController::kLoginTab, txt(QStringLiteral("login")));
    _tabs->setTabIcon(LoginController::kLoginTab, Icons::icon(QStringLiteral("contact")));
    _tabs->setTabText(LoginController::kResetPasswordTab, txt(QStringLiteral("resetPassword")));
    _tabs->setTabIcon(LoginController::kResetPasswordTab, Icons::icon(QStringLiteral("lock")));
    _tabs->setCurrentIndex(_ctrl.tabIndex());
}

void Login::refreshBody(TabBody& tab, bool busy) {
    tab.usernameLabel->setText(txt(QStringLiteral("username")));
    showText(tab.username, _ctrl.username());
    tab.username->setEnabled(!busy);
    // The two tabs are told apart by address, so tab must be the member itself and not a copy. The
    // login tab gets the log-in text and icon, the other the reset ones.
    const bool login = &tab == &_loginTab;
    tab.button->setText(txt(login ? QStringLiteral("login") : QStringLiteral("requestReset")));
    tab.button->setIcon(
        Icons::icon(login ? QStringLiteral("forward") : QStringLiteral("refresh"), Theme::colors().accentText));
    tab.progressText->setText(_ctrl.progressText());
    tab.footer->setCurrent(busy ? kProgressFooter : kButtonFooter);
}

void Login::refreshPassword(bool busy) {
    _passwordLabel->setText(txt(QStringLiteral("password")));
    _password->setPlaceholderText(txt(QStringLiteral("password")));
    // The controller empties the box after a log-in and at log-out.
    showText(_password, _ctrl.password());
    const bool hidden = _ctrl.hidePassword();
    _password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    _password->setEnabled(!busy);
    // Icon and tooltip name what a click will do, not the present state: a hidden password shows
    // the "view" icon with "Show password".
    _passwordVisibility->setIcon(Icons::icon(hidden ? QStringLiteral("view") : QStringLiteral("hide")));
    _passwordVisibility->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

// Child widgets take over this direction, apart from the text boxes, which set their own.
void Login::applyDirection() {
    setLayoutDirection(kalvo::locale().s().direction() == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace kalvo
