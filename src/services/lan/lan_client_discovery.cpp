// The LAN client's mode, discovery and adoption: listening for beacons or
// asking the address entered by hand, adopting this computer's Doctor PC,
// its heartbeat, the WebSocket of its change notices, and asking again a
// Doctor PC that went away.
#include "services/lan/lan_client_discovery.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QUdpSocket>
#include <QWebSocket>

#include "core/settings/local_settings.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/lan_client_link.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_routes.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

// Only stores its arguments; nothing listens until evaluateMode(). The link must outlive this
// object, and each hook must be set, because they are called without a check.
LanClientDiscovery::LanClientDiscovery(LanClientLink& link, LanListenPoint beaconListener, Hooks hooks)
    : _link(link), _beaconListener(std::move(beaconListener)), _hooks(std::move(hooks)) {}

LanClientDiscovery::~LanClientDiscovery() = default;

// When the listen point asks for port 0, this is how to learn the port the system picked.
quint16 LanClientDiscovery::beaconListenerPort() const { return _discoverySocket ? _discoverySocket->localPort() : 0; }

void LanClientDiscovery::setStatus(const QString& status) {
    // An unchanged status does nothing further, not even the reconnect below. Callers that need
    // another attempt in that case call scheduleReconnect() themselves.
    if (_link.settings().lanDiscoveryStatus == status) return;
    _link.settings().setLanDiscoveryStatus(status);
    _link.note(QStringLiteral("Discovery status changed to ") + status);
    // Comes after the setting is written, because scheduleReconnect() asks isConnected(), which
    // reads that same setting.
    if (status != QLatin1String("connected")) scheduleReconnect();
}

void LanClientDiscovery::evaluateMode() {
    if (_link.isClientMode()) start();
    else stop();
}

// Both steps are called, but the auto-discovery setting lets only one act: with it off,
// startListening() merely closes the listener; with it on, useManualHostIfNeeded() returns at
// once.
void LanClientDiscovery::start() {
    _link.note(QStringLiteral("Receptionist LAN client starting"));
    startListening();
    useManualHostIfNeeded();
}

void LanClientDiscovery::stop() {
    // Noted only if something was running, so evaluating the mode again on a PC outside client
    // mode adds no line.
    if (_discoverySocket || !_currentHost.isEmpty()) _link.note(QStringLiteral("Receptionist LAN client stopped"));
    _heartbeat.stop();
    _fallbackSync.stop();
    _hooks.stopped();
    stopReconnecting();
    closeListener();
    closeChannel();
    _currentHost.clear();
    // Setting "idle" passes through scheduleReconnect(), which starts nothing here because
    // evaluateMode() calls stop() only outside client mode.
    if (_link.settings().lanDiscoveryStatus != QLatin1String("idle")) setStatus(QStringLiteral("idle"));
}

void LanClientDiscovery::closeListener() {
    if (!_discoverySocket) return;
    // Disconnected first, so that closing brings no further signal to this object. The deletion is
    // deferred because the socket's own error handler also ends up here.
    _discoverySocket->disconnect(this);
    _discoverySocket->close();
    _discoverySocket->deleteLater();
    _discoverySocket = nullptr;
}

void LanClientDiscovery::startListening() {
    if (!_link.settings().lanAutoDiscoveryEnabled) {
        closeListener();
        return;
    }
    // A listener already bound is kept, so start() may run again without losing its port or
    // resetting the status to "searching".
    if (_discoverySocket) return;
    QString error;
    _discoverySocket = bindBeaconListener(_beaconListener, this, &error);
    if (!_discoverySocket) {
        logger(QStringLiteral("Failed to start LAN discovery listener: ") + error, currentStackTrace());
        _link.note(QStringLiteral("Failed to start discovery listener: ") + error);
        // A change to "failed" also starts the reconnect timer, so a known Doctor PC is still
        // pinged although no beacon can be heard.
        setStatus(QStringLiteral("failed"));
        return;
    }
    connect(_discoverySocket, &QUdpSocket::readyRead, this, &LanClientDiscovery::readBeacons);
    connect(_discoverySocket, &QUdpSocket::errorOccurred, this, [this] {
        // The text is read before closeListener() clears the pointer. With the pointer null, a
        // later startListening() can bind anew.
        const QString error = _discoverySocket ? _discoverySocket->errorString() : QString();
        logger(QStringLiteral("LAN client listener error: ") + error, currentStackTrace());
        _link.note(QStringLiteral("Listener error: ") + error);
        closeListener();
    });
    // Beacons are not the only way back: a change to "searching" also schedules pings of the
    // Doctor PC already known.
    setStatus(QStringLiteral("searching"));
    _link.note(QStringLiteral("Listening for doctor PC beacons on port %1").arg(_discoverySocket->localPort()));
}

