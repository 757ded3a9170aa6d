// The LAN client's mode, discovery and adoption: listening for beacons or
// asking the address entered by hand, adopting this computer's Doctor PC,
// its heartbeat, the WebSocket of its change notices, and asking again a
// Doctor PC that went away.
#include "services/lan/lan_client_service.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

#include "core/settings/local_settings.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_routes.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

namespace {

void dropTimer(QTimer*& timer) {
    delete timer;
    timer = nullptr;
}

}  // namespace

void LanClientService::evaluateMode() {
    if (_settings.lanMode == kLanClientMode) start();
    else stop();
}

void LanClientService::start() {
    pushDiagnostic(QStringLiteral("Receptionist LAN client starting"));
    startListening();
    useManualHostIfNeeded();
}

void LanClientService::stop() {
    if (_discoverySocket || !_currentHost.isEmpty()) pushDiagnostic(QStringLiteral("Receptionist LAN client stopped"));
    _heartbeat.stop();
    _fallbackSync.stop();
    dropTimer(_outboxRetryTimer);
    stopReconnecting();
    closeListener();
    closeChannel();
    _currentHost.clear();
    if (_settings.lanDiscoveryStatus != QLatin1String("idle")) setStatus(QStringLiteral("idle"));
}

void LanClientService::closeListener() {
    if (!_discoverySocket) return;
    _discoverySocket->disconnect(this);
    _discoverySocket->close();
    _discoverySocket->deleteLater();
    _discoverySocket = nullptr;
}

void LanClientService::startListening() {
    if (!_settings.lanAutoDiscoveryEnabled) {
        closeListener();
        return;
    }
    if (_discoverySocket) return;
    QString error;
    _discoverySocket = bindBeaconListener(_beaconListener, this, &error);
    if (!_discoverySocket) {
        logger(QStringLiteral("Failed to start LAN discovery listener: ") + error, currentStackTrace());
        pushDiagnostic(QStringLiteral("Failed to start discovery listener: ") + error);
        setStatus(QStringLiteral("failed"));
        return;
    }
    connect(_discoverySocket, &QUdpSocket::readyRead, this, &LanClientService::readBeacons);
    connect(_discoverySocket, &QUdpSocket::errorOccurred, this, [this] {
        const QString error = _discoverySocket ? _discoverySocket->errorString() : QString();
        logger(QStringLiteral("LAN client listener error: ") + error, currentStackTrace());
        pushDiagnostic(QStringLiteral("Listener error: ") + error);
        closeListener();
    });
    setStatus(QStringLiteral("searching"));
    pushDiagnostic(QStringLiteral("Listening for doctor PC beacons on port %1").arg(_discoverySocket->localPort()));
}

void LanClientService::readBeacons() {
    while (_discoverySocket && _discoverySocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _discoverySocket->receiveDatagram();
        if (datagram.isNull()) continue;
        const lan::BeaconReading beacon = lan::decodeBeacon(datagram.data());
        if (beacon.kind == lan::BeaconReading::Kind::invalid) {
            logger(QStringLiteral("Failed to parse LAN beacon: ") + beacon.error);
            pushDiagnostic(QStringLiteral("Ignored invalid beacon: ") + beacon.error);
            continue;
        }
        if (beacon.kind != lan::BeaconReading::Kind::accepted) continue;
        heardHost(beaconSenderAddress(datagram) + QLatin1Char(':') + QString::number(beacon.port), true);
    }
}

void LanClientService::useManualHostIfNeeded() {
    if (_settings.lanAutoDiscoveryEnabled) return;
    const QString address = _settings.lanManualHost.trimmed();
    if (address.isEmpty()) {
        setStatus(QStringLiteral("failed"));
        pushDiagnostic(QStringLiteral("Manual host not configured – unable to connect"));
        return;
    }
    pingHost(normalizeHost(address)).subscribe(
        this,
        [this, address](bool reachable) {
            // The setting may have changed while the ping ran.
            if (_settings.lanMode != kLanClientMode || _settings.lanAutoDiscoveryEnabled) return;
            if (reachable) {
                heardHost(address, false);
                pushDiagnostic(QStringLiteral("Manual host reachable at ") + address);
            } else {
                setStatus(QStringLiteral("failed"));
                pushDiagnostic(QStringLiteral("Manual host unreachable at ") + address);
                scheduleReconnect();
            }
        },
        [](std::exception_ptr) {});
}

