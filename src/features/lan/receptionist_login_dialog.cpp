/*
 * Runs a timed search for hosts and a log-in attempt in one dialog. Found hosts go through
 * addHost() into _found and are drawn as chips; pressing a chip only writes the address field,
 * whose change redraws the chips. connectNow() takes the three fields to the client, and the
 * answer either closes the dialog or lands in _error. _scanning, _found and _error are the state
 * refresh() draws from, so they are changed first and refresh() is called after; setBusy() draws
 * the busy state itself.
 */
#include "features/lan/receptionist_login_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/expander.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "core/errors.h"
#include "services/lan/lan_client_service.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

const QColor kBlue = QColor::fromRgba(0xFF0078D4);
const QColor kGrey = QColor::fromRgba(0xFF808080);
const QString kHostIcon = QStringLiteral("link");

// Writes a colour the way a style sheet takes it with transparency, which QColor::name() leaves
// out by default. For kBlue at 0.15 the result is rgba(0,120,212,0.15).
QString rgba(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

ReceptionistLoginDialog::ReceptionistLoginDialog(QWidget* parent)
    : ReceptionistLoginDialog(lanClientService(), parent) {}

ReceptionistLoginDialog::ReceptionistLoginDialog(LanClientService& client, QWidget* parent)
    : ContentDialog(parent), _client(client) {
    setObjectName(QStringLiteral("receptionistLoginDialog"));
    setTitle(QStringLiteral("Receptionist Connection"), QStringLiteral("link"), kBlue);
    setMaximumDialogSize(QSize(500, 2000));

    auto* content = new QWidget;
    content->setMinimumWidth(440);
    content->setMaximumWidth(500);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* intro = new QLabel(QStringLiteral("Connect this PC to the Admin Server to access data. The Admin PC must be "
                                            "running the application on the same network."),
                             content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
    column->addWidget(intro);

    _errorBar = new InfoBar(content);
    _errorBar->setObjectName(QStringLiteral("receptionistLoginError"));
    _errorBar->setSeverity(InfoBar::Severity::error);
    _errorBar->setTitle(QStringLiteral("Connection Failed"));
    _errorBar->setClosable(true);
    // Closing the bar clears the error itself. Were the bar only hidden, the next refresh(), for
    // instance when a host is found, would bring it back.
    connect(_errorBar, &InfoBar::closeRequested, this, [this] {
        _error.clear();
        refresh();
    });
    column->addWidget(_errorBar);

    _discovery = new Expander(Icons::icon(kHostIcon), QStringLiteral("Automatic Discovery"), content);
    _discovery->setObjectName(QStringLiteral("automaticDiscovery"));
    _scanRing = new ProgressRing;
    _scanRing->setFixedSize(16, 16);
    _scanRing->setStrokeWidth(2);
    _discovery->setTrailing(_scanRing);
    auto* found = new QWidget;
    auto* foundColumn = new QVBoxLayout(found);
    foundColumn->setContentsMargins(12, 4, 12, 10);
    _searching = new QLabel(QStringLiteral("Searching for Admin servers..."), found);
    _searching->setObjectName(QStringLiteral("searchingLabel"));
    QFont italic = _searching->font();
    italic.setItalic(true);
    _searching->setFont(italic);
    foundColumn->addWidget(_searching);
    _chips = new QWidget(found);
    _chips->setObjectName(QStringLiteral("foundHosts"));
    _chipFlow = new FlowLayout(_chips, 8, 8);
    _chipFlow->setContentsMargins(0, 0, 0, 0);
    foundColumn->addWidget(_chips);
    _nothingFound = new QWidget(found);
    auto* nothingRow = new QHBoxLayout(_nothingFound);
    nothingRow->setContentsMargins(0, 0, 0, 0);
    auto* nothing = new QLabel(QStringLiteral("No servers found automatically."), _nothingFound);
    nothing->setObjectName(QStringLiteral("nothingFoundLabel"));
    nothingRow->addWidget(nothing, 1);
    auto* retry = new QPushButton(Icons::icon(QStringLiteral("refresh")), QStringLiteral("Retry Search"), _nothingFound);
    retry->setObjectName(QStringLiteral("retrySearchButton"));
    connect(retry, &QPushButton::clicked, this, &ReceptionistLoginDialog::startScanning);
    nothingRow->addWidget(retry);
    foundColumn->addWidget(_nothingFound);
    _discovery->setContent(found);
    _discovery->setExpanded(true);
    column->addWidget(_discovery);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(kGrey, 0.3)));
    column->addWidget(divider);

    // The order of these three calls is also the order of the labels in _required, which
    // connectNow() pairs with the fields by index. A field added or moved here must be added or
    // moved there as well.
    _address = addField(column, QStringLiteral("receptionistHostField"), QStringLiteral("Admin PC IP Address"),
                        QStringLiteral("e.g. 192.168.1.100"), kHostIcon);
    _username = addField(column, QStringLiteral("receptionistUsernameField"), QStringLiteral("Receptionist Username"),
                         QStringLiteral("Username created by Admin"), QStringLiteral("contact"));
    _password = addField(column, QStringLiteral("receptionistPasswordField"), QStringLiteral("Password"),
                         QStringLiteral("••••••••"), QStringLiteral("lock"));
    _password->setEchoMode(QLineEdit::Password);
    // Typing counts as well as pressing a chip: once the typed text equals a found address, that
    // chip is drawn as the selected one.
    connect(_address, &QLineEdit::textChanged, this, &ReceptionistLoginDialog::refreshChips);
    // Enter in any of the fields connects, whichever is still empty; connectNow() does the
    // checking.
    for (QLineEdit* field : {_address, _username, _password})
        connect(field, &QLineEdit::returnPressed, this, &ReceptionistLoginDialog::connectNow);
    setContent(content);

    _cancel = addAction(QStringLiteral("Cancel"), QDialog::Rejected);
    _cancel->setObjectName(QStringLiteral("receptionistCancel"));
    // Unlike Cancel, this button is added without a dialog result: a press starts the attempt, and
    // the dialog stays open until the attempt succeeds.
    _connect = new QPushButton(QStringLiteral("Connect Now"));
    _connect->setObjectName(QStringLiteral("receptionistConnect"));
    applyButtonStyle(_connect, accentButtonStyle());
    // The ring sits in a layout on the button itself, so it turns in the middle of it; setBusy()
    // takes the text away meanwhile.
    auto* ringRow = new QHBoxLayout(_connect);
    ringRow->setContentsMargins(0, 0, 0, 0);
    _connectRing = new ProgressRing(_connect);
    _connectRing->setFixedSize(16, 16);
    _connectRing->setStrokeWidth(2);
    _connectRing->setColor(Qt::white);
    ringRow->addWidget(_connectRing, 0, Qt::AlignCenter);
    _connectRing->hide();
    connect(_connect, &QPushButton::clicked, this, &ReceptionistLoginDialog::connectNow);
    addActionWidget(_connect);

    // Comes last because it ends in refresh(), which uses the error bar, the chips and the address
    // field without checking that they exist.
    startScanning();
}

