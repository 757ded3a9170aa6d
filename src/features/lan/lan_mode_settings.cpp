/*
 * Shows one of two pages in a card, picked by this computer's LAN mode, and keeps it in step with
 * the local settings. Both pages are built in the constructor whatever the mode, so refresh() can
 * set the widgets of either. Data goes round one way: a switch or the address field writes to the
 * settings, their stream calls refresh(), and refresh() sets the widgets with the switches'
 * signals blocked. Moving to receptionist mode goes through a warning and then the log-in dialog;
 * the mode itself is not set here.
 */
#include "features/lan/lan_mode_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/leading_label.h"
#include "common_widgets/toggle_switch.h"
#include "core/settings/local_settings.h"
#include "features/lan/receptionist_login_dialog.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

constexpr int kContentWidth = 420;

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// An icon on a tinted tile, a title and a line under it.
QWidget* header(const QString& icon, const QColor& tile, const QString& title, const QString& subtitle,
                QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* glyph = new QLabel(box);
    glyph->setFixedSize(36, 36);
    glyph->setAlignment(Qt::AlignCenter);
    // The glyph takes its tile's own hue, much darker: darker(250) divides the brightness by 2.5,
    // so 0xFFCCE4F7, whose highest channel is 247, comes down to about 99.
    glyph->setPixmap(Icons::pixmap(icon, 20, tile.darker(250)));
    glyph->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(tile.name()));
    row->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* heading = new QLabel(title, box);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    auto* under = new QLabel(subtitle, box);
    under->setStyleSheet(QStringLiteral("color: grey;"));
    texts->addWidget(under);
    // Beside the tile also when an English title sits in a right-to-left window.
    keepAtLeadingEdge(heading);
    keepAtLeadingEdge(under);
    row->addLayout(texts, 1);
    return box;
}

// The label is an untranslated literal, so the pointer stays valid for the whole run; refresh()
// passes it through txt() when it is shown.
struct StatusLook {
    const char* label;
    InfoBar::Severity severity;
};

// An unknown or empty status falls through to "Idle." with the warning look, so the bar has a text
// in every case.
StatusLook statusLook(const QString& status) {
    if (status == QLatin1String("searching")) return {"Searching for doctor PC...", InfoBar::Severity::info};
    if (status == QLatin1String("connected")) return {"Connected successfully.", InfoBar::Severity::success};
    if (status == QLatin1String("failed"))
        return {"Connection failed. Check network or try manual IP.", InfoBar::Severity::error};
    return {"Idle.", InfoBar::Severity::warning};
}

}  // namespace

LanModeSettings::LanModeSettings(QWidget* parent) : LanModeSettings(localSettings(), parent) {}

LanModeSettings::LanModeSettings(LocalSettings& settings, QWidget* parent) : QWidget(parent), _settings(settings) {
    setObjectName(QStringLiteral("lanModeSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 10);
    auto* content = new QFrame(this);
    content->setObjectName(QStringLiteral("lanModeCard"));
    // The rule names the card by its object name: QLabel is a QFrame too, so a bare QFrame rule
    // would draw this border round the labels inside as well.
    content->setStyleSheet(QStringLiteral("QFrame#lanModeCard { border: 1px solid rgba(128,128,128,0.3); "
                                          "border-radius: 6px; }"));
    outer->addWidget(content);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 16);
    _views = new QStackedWidget(content);
    _views->setFixedWidth(kContentWidth);
    // The order fixes the indexes refresh() uses: 0 for the Doctor PC page, 1 for the receptionist
    // page. Both must be built before the first refresh(), which touches the widgets of both.
    _views->addWidget(buildServerView());
    _views->addWidget(buildClientView());
    row->addWidget(_views);
    row->addStretch(1);
    _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { refresh(); });
    refresh();
}