void LanClientService::retryDiscovery() {
    if (_settings.lanMode != kLanClientMode) {
        pushDiagnostic(QStringLiteral("Discovery retry ignored – device not in client mode"));
        return;
    }
    pushDiagnostic(QStringLiteral("Manual discovery retry requested"));
    // Asked for by hand: the next automatic attempt starts short again.
    stopReconnecting();
    closeListener();
    if (_settings.lanAutoDiscoveryEnabled) startListening();
    else useManualHostIfNeeded();
}

LanHostScan* LanClientService::scanForHosts(QObject* parent) const { return new LanHostScan(_beaconListener, parent); }

// Only this computer's Doctor PC is adopted; any other is a Doctor PC the
// receptionist may choose by logging in there.
void LanClientService::heardHost(const QString& address, bool fromBeacon) {
    if (normalizeHost(address) == doctorPcHost()) setCurrentHost(address, fromBeacon);
    else otherHostHeard(address);
}

// Another Doctor PC changes nothing while this one answers; when it does
// not, the log-in there is offered.
void LanClientService::otherHostHeard(const QString& address) {
    const QString shown = stripScheme(normalizeHost(address));
    if (_checkingDoctorPc || shown == _offeredHost) return;
    const QString doctorPc = doctorPcHost();
    auto answers = doctorPc.isEmpty() ? Pending<bool>::resolved(false) : pingHost(doctorPc);
    _checkingDoctorPc = true;
    answers.subscribe(
        this,
        [this, shown, doctorPc](bool reachable) {
            _checkingDoctorPc = false;
            if (_settings.lanMode != kLanClientMode || doctorPc != doctorPcHost() || reachable) return;
            _offeredHost = shown;
            pushDiagnostic(QStringLiteral("A doctor PC answers at ") + shown +
                           QStringLiteral(" – log in there to use it"));
        },
        [this](std::exception_ptr) { _checkingDoctorPc = false; });
}

void LanClientService::setCurrentHost(const QString& address, bool fromBeacon) {
    _offeredHost.clear();
    stopReconnecting();
    _currentHost = normalizeHost(address);
    const QString shown = stripScheme(_currentHost);
    if (fromBeacon && _settings.lanDiscoveredHost != shown) _settings.setLanDiscoveredHost(shown);
    setStatus(QStringLiteral("connected"));
    restartHeartbeat();
    pushDiagnostic(QStringLiteral("Connected to doctor PC at ") + shown);
    connectWebSocket(_currentHost);
    syncOnConnect(QStringLiteral("auto-connect"));
    // Whatever could not be sent before goes now, in order; with a log-in
    // the Doctor PC refused it waits for the next one.
    if (!_outbox.empty() && !_sending && !_needsLogIn && !_outboxRetryTimer) {
        pushDiagnostic(QStringLiteral("Sending %1 queued record(s) to the doctor PC").arg(_outbox.size()));
        sendOutbox();
    }
}

void LanClientService::restartHeartbeat() {
    _heartbeat.start();
    // The fallback keeps its rhythm from the first adoption.
    if (_fallbackSync.isActive()) return;
    _fallbackSync.start();
}

void LanClientService::handleHeartbeatTimeout() {
    setStatus(_settings.lanAutoDiscoveryEnabled ? QStringLiteral("searching") : QStringLiteral("failed"));
    pushDiagnostic(QStringLiteral("Heartbeat timed out – awaiting next beacon"));
    scheduleReconnect();
}

