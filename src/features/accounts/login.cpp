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
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/theme.h"
#include "core/m_stream_builder.h"
#include "core/settings/local_settings.h"
#include "services/accounts/login_controller.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kContentSize = 350;

ButtonStyle accentStyle() {
    ButtonStyle style;
    style.background = Theme::colors().accent;
    style.foreground = Theme::colors().accentText;
    return style;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

Login::Login(QWidget* parent) : Login(loginCtrl(), parent) {}

Login::Login(LoginController& controller, QWidget* parent) : QWidget(parent), _ctrl(controller) {
    setObjectName(QStringLiteral("loginScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    buildHeader(layout);

    _errorBar = new InfoBar(this);
    _errorBar->setObjectName(QStringLiteral("loginErr"));
    _errorBar->setSeverity(InfoBar::Severity::error);
    layout->addWidget(_errorBar);
    layout->addStretch(1);

    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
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
    _tabs->addTab(QString());
    _tabs->addTab(QString());
    contentLayout->addWidget(_tabs);
    _tabHost = new QFrame(content);
    _tabHost->setObjectName(QStringLiteral("loginTabHost"));
    auto* hostLayout = new QVBoxLayout(_tabHost);
    hostLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->addWidget(_tabHost, 1);
    centre->addWidget(content);
    centre->addStretch(1);
    layout->addLayout(centre);
    layout->addStretch(2);

    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // A running operation keeps its tab.
        if (_ctrl.isBusy() || index < 0) {
            const QSignalBlocker block(_tabs);
            _tabs->setCurrentIndex(_ctrl.tabIndex());
            return;
        }
        _ctrl.selectTab(index);
    });

    _languageBuilder = new MStreamBuilder({&localSettings().stream()}, [this](const auto&) { rebuildLanguages(); },
                                          this);
    _errorBuilder = new MStreamBuilder({&_ctrl.errorText.stream(), &kalvo::locale().changes()},
                                       [this](const auto&) { rebuildErrorBar(); }, this);
    _contentBuilder = new MStreamBuilder({&_ctrl.tabIndex.stream(), &_ctrl.errorText.stream(),
                                          &localSettings().stream(), &_ctrl.hidePassword.stream(),
                                          &_ctrl.progressText.stream(), &kalvo::locale().changes()},
                                         [this](const auto&) { rebuildContent(); }, this);
}

Login::~Login() {
    // A replaced body still listens to the controller, which outlives the screen.
    for (const QPointer<QWidget>& body : std::as_const(_replacedBodies)) delete body.data();
}

void Login::buildHeader(QVBoxLayout* layout) {
    auto* header = new QHBoxLayout;
    header->setSpacing(24);
    header->addStretch(1);
    header->addWidget(new AppLogo(this));
    _languages = new QComboBox(this);
    _languages->setObjectName(QStringLiteral("loginLangComboBox"));
    _languages->setMinimumWidth(140);
    header->addWidget(_languages, 0, Qt::AlignVCenter);
    header->addStretch(1);
    layout->addLayout(header);
    connect(_languages, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        const int position = _languages->itemData(index).toString().toInt(&ok);
        localSettings().selectedLocale = ok ? position : 0;
        localSettings().notifyAndPersist();
    });
}

void Login::rebuildLanguages() {
    const QSignalBlocker block(_languages);
    _languages->clear();
    const auto& tables = kalvo::locale().texts();
    for (size_t i = 0; i < tables.size(); ++i) {
        _languages->addItem(tables[i].name(), QString::number(i));
        _languages->setItemData(static_cast<int>(i), tables[i].code(), Qt::UserRole + 1);
        if (static_cast<int>(i) == localSettings().selectedLocale) _languages->setCurrentIndex(static_cast<int>(i));
    }
}

void Login::rebuildErrorBar() {
    _errorBar->setTitle(txt(QStringLiteral("error")));
    _errorBar->setMessage(_ctrl.errorText());
    _errorBar->setVisible(!_ctrl.errorText().isEmpty());
}

void Login::rebuildTabs() {
    const QSignalBlocker block(_tabs);
    _tabs->setTabText(LoginController::kLoginTab, txt(QStringLiteral("login")));
    _tabs->setTabIcon(LoginController::kLoginTab, Icons::icon(QStringLiteral("contact")));
    _tabs->setTabText(LoginController::kResetPasswordTab, txt(QStringLiteral("resetPassword")));
    _tabs->setTabIcon(LoginController::kResetPasswordTab, Icons::icon(QStringLiteral("lock")));
    _tabs->setCurrentIndex(_ctrl.tabIndex());
}