// The dialog can be closed while the search still runs, so the scan is ended here too.
ReceptionistLoginDialog::~ReceptionistLoginDialog() { stopScanning(); }

// Adds caption, field and a hidden "Required" label to the column and returns the field. The
// column must already be installed on a widget, since that widget becomes the parent of all three.
// The label also goes into _required, at the index of the call.
QLineEdit* ReceptionistLoginDialog::addField(QVBoxLayout* column, const QString& key, const QString& label,
                                             const QString& placeholder, const QString& icon) {
    auto* caption = new QLabel(label, column->parentWidget());
    column->addWidget(caption);
    auto* field = new QLineEdit(column->parentWidget());
    field->setObjectName(key);
    field->setPlaceholderText(placeholder);
    field->addAction(Icons::icon(icon), QLineEdit::LeadingPosition);
    column->addWidget(field);
    auto* required = new QLabel(QStringLiteral("Required"), column->parentWidget());
    required->setObjectName(key + QStringLiteral("Required"));
    required->setStyleSheet(QStringLiteral("color: #E81123;"));
    required->hide();
    column->addWidget(required);
    _required.push_back(required);
    return field;
}

// Begins a search from nothing, at opening and again for "Retry Search". The earlier scan is
// stopped first, because _scan is about to be overwritten and holds only one. The hosts found
// before are forgotten, but the address field keeps its text.
void ReceptionistLoginDialog::startScanning() {
    stopScanning();
    _scanning = true;
    _found.clear();
    _scan = _client.scanForHosts(this);
    connect(_scan, &LanHostScan::hostFound, this, &ReceptionistLoginDialog::addHost);
    const int round = ++_scanRound;
    // The timer is this dialog's: it does nothing once the dialog is gone.
    afterInterval(Interval::lanScan, this, [this, round] {
        if (round != _scanRound || !_scanning) return;
        stopScanning();
        refresh();
    });
    refresh();
}

// May be called with no scan running: _scan turns null when its object is deleted, and deleting
// null does nothing. It does not redraw, so a caller that goes on showing the dialog has to call
// refresh().
void ReceptionistLoginDialog::stopScanning() {
    _scanning = false;
    delete _scan.data();
}

// With an address filled in, addHost() no longer puts the first host it hears into the field. The
// focus goes to the password, the one field left to type.
void ReceptionistLoginDialog::fillIn(const QString& address, const QString& username) {
    _address->setText(address);
    _username->setText(username);
    _password->setFocus();
}

// A host heard again is ignored. Only the first one of a search is filled in, and only into an
// empty field: host A, heard first, is taken over, while host B after it just gets a chip, even if
// the user has emptied the field by then.
void ReceptionistLoginDialog::addHost(const QString& address) {
    if (_found.contains(address)) return;
    _found.push_back(address);
    if (_found.size() == 1 && _address->text().isEmpty()) _address->setText(address);
    refresh();
}