// A Doctor PC that went away (restarted, or its network was down) is
// asked again by itself, first soon and then less often, until it answers;
// its adoption then synchronises and sends the outbox.
void LanClientService::scheduleReconnect() {
    if (_settings.lanMode != kLanClientMode || isConnected() || _reconnectTimer) return;
    if (_reconnectDelay.count() == 0) _reconnectDelay = intervalOf(Interval::lanReconnect);
    _reconnectTimer = new QTimer(this);
    _reconnectTimer->setSingleShot(true);
    _reconnectTimer->setInterval(_reconnectDelay);
    connect(_reconnectTimer, &QTimer::timeout, this, &LanClientService::tryReconnect);
    _reconnectTimer->start();
}

void LanClientService::stopReconnecting() {
    if (_reconnectTimer) _reconnectTimer->deleteLater();
    _reconnectTimer = nullptr;
    _reconnectDelay = std::chrono::milliseconds(0);
}

void LanClientService::tryReconnect() {
    if (_reconnectTimer) _reconnectTimer->deleteLater();
    _reconnectTimer = nullptr;
    if (_settings.lanMode != kLanClientMode || isConnected()) return;
    // Only this computer's Doctor PC is asked.
    const QString address = stripScheme(doctorPcHost());
    // Nothing known to ask: beacons or the settings bring one.
    if (address.isEmpty()) return;
    const auto waited = _reconnectDelay;
    _reconnectDelay = std::min(_reconnectDelay * 2, intervalOf(Interval::lanReconnectLongest));
    pingHost(normalizeHost(address)).subscribe(
        this,
        [this, address, waited](bool reachable) {
            if (_settings.lanMode != kLanClientMode || isConnected()) return;
            if (reachable) {
                pushDiagnostic(QStringLiteral("Doctor PC answers again at ") + address);
                setCurrentHost(address, false);
                return;
            }
            pushDiagnostic(QStringLiteral("Doctor PC still unreachable at %1 (asked again after %2 s)")
                               .arg(address)
                               .arg(waited.count() / 1000.0));
            scheduleReconnect();
        },
        [](std::exception_ptr) {});
}

void LanClientService::closeChannel() {
    if (!_channel) return;
    // Closed on purpose: its closing is no news.
    _channel->disconnect(this);
    _channel->abort();
    _channel->deleteLater();
    _channel = nullptr;
}

void LanClientService::connectWebSocket(const QString& base) {
    closeChannel();
    QString address = base;
    const qsizetype scheme = address.indexOf(QLatin1String("http"));
    if (scheme >= 0) address.replace(scheme, 4, QStringLiteral("ws"));
    address += QLatin1String(lan::route(lan::RouteId::webSocket).path);
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()) {
        pushDiagnostic(QStringLiteral("Failed to connect WebSocket: ") + url.errorString());
        return;
    }
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setProxy(QNetworkProxy::NoProxy);
    // A change notice is a few dozen bytes: nothing larger is read.
    socket->setMaxAllowedIncomingMessageSize(quint64(lan::kOtherAnswerBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(lan::kOtherAnswerBytes));
    socket->setReadBufferSize(lan::kOtherAnswerBytes);
    _channel = socket;
    QNetworkRequest request(url);
    if (_token && base == _tokenHost) request.setRawHeader("authorization", "Bearer " + _token->toUtf8());
    pushDiagnostic(QStringLiteral("Connecting to real-time events at ") + address);
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
        const auto dataType = lan::decodeChangeNotice(message.toUtf8());
        if (!dataType) return;
        pushDiagnostic(QStringLiteral("Real-time update received: ") + *dataType);
        syncOnConnect(QStringLiteral("realtime-event"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { pushDiagnostic(QStringLiteral("WebSocket error: ") + socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this,
            [this] { pushDiagnostic(QStringLiteral("WebSocket connection closed")); });
    socket->open(request);
}

// Requests go to this computer's Doctor PC and nowhere else.
QString LanClientService::ensureHost() {
    const QString host = doctorPcHost();
    if (host.isEmpty()) throw KalvoError(QStringLiteral("No LAN host detected"));
    return host;
}
}  // namespace kalvo