void Login::applyDirection() {
    setLayoutDirection(kalvo::locale().s().direction() == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void Login::rebuildContent() {
    applyDirection();
    rebuildTabs();
    // Focus stays on the box that had it across the rebuild.
    QString focused;
    if (QWidget* f = QApplication::focusWidget(); f && _tabBody && _tabBody->isAncestorOf(f)) focused = f->objectName();
    if (_tabBody) {
        // Out of the tree at once, so a key occurs once; deleted once idle.
        _tabBody->hide();
        _tabBody->setParent(nullptr);
        _tabBody->deleteLater();
        _replacedBodies.removeAll(nullptr);
        _replacedBodies.append(_tabBody);
    }
    const bool busy = _ctrl.isBusy();
    QList<QWidget*> fields;
    QPushButton* button = nullptr;
    QString key;
    if (_ctrl.tabIndex() == LoginController::kResetPasswordTab) {
        key = QStringLiteral("forgotPasswordTab");
        auto* offline = new InfoBar;
        offline->setSeverity(InfoBar::Severity::warning);
        offline->setTitle(QStringLiteral("Offline Mode"));
        offline->setMessage(QStringLiteral("In offline mode, password resets must be handled by the system administrator."));
        auto* contact = new InfoBar;
        contact->setSeverity(InfoBar::Severity::info);
        contact->setTitle(QStringLiteral("Contact Administrator"));
        contact->setMessage(
            QStringLiteral("Please contact your system administrator with your email address to reset your password."));
        fields << offline << usernameField() << contact;
        if (!busy) {
            button = new QPushButton(Icons::icon(QStringLiteral("refresh"), Theme::colors().accentText),
                                     txt(QStringLiteral("requestReset")));
            button->setObjectName(QStringLiteral("btnResetPassword"));
            connect(button, &QPushButton::clicked, this, [this] { _ctrl.resetButton(); });
        }
    } else {
        key = QStringLiteral("loginTab");
        fields << usernameField() << passwordField();
        if (!busy) {
            button = new QPushButton(Icons::icon(QStringLiteral("forward"), Theme::colors().accentText),
                                     txt(QStringLiteral("login")));
            button->setObjectName(QStringLiteral("btnLogin"));
            connect(button, &QPushButton::clicked, this, [this] { _ctrl.loginButton(); });
        }
    }
    if (button) {
        applyButtonStyle(button, accentStyle());
        button->setCursor(Qt::PointingHandCursor);
    }
    _tabBody = buildTabContainer(fields, button);
    _tabBody->setObjectName(key);
    _tabHost->layout()->addWidget(_tabBody);
    if (!focused.isEmpty()) {
        if (auto* again = _tabBody->findChild<QWidget*>(focused); again && again->isEnabled()) again->setFocus();
    }
}

QWidget* Login::buildTabContainer(const QList<QWidget*>& fields, QWidget* buttons) {
    auto* body = new QWidget(_tabHost);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* field : fields) {
        field->setParent(body);
        layout->addWidget(field);
    }
    layout->addStretch(1);
    if (_ctrl.isBusy()) {
        auto* progress = new QProgressBar(body);
        progress->setObjectName(QStringLiteral("loginProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        auto* text = new QLabel(_ctrl.progressText(), body);
        text->setObjectName(QStringLiteral("loginProgressText"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(progress);
        layout->addWidget(text);
    } else if (buttons) {
        auto* row = new QHBoxLayout;
        buttons->setParent(body);
        row->addWidget(buttons);
        layout->addLayout(row);
    }
    return body;
}

QWidget* Login::usernameField() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(fieldLabel(txt(QStringLiteral("username")), box));
    auto* edit = new QLineEdit(_ctrl.username(), box);
    edit->setObjectName(QStringLiteral("emailField"));
    edit->setPlaceholderText(QStringLiteral("username"));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setEnabled(!_ctrl.isBusy());
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { _ctrl.username.set(text); });
    connect(edit, &QLineEdit::returnPressed, this, &Login::fieldSubmit);
    layout->addWidget(edit);
    return box;
}

QWidget* Login::passwordField() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(fieldLabel(txt(QStringLiteral("password")), box));
    auto* edit = new QLineEdit(_ctrl.password(), box);
    edit->setObjectName(QStringLiteral("passwordField"));
    edit->setPlaceholderText(txt(QStringLiteral("password")));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    const bool hidden = _ctrl.hidePassword();
    edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    edit->setEnabled(!_ctrl.isBusy());
    auto* toggle = edit->addAction(Icons::icon(hidden ? QStringLiteral("view") : QStringLiteral("hide")),
                                   QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("passwordVisibilityButton"));
    toggle->setToolTip(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    connect(toggle, &QAction::triggered, this, [this] { _ctrl.hidePassword.set(!_ctrl.hidePassword()); });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) { _ctrl.password.set(text); });
    connect(edit, &QLineEdit::returnPressed, this, &Login::fieldSubmit);
    layout->addWidget(edit);
    // The controller empties the box after a log-in and at log-out.
    auto* guard = new MStreamBuilder(
        {&_ctrl.password.stream()},
        [edit, this](const auto&) {
            if (edit->text() != _ctrl.password()) edit->setText(_ctrl.password());
        },
        edit);
    Q_UNUSED(guard);
    return box;
}

void Login::fieldSubmit() { _ctrl.fieldSubmit(); }

}  // namespace kalvo
