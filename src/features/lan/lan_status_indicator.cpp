/*
 * Shows the state of a receptionist PC's connection as a coloured dot and label in a rounded
 * frame, and lets a click act on it. lookFor() works out colour, label and tooltip from plain
 * values; refresh() feeds it the present state of client and settings, keeps the result in _look
 * and applies it to the child widgets. Painting and clicking rely on that stored look, so
 * refresh() runs once in the constructor and again at each diagnostic log or settings change.
 */
#include "features/lan/lan_status_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/settings/local_settings.h"
#include "features/lan/receptionist_login_dialog.h"
#include "services/lan/lan_client_service.h"
#include "services/localization/localization.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

const QColor kGreen = QColor::fromRgba(0xFF107C10);
const QColor kOrange = QColor::fromRgba(0xFFF7630C);
const QColor kRed = QColor::fromRgba(0xFFE81123);

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

}  // namespace

// The first check that applies decides, so a rejected log-in hides an offline status, and offline
// hides refused edits. Outside client mode the look is returned as it was made, and the indicator
// stays hidden.
LanStatusIndicator::Look LanStatusIndicator::lookFor(const QString& lanMode, const QString& status,
                                                     const std::optional<QDateTime>& lastSyncAt,
                                                     const QDateTime& now, bool needsLogIn, int refusedEdits,
                                                     const QString& offeredHost) {
    Look look;
    if (lanMode != QLatin1String("client")) return look;
    look.shown = true;
    if (needsLogIn) {
        look.color = kRed;
        look.label = QStringLiteral("Log in again");
        look.tooltip = QStringLiteral("The doctor PC no longer accepts this log-in\nClick to log in again");
        return look;
    }
    if (status != QLatin1String("connected")) {
        look.color = kRed;
        look.label = QStringLiteral("Offline");
        look.tooltip = offeredHost.isEmpty()
                           ? QStringLiteral("Disconnected\nCheck your network connection")
                           : QStringLiteral("Disconnected\nA doctor PC answers at ") + offeredHost +
                                 QStringLiteral(": click to log in there");
        return look;
    }
    if (refusedEdits > 0) {
        look.color = kOrange;
        look.label = txt(QStringLiteral("editsNotAccepted")).replace(QStringLiteral("{count}"), QString::number(refusedEdits));
        look.tooltip = look.label + QStringLiteral("\nSee Receptionist diagnostics in Settings");
        return look;
    }
    look.label = QStringLiteral("LAN");
    look.color = kGreen;
    if (!lastSyncAt) {
        look.tooltip = QStringLiteral("Connected\nWaiting for sync...");
        return look;
    }
    // Whole minutes, rounded down: a sync 119 seconds ago gives 1 and stays green, one 120 seconds
    // ago gives 2 and turns orange.
    const qint64 minutes = lastSyncAt->msecsTo(now) / 60000;
    if (minutes >= 2) {
        look.color = kOrange;
        look.tooltip = QStringLiteral("Connected\nSync delayed (%1m ago)").arg(minutes);
        return look;
    }
    look.tooltip = QStringLiteral("Connected\nLast synced: ") + lastSyncAt->toLocalTime().toString(QStringLiteral("HH:mm"));
    return look;
}

LanStatusIndicator::LanStatusIndicator(QWidget* parent)
    : LanStatusIndicator(lanClientService(), localSettings(), parent) {}

LanStatusIndicator::LanStatusIndicator(LanClientService& client, LocalSettings& settings, QWidget* parent)
    : QWidget(parent), _client(client), _settings(settings) {
    setObjectName(QStringLiteral("lanStatusIndicator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(6);
    _dot = new QLabel(this);
    _dot->setFixedSize(8, 8);
    row->addWidget(_dot);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("lanStatusLabel"));
    QFont bold = _label->font();
    bold.setBold(true);
    bold.setPointSize(12);
    _label->setFont(bold);
    row->addWidget(_label);
    _diagnostics = _client.diagnosticLogStream().listen([this](const QStringList&) { refresh(); });
    _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { refresh(); });
    refresh();
}

void LanStatusIndicator::refresh() {
    _look = lookFor(_settings.lanMode, _settings.lanDiscoveryStatus, _client.lastSyncAt(), clock::now(),
                    _client.needsLogIn(), int(_client.refusedEdits().size()), _client.offeredHost());
    setVisible(_look.shown);
    // The pointing hand appears where activate() has something to do: a log-in to renew, or no
    // connection.
    const bool pressable = _look.shown && (_client.needsLogIn() || !_client.isConnected());
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(_look.tooltip);
    _label->setText(_look.label);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(_look.color.name()));
    _dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(_look.color.name()));
    // The frame is painted from _look, so a new look needs a repaint of this widget, not just of
    // its labels.
    update();
}

// Hides the text alone; the dot keeps showing the colour. refresh() leaves the label's visibility
// as it is, so the compact state lasts.
void LanStatusIndicator::setCompact(bool compact) { _label->setVisible(!compact); }

ReceptionistLoginDialog* LanStatusIndicator::logInDialog() const { return _logIn; }

// A needed log-in or an offered doctor PC opens the log-in dialog; without either, a lost
// connection starts discovery again, and a working one leaves the click without effect.
void LanStatusIndicator::activate() {
    if (!_look.shown) return;
    const bool offered = !_client.isConnected() && !_client.offeredHost().isEmpty();
    if (_client.needsLogIn() || offered) {
        // A second click brings the open dialog forward instead of stacking another on it.
        if (_logIn) {
            _logIn->raise();
            return;
        }
        _logIn = new ReceptionistLoginDialog(_client, window());
        _logIn->setAttribute(Qt::WA_DeleteOnClose);
        _logIn->fillIn(offered ? _client.offeredHost() : _settings.lanManualHost, _client.receptionistUsername());
        _logIn->open();
        return;
    }
    if (!_client.isConnected()) _client.retryDiscovery();
}

void LanStatusIndicator::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the button outside the indicator takes the press back, as with an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
    QWidget::mouseReleaseEvent(event);
}

void LanStatusIndicator::paintEvent(QPaintEvent*) {
    if (!_look.shown) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(_look.color, 0.5), 1));
    p.setBrush(withAlpha(_look.color, 0.1));
    // Half a pixel inwards, so the 1-pixel outline falls on whole pixels and is not cut off at the
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kalvo
