/*
 * Builds the first-run form that creates the administrator account and drives it from one small
 * state: busy, error text and password visibility. Event handlers prepare a new state and pass it
 * to setState, which stores it and lets refresh bring the widgets in line. A click on the button
 * checks the input, marks the form busy and calls the setup service, whose answer arrives later
 * and either leaves the form busy or shows an error.
 */
#include "features/accounts/initial_registration_screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common_widgets/app_logo.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "core/errors.h"
#include "services/accounts/offline_setup_service.h"

namespace kalvo {

namespace {

constexpr int kCardWidth = 400;

}  // namespace

// Uses the shared setup service; the other constructor takes the service from its caller.
InitialRegistrationScreen::InitialRegistrationScreen(QWidget* parent)
    : InitialRegistrationScreen(offlineSetup(), parent) {}

InitialRegistrationScreen::InitialRegistrationScreen(OfflineSetupService& setup, QWidget* parent)
    : QWidget(parent), _setup(setup) {
    setObjectName(QStringLiteral("initialRegistrationScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(8);
    // One part of the spare height goes above the content and two parts below (see the last
    // stretch), so 300 spare pixels put 100 above and 200 below.
    page->addStretch(1);

    auto* logo = new AppLogo(this);
    page->addWidget(logo, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Welcome to Kalvo"), this);
    title->setObjectName(QStringLiteral("registrationTitle"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    page->addWidget(title, 0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Create your administrator account to get started"), this);
    subtitle->setObjectName(QStringLiteral("registrationSubtitle"));
    page->addWidget(subtitle, 0, Qt::AlignHCenter);
    page->addSpacing(16);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("registrationCard"));
    card->setFixedWidth(kCardWidth);
    card->setFrameShape(QFrame::StyledPanel);
    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(6);

    // Created hidden and kept in the layout, so an error appears above the fields without
    // rebuilding the form.
    _errorBar = new InfoBar(card);
    _errorBar->setObjectName(QStringLiteral("registrationError"));
    _errorBar->setSeverity(InfoBar::Severity::error);
    _errorBar->setTitle(QStringLiteral("Error"));
    _errorBar->hide();
    form->addWidget(_errorBar);

    _username = addField(form, QStringLiteral("Administrator Username *"), QStringLiteral("Enter username"),
                         QStringLiteral("registrationUsername"));
    _email = addField(form, QStringLiteral("Email (Optional)"), QStringLiteral("Enter email address"),
                      QStringLiteral("registrationEmail"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _password = addField(form, QStringLiteral("Password *"), QStringLiteral("Enter password (min 6 chars)"),
                         QStringLiteral("registrationPassword"));
    _confirmation = addField(form, QStringLiteral("Confirm Password *"), QStringLiteral("Confirm your password"),
                             QStringLiteral("registrationConfirmPassword"));
    // The style only picks the masking character; whether the text is masked at all depends on the
    // echo mode set in refresh.
    for (QLineEdit* secret : {_password, _confirmation})
        secret->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    // Added with an empty icon, since refresh chooses the icon and tooltip to match the current
    // visibility.
    _eye = _password->addAction(QIcon(), QLineEdit::TrailingPosition);
    _eye->setObjectName(QStringLiteral("registrationShowPassword"));
    connect(_eye, &QAction::triggered, this, [this] {
        State next = _state;
        next.showPassword = !next.showPassword;
        setState(next);
    });

    form->addSpacing(10);
    _create = new QPushButton(QStringLiteral("Create Administrator Account"), card);
    _create->setObjectName(QStringLiteral("registrationCreate"));
    _create->setMinimumHeight(34);
    _create->setCursor(Qt::PointingHandCursor);
    ButtonStyle accent;
    accent.background = Theme::colors().accent;
    accent.foreground = Theme::colors().accentText;
    applyButtonStyle(_create, accent);
    // The layout sits inside the button itself and centres the ring over it, which works because
    // refresh blanks the caption while the ring shows.
    auto* ringLayout = new QHBoxLayout(_create);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    _ring = new ProgressRing(_create);
    _ring->setFixedSize(18, 18);
    _ring->setColor(Theme::colors().accentText);
    _ring->hide();
    ringLayout->addWidget(_ring, 0, Qt::AlignCenter);
    connect(_create, &QPushButton::clicked, this, &InitialRegistrationScreen::registerAdministrator);
    form->addWidget(_create);

    form->addSpacing(10);
    auto* tip = new InfoBar(card);
    tip->setObjectName(QStringLiteral("registrationTip"));
    tip->setSeverity(InfoBar::Severity::info);
    tip->setTitle(QStringLiteral("Security Tip"));
    tip->setMessage(QStringLiteral("This account will have full access to the system. Choose a strong password."));
    // The card is centred at its own size, so the wrapped message's height
    // for the card's inner width is asked for up front.
    const QMargins margins = form->contentsMargins();
    // The width is 400 - 20 - 20 = 360 pixels, so a change to the card width or form margins
    // carries through to this height.
    tip->setMinimumHeight(tip->heightForWidth(kCardWidth - margins.left() - margins.right()));
    form->addWidget(tip);

    page->addWidget(card, 0, Qt::AlignHCenter);
    page->addStretch(2);
    // Must come after all the widgets exist, because refresh touches each field, the button, the
    // ring, the error bar and the eye. It also sets the password fields' first echo mode; a new
    // QLineEdit shows its text plainly.
    refresh();
}

// Adds a bold caption and its edit to the layout and returns the edit for the caller to keep. The
// key becomes the object name. Both start as children of the screen, and the layout moves them to
// the card it belongs to.
QLineEdit* InitialRegistrationScreen::addField(QVBoxLayout* layout, const QString& label,
                                               const QString& placeholder, const QString& key) {
    auto* caption = new QLabel(label, this);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    layout->addSpacing(4);
    layout->addWidget(caption);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    edit->setPlaceholderText(placeholder);
    caption->setBuddy(edit);
    layout->addWidget(edit);
    return edit;
}

void InitialRegistrationScreen::registerAdministrator() {
    // The button stays enabled while busy, so a second click does reach this point; without the
    // guard it would start a second registration.
    if (_state.busy) return;
    // The email is optional and takes no part in this check. A non-empty result is the message to
    // show, and the service is then not called.
    const QString problem =
        OfflineSetupService::registrationError(_username->text(), _password->text(), _confirmation->text());
    State next = _state;
    if (!problem.isEmpty()) {
        next.error = problem;
        setState(next);
        return;
    }
    // The old error is cleared in the same step, so the bar disappears as soon as a new attempt
    // begins.
    next.busy = true;
    next.error.clear();
    setState(next);
    // The fields are already disabled here, but that leaves their text intact, so the service gets
    // what was checked above.
    _setup.registerAdministrator(_username->text(), _email->text(), _password->text())
        .subscribe(
            this,
            [this](const QString& error) {
                // On success the root view replaces this screen; it stays busy until then.
                if (error.isEmpty()) return;
                // Leaving the busy state enables the fields for another try, and the visibility
                // choice is carried over rather than reset.
                setState({false, error, _state.showPassword});
            },
            [this](std::exception_ptr error) {
                // Covers a call that failed outright, as opposed to one that completed with an
                // error text.
                setState({false, "An error occurred: " + kalvo::errorText(error), _state.showPassword});
            });
}

void InitialRegistrationScreen::setState(State state) {
    _state = std::move(state);
    refresh();
}

// Derives the changing parts of the screen from the state alone, so it can run any number of
// times. A new state field needs its effect added here.
void InitialRegistrationScreen::refresh() {
    for (QLineEdit* edit : {_username, _email, _password, _confirmation}) edit->setEnabled(!_state.busy);
    _create->setText(_state.busy ? QString() : QStringLiteral("Create Administrator Account"));
    _ring->setVisible(_state.busy);

    _errorBar->setMessage(_state.error);
    _errorBar->setVisible(!_state.error.isEmpty());

    // One switch governs both fields, so the password and its confirmation are shown or masked
    // together. The eye's icon names the action a click performs, not the current state.
    const auto mode = _state.showPassword ? QLineEdit::Normal : QLineEdit::Password;
    _password->setEchoMode(mode);
    _confirmation->setEchoMode(mode);
    _eye->setIcon(Icons::icon(_state.showPassword ? QStringLiteral("hide") : QStringLiteral("view")));
    _eye->setToolTip(_state.showPassword ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

}  // namespace kalvo