void LanClientDiscovery::readBeacons() {
    // Reads until nothing is left, since QUdpSocket does not signal readyRead again for later
    // datagrams while one stays unread. The pointer is tested each time because the error handler
    // can clear it.
    while (_discoverySocket && _discoverySocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _discoverySocket->receiveDatagram();
        if (datagram.isNull()) continue;
        const lan::BeaconReading beacon = lan::decodeBeacon(datagram.data());
        if (beacon.kind == lan::BeaconReading::Kind::invalid) {
            logger(QStringLiteral("Failed to parse LAN beacon: ") + beacon.error);
            _link.note(QStringLiteral("Ignored invalid beacon: ") + beacon.error);
            continue;
        }
        // Beacons that decode but are not accepted are passed over without a note, unlike the
        // invalid ones above.
        if (beacon.kind != lan::BeaconReading::Kind::accepted) continue;
        // The host comes from the datagram's sender and only the port from its content, so a
        // beacon need not know its own address.
        heardHost(beaconSenderAddress(datagram) + QLatin1Char(':') + QString::number(beacon.port), true);
    }
}

// Acts only with auto-discovery off. The address is pinged before anything is adopted, and a blank
// one, spaces included, counts as not configured.
void LanClientDiscovery::useManualHostIfNeeded() {
    if (_link.settings().lanAutoDiscoveryEnabled) return;
    const QString address = _link.settings().lanManualHost.trimmed();
    if (address.isEmpty()) {
        setStatus(QStringLiteral("failed"));
        _link.note(QStringLiteral("Manual host not configured – unable to connect"));
        return;
    }
    _link.pingHost(LanClientLink::normalizeHost(address)).subscribe(
        this,
        [this, address](bool reachable) {
            // The setting may have changed while the ping ran.
            if (!_link.isClientMode() || _link.settings().lanAutoDiscoveryEnabled) return;
            if (reachable) {
                // Reachable does not yet mean adopted: if the token belongs to another host,
                // heardHost() treats this address as another Doctor PC and at most offers it.
                heardHost(address, false);
                _link.note(QStringLiteral("Manual host reachable at ") + address);
            } else {
                setStatus(QStringLiteral("failed"));
                _link.note(QStringLiteral("Manual host unreachable at ") + address);
                // Needed besides setStatus(), which returns early when the status was "failed"
                // already and would then schedule nothing.
                scheduleReconnect();
            }
        },
        [](std::exception_ptr) {});
}

void LanClientDiscovery::retryDiscovery() {
    if (!_link.isClientMode()) {
        _link.note(QStringLiteral("Discovery retry ignored – device not in client mode"));
        return;
    }
    _link.note(QStringLiteral("Manual discovery retry requested"));
    // Asked for by hand: the next automatic attempt starts short again.
    stopReconnecting();
    // Closing first forces a fresh bind; startListening() would otherwise keep the socket it has.
    closeListener();
    if (_link.settings().lanAutoDiscoveryEnabled) startListening();
    else useManualHostIfNeeded();
}

LanHostScan* LanClientDiscovery::scanForHosts(QObject* parent) const { return new LanHostScan(_beaconListener, parent); }

// Only this computer's Doctor PC is adopted; any other is a Doctor PC the
// receptionist may choose by logging in there.
void LanClientDiscovery::heardHost(const QString& address, bool fromBeacon) {
    if (LanClientLink::normalizeHost(address) == _link.doctorPcHost()) adopt(address, fromBeacon);
    else otherHostHeard(address);
}

// Another Doctor PC changes nothing while this one answers; when it does
// not, the log-in there is offered.
void LanClientDiscovery::otherHostHeard(const QString& address) {
    // Brought to one spelling, so that the same host with or without its scheme matches
    // _offeredHost and is offered once.
    const QString shown = LanClientLink::stripScheme(LanClientLink::normalizeHost(address));
    // Beacons repeat. One check runs at a time, and a host already offered starts none, so neither
    // pings nor notes pile up.
    if (_checkingDoctorPc || shown == _offeredHost) return;
    const QString doctorPc = _link.doctorPcHost();
    // With no Doctor PC of its own this computer has nothing to ping, and the answer is "not
    // reachable" straight away.
    auto answers = doctorPc.isEmpty() ? Pending<bool>::resolved(false) : _link.pingHost(doctorPc);
    // Set before subscribing, so that the callback's reset comes after it even if the callback
    // runs at once.
    _checkingDoctorPc = true;
    answers.subscribe(
        this,
        [this, shown, doctorPc](bool reachable) {
            _checkingDoctorPc = false;
            // A log-in during the ping may have changed which Doctor PC is this computer's; the
            // answer then concerns the former one and is dropped.
            if (!_link.isClientMode() || doctorPc != _link.doctorPcHost() || reachable) return;
            _offeredHost = shown;
            _link.note(QStringLiteral("A doctor PC answers at ") + shown +
                           QStringLiteral(" – log in there to use it"));
        },
        [this](std::exception_ptr) { _checkingDoctorPc = false; });
}