QWidget* LanModeSettings::buildServerView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("lanServerView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header(QStringLiteral("settings"), QColor::fromRgba(0xFFCCE4F7), txt("Server Information"),
                             txt("This PC is hosting the database"), view));
    _serverSwitch = new ToggleSwitch(txt("Enable Receptionist Access"), view);
    _serverSwitch->setObjectName(QStringLiteral("lanServerSwitch"));
    // Only stores the choice; the status bar changes when refresh() runs on the settings' stream.
    connect(_serverSwitch, &ToggleSwitch::toggled, this, [this](bool on) { _settings.setLanServerEnabled(on); });
    column->addWidget(_serverSwitch);
    column->addWidget(wrapped(txt("Allow receptionist PCs to connect to this computer over the local network."), view));
    _serverBar = new InfoBar(view);
    _serverBar->setObjectName(QStringLiteral("lanServerStatus"));
    _serverBar->setClosable(false);
    column->addWidget(_serverBar);
    // Where a Doctor PC becomes a receptionist PC: an administrator's
    // choice, after a warning, as nothing turns it back.
    auto* becomeClient = new QPushButton(Icons::icon(QStringLiteral("link")), txt("Connect to a Doctor PC..."), view);
    becomeClient->setObjectName(QStringLiteral("becomeReceptionistButton"));
    connect(becomeClient, &QPushButton::clicked, this, &LanModeSettings::offerReceptionistMode);
    column->addWidget(becomeClient, 0, Qt::AlignLeft);
    return view;
}

QWidget* LanModeSettings::buildClientView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("lanClientView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(header(QStringLiteral("link"), QColor::fromRgba(0xFFC7F0EA), txt("Connect to Doctor PC"),
                             txt("Configure network connection"), view));

    auto* box = new QFrame(view);
    box->setObjectName(QStringLiteral("lanDiscoveryBox"));
    box->setStyleSheet(QStringLiteral("QFrame#lanDiscoveryBox { border: 1px solid rgba(128,128,128,0.3); "
                                      "border-radius: 6px; }"));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(8);
    _discoverySwitch = new ToggleSwitch(txt("Automatic Discovery"), box);
    _discoverySwitch->setObjectName(QStringLiteral("lanDiscoverySwitch"));
    connect(_discoverySwitch, &ToggleSwitch::toggled, this, [this](bool on) { _settings.setLanAutoDiscovery(on); });
    boxColumn->addWidget(_discoverySwitch);
    boxColumn->addWidget(wrapped(txt("Automatically search for the Doctor PC on your local network."), box));
    _statusBar = new InfoBar(box);
    _statusBar->setObjectName(QStringLiteral("lanDiscoveryStatus"));
    _statusBar->setTitle(txt("Status"));
    _statusBar->setClosable(false);
    boxColumn->addWidget(_statusBar);
    column->addWidget(box);

    _manual = new Expander(Icons::icon(QStringLiteral("edit")), txt("Manual Connection"), view);
    _manual->setObjectName(QStringLiteral("lanManualConnection"));
    auto* manual = new QWidget;
    auto* manualColumn = new QVBoxLayout(manual);
    manualColumn->setContentsMargins(12, 8, 12, 12);
    manualColumn->setSpacing(8);
    manualColumn->addWidget(wrapped(txt("If automatic discovery fails, enter the Doctor PC's IP address and port "
                                        "(e.g., 192.168.1.20:4545)."),
                                    manual));
    _manualHostController = new QLineEdit(_settings.lanManualHost, manual);
    _manualHostController->setObjectName(QStringLiteral("lanManualHostField"));
    _manualHostController->setPlaceholderText(QStringLiteral("192.168.1.X:4545"));
    // textEdited fires for the user's typing but not for setText(), so the text refresh() puts in
    // does not come back here as a new setting. Typing leaves discovery as it is; only Enter or
    // the button goes on to submitManualHost().
    connect(_manualHostController, &QLineEdit::textEdited, this,
            [this](const QString& text) { _settings.setLanManualHost(text.trimmed()); });
    connect(_manualHostController, &QLineEdit::returnPressed, this,
            [this] { submitManualHost(_manualHostController->text()); });
    manualColumn->addWidget(_manualHostController);
    // In a button's text a single & marks a shortcut letter and is not shown. Doubling it after
    // translation shows a real one: "Save & Connect" becomes "Save && Connect".
    auto* save = new QPushButton(Icons::icon(QStringLiteral("save")), txt("Save & Connect").replace(QLatin1Char('&'), QStringLiteral("&&")), manual);
    save->setObjectName(QStringLiteral("lanManualSaveButton"));
    applyButtonStyle(save, accentButtonStyle());
    connect(save, &QPushButton::clicked, this, [this] { submitManualHost(_manualHostController->text()); });
    manualColumn->addWidget(save, 0, Qt::AlignLeft);
    _manual->setContent(manual);
    _manual->setExpanded(false);
    column->addWidget(_manual);
    return view;
}