// Checks the fields, then hands them to the client; the answer comes through one of the two
// callbacks. The busy check is needed because Enter in a field gets here even while the button is
// disabled.
void ReceptionistLoginDialog::connectNow() {
    if (_busy) return;
    bool valid = true;
    const QLineEdit* fields[] = {_address, _username, _password};
    // The loop does not stop at the first empty field, so all missing ones are marked at once, and
    // a field filled since the last try loses its mark.
    for (int i = 0; i < 3; ++i) {
        // Blanks count as content.
        const bool empty = fields[i]->text().isEmpty();
        _required[i]->setVisible(empty);
        valid = valid && !empty;
    }
    if (!valid) return;
    setBusy(true);
    _error.clear();
    refresh();
    // The answer may come after the dialog has been destroyed. The callbacks therefore hold this
    // guarded pointer, which is null by then, and not a bare "this".
    QPointer<ReceptionistLoginDialog> open(this);
    // The password is sent exactly as typed, since spaces around it may belong to it; the address
    // and the user name are trimmed.
    _client.connectAsReceptionist(_address->text().trimmed(), _username->text().trimmed(), _password->text())
        .subscribe(
            [open] {
                if (!open) return;
                open->setBusy(false);
                open->closeWith(QDialog::Accepted);
            },
            [open](std::exception_ptr error) {
                if (!open) return;
                // The namespace is needed: inside this class the plain name finds the member
                // errorText(), which takes no argument.
                open->_error = kalvo::errorText(error);
                open->setBusy(false);
                open->refresh();
            });
}

// The three fields stay editable during an attempt; a change made then counts only for the next
// one, as the values have already been read.
void ReceptionistLoginDialog::setBusy(bool busy) {
    _busy = busy;
    _cancel->setEnabled(!busy);
    _connect->setEnabled(!busy);
    _connect->setText(busy ? QString() : QStringLiteral("Connect Now"));
    _connectRing->setVisible(busy);
}

// At most one of the searching label, the chips and the "nothing found" row is visible. With one
// host found while the scan goes on, the chips show and the ring in the header still turns.
void ReceptionistLoginDialog::refresh() {
    _errorBar->setVisible(!_error.isEmpty());
    _errorBar->setMessage(_error);
    _scanRing->setVisible(_scanning);
    _searching->setVisible(_scanning && _found.isEmpty());
    _chips->setVisible(!_found.isEmpty());
    _nothingFound->setVisible(!_scanning && _found.isEmpty());
    refreshChips();
    // The chips wrap; the dialog grows to show every line of them.
    const int width = std::max(_chips->width(), 400);
    // The height depends on the width, and a width below 400, as before the first layout, is
    // measured as 400: 100 counts as 400, 460 stays 460. Otherwise a narrow start would wrap the
    // chips into far too many lines.
    _chips->setFixedHeight(_found.isEmpty() ? 0 : _chipFlow->heightForWidth(width));
    if (!isVisible()) return;
    adjustSize();
    // The error bar knows its height once it has its width: once more
    // after this layout pass.
    QTimer::singleShot(0, this, [this] {
        _errorBar->updateGeometry();
        adjustSize();
    });
}

// Rebuilds all chips from _found, marking the one that equals the address field. It runs at every
// change of that field as well as from refresh().
void ReceptionistLoginDialog::refreshChips() {
    // A chip may be the sender of the change that got here.
    while (QLayoutItem* item = _chipFlow->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // deleteLater() waits for the event loop, so without hiding them the old chips would
            // stay visible among the new ones until then.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (const QString& address : std::as_const(_found)) {
        const bool selected = address == _address->text();
        auto* chip = new QToolButton(_chips);
        chip->setObjectName(QStringLiteral("hostChip_") + address);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setText(address);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setIcon(selected ? Icons::icon(QStringLiteral("check"), kBlue) : Icons::icon(kHostIcon));
        QFont font = chip->font();
        font.setBold(selected);
        chip->setFont(font);
        chip->setStyleSheet(
            selected ? QStringLiteral("QToolButton { background: %1; border: 1.5px solid %2; border-radius: 6px; "
                                      "color: %2; padding: 4px 8px; }")
                           .arg(rgba(kBlue, 0.15), kBlue.name())
                     : QStringLiteral("QToolButton { background: transparent; border: 1px solid %1; border-radius: "
                                      "6px; padding: 4px 8px; } QToolButton:hover { background: %2; }")
                           .arg(rgba(kGrey, 0.2), rgba(kGrey, 0.1)));
        // Only the field is written here; its textChanged signal brings the redraw. The address is
        // captured by value, since a new search clears _found.
        connect(chip, &QToolButton::clicked, this, [this, address] { _address->setText(address); });
        _chipFlow->addWidget(chip);
        // Shown now, so the flow counts it when it measures its lines.
        chip->show();
    }
}

}  // namespace kalvo