// The common end of the beacon, manual and reconnect paths. The status turns "connected" before
// the hooks run, so isConnected() already holds when they start their requests.
void LanClientDiscovery::adopt(const QString& address, bool fromBeacon) {
    _offeredHost.clear();
    stopReconnecting();
    _currentHost = LanClientLink::normalizeHost(address);
    const QString shown = LanClientLink::stripScheme(_currentHost);
    // Only a beacon's address is remembered as discovered, and it is written only when it differs,
    // not with every beacon.
    if (fromBeacon && _link.settings().lanDiscoveredHost != shown) _link.settings().setLanDiscoveredHost(shown);
    setStatus(QStringLiteral("connected"));
    restartHeartbeat();
    _link.note(QStringLiteral("Connected to doctor PC at ") + shown);
    connectWebSocket(_currentHost);
    _hooks.synchronise(QStringLiteral("auto-connect"));
    _hooks.adopted();
}

void LanClientDiscovery::restartHeartbeat() {
    _heartbeat.start();
    // The fallback keeps its rhythm from the first adoption.
    if (_fallbackSync.isActive()) return;
    // Restarting it with each adoption would keep it from firing whenever adoptions come closer
    // together than its period.
    _fallbackSync.start();
}

void LanClientDiscovery::handleHeartbeatTimeout() {
    // The status must leave "connected" first, as scheduleReconnect() does nothing while
    // isConnected() holds. The host and the WebSocket are left as they are.
    setStatus(_link.settings().lanAutoDiscoveryEnabled ? QStringLiteral("searching") : QStringLiteral("failed"));
    _link.note(QStringLiteral("Heartbeat timed out – awaiting next beacon"));
    scheduleReconnect();
}

// A Doctor PC that went away (restarted, or its network was down) is
// asked again by itself, first soon and then less often, until it answers;
// its adoption then synchronises and sends the outbox.
void LanClientDiscovery::scheduleReconnect() {
    if (!_link.isClientMode() || _link.isConnected()) return;
    _reconnect.start();
}

void LanClientDiscovery::stopReconnecting() {
    _reconnect.stop();
    _reconnect.reset();
}

void LanClientDiscovery::tryReconnect() {
    if (!_link.isClientMode() || _link.isConnected()) return;
    // Only this computer's Doctor PC is asked.
    const QString address = LanClientLink::stripScheme(_link.doctorPcHost());
    // Nothing known to ask: beacons or the settings bring one.
    if (address.isEmpty()) return;
    // Read before lengthening, so that the note below names the wait that led to this attempt and
    // not the next one.
    const auto waited = _reconnect.lastWait();
    _reconnect.lengthen();
    _link.pingHost(LanClientLink::normalizeHost(address)).subscribe(
        this,
        [this, address, waited](bool reachable) {
            // A beacon may have adopted the Doctor PC while the ping ran; adopting again would
            // open a second round of synchronisation.
            if (!_link.isClientMode() || _link.isConnected()) return;
            if (reachable) {
                _link.note(QStringLiteral("Doctor PC answers again at ") + address);
                adopt(address, false);
                return;
            }
            _link.note(QStringLiteral("Doctor PC still unreachable at %1 (asked again after %2 s)")
                               .arg(address)
                               .arg(waited.count() / 1000.0));
            // Closes the loop: each failed ping arms the timer with the wait lengthened above,
            // until adopt() resets it.
            scheduleReconnect();
        },
        [](std::exception_ptr) {});
}

void LanClientDiscovery::closeChannel() {
    if (!_channel) return;
    // Closed on purpose: its closing is no news.
    _channel->disconnect(this);
    _channel->abort();
    _channel->deleteLater();
    _channel = nullptr;
}

void LanClientDiscovery::connectWebSocket(const QString& base) {
    closeChannel();
    QString address = base;
    const qsizetype scheme = address.indexOf(QLatin1String("http"));
    // Only the four letters "http" are replaced, so "https" keeps its s and becomes "wss".
    if (scheme >= 0) address.replace(scheme, 4, QStringLiteral("ws"));
    address += QLatin1String(lan::route(lan::RouteId::webSocket).path);
    const QUrl url(address);
    // Without a usable address there is no channel, but the adoption stands and the periodic
    // fallback still synchronises.
    if (!url.isValid() || url.host().isEmpty()) {
        _link.note(QStringLiteral("Failed to connect WebSocket: ") + url.errorString());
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
    // Takes the http base, not the ws address: authorize() compares it with the token's host as
    // text, and the ws form would never match.
    _link.authorize(request, base);
    _link.note(QStringLiteral("Connecting to real-time events at ") + address);
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
        const auto dataType = lan::decodeChangeNotice(message.toUtf8());
        if (!dataType) return;
        _link.note(QStringLiteral("Real-time update received: ") + *dataType);
        // The data type serves only the note; every valid notice asks for the same
        // synchronisation.
        _hooks.synchronise(QStringLiteral("realtime-event"));
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket] { _link.note(QStringLiteral("WebSocket error: ") + socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this,
            [this] { _link.note(QStringLiteral("WebSocket connection closed")); });
    // Opened last, once the limits and handlers are in place, so no message or error can come
    // before them.
    socket->open(request);
}

}  // namespace kalvo