// The address is stored first, so that whatever reacts to discovery going off already finds the
// new one. With discovery off already, only the address is written.
void LanModeSettings::submitManualHost(const QString& text) {
    _settings.setLanManualHost(text.trimmed());
    if (_settings.lanAutoDiscoveryEnabled) _settings.setLanAutoDiscovery(false);
}

// Sets the widgets of the hidden page too, so a change of mode finds the other page up to date.
// Any mode other than "server" shows the receptionist page.
void LanModeSettings::refresh() {
    const bool server = _settings.lanMode == QLatin1String("server");
    _views->setCurrentIndex(server ? 0 : 1);
    // Holds back the switch's signals until the method ends. Otherwise setChecked() could set off
    // the toggled handler, which writes to the settings in the middle of the refresh they caused.
    QSignalBlocker quietServer(_serverSwitch);
    _serverSwitch->setChecked(_settings.lanServerEnabled);
    if (_settings.lanServerEnabled) {
        _serverBar->setSeverity(InfoBar::Severity::success);
        _serverBar->setTitle(txt("Server Active"));
        _serverBar->setMessage(txt("This computer is configured as the Doctor PC (Server). Receptionist PCs can "
                                   "connect to this machine via the local network."));
    } else {
        _serverBar->setSeverity(InfoBar::Severity::warning);
        _serverBar->setTitle(txt("Server Disabled"));
        _serverBar->setMessage(
            txt("Receptionist access is currently disabled. Enable it to allow other devices to connect."));
    }

    // Written only when it differs: setText() moves the caret to the end, which would disturb
    // someone correcting the middle of the address.
    if (_manualHostController->text() != _settings.lanManualHost)
        _manualHostController->setText(_settings.lanManualHost);
    QSignalBlocker quietDiscovery(_discoverySwitch);
    _discoverySwitch->setChecked(_settings.lanAutoDiscoveryEnabled);
    const StatusLook look = statusLook(_settings.lanDiscoveryStatus);
    _statusBar->setSeverity(look.severity);
    _statusBar->setMessage(txt(QString::fromUtf8(look.label)));
    // A stacked widget asks for the room of its largest page; the fixed height fits it to the page
    // shown. It is worked out last, once the texts that affect it are set.
    _views->setFixedHeight(_views->currentWidget()->sizeHint().height());
}

// Two dialogs in a row, neither of which blocks: open() returns at once and the rest happens in
// the finished handler. Leaving the warning by anything but Continue changes nothing.
void LanModeSettings::offerReceptionistMode() {
    auto* warning = new ContentDialog(this);
    warning->setObjectName(QStringLiteral("becomeReceptionistWarning"));
    warning->setAttribute(Qt::WA_DeleteOnClose);
    warning->setTitle(txt("Make this a receptionist PC?"), QStringLiteral("warning"));
    warning->setContentText(
        txt("This computer then works with the Doctor PC's data and no longer opens its own database. "
            "It stays a receptionist PC; this cannot be switched back here."));
    warning->addAction(txt(QStringLiteral("cancel")), QDialog::Rejected);
    warning->addAction(txt("Continue"), QDialog::Accepted, &dangerButtonStyle());
    // The card can be destroyed while the warning is open; the guarded pointer is null then and
    // the handler stops.
    QPointer<LanModeSettings> card(this);
    connect(warning, &QDialog::finished, this, [card](int answer) {
        if (!card || answer != QDialog::Accepted) return;
        // Its parent is the window, not the card, so the log-in does not go away with the card.
        auto* dialog = new ReceptionistLoginDialog(card->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    warning->open();
}

}  // namespace kalvo
