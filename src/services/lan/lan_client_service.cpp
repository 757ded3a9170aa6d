#include "services/lan/lan_client_service.h"

#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

#include "core/database/database_helper.h"
#include "core/database/db_batch.h"
#include "core/errors.h"
#include "core/json_readers.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/lan_list_elements.h"
#include "services/lan/lan_routes.h"
#include "services/app_state/launch.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QString kClient = QStringLiteral("client");

// A request the Doctor PC answered outside 200-299, with the reason its
// answer gave.
class LanRequestError : public KalvoError {
public:
    LanRequestError(int status, const QString& message, const QString& reason)
        : KalvoError(message), status(status), reason(reason) {}
    int status;
    QString reason;
};

// The "error" of an error answer, short enough to show; "" when none.
QString refusalReason(const QByteArray& body) {
    constexpr qsizetype kShown = 300;
    const PeerJson parsed = parsePeerJson(std::string_view(body.constData(), size_t(body.size())));
    QString reason;
    if (parsed.ok() && parsed.value.is_object()) {
        const auto error = parsed.value.find("error");
        if (error != parsed.value.end() && error->is_string()) reason = qtext(*error);
    }
    return reason.size() > kShown ? reason.left(kShown) + QStringLiteral("…") : reason;
}

// The status of a failed request's answer; 0 when none came.
int answeredStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRequestError& refused) {
        return refused.status;
    } catch (...) {
        return 0;
    }
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

void dropTimer(QTimer*& timer) {
    delete timer;
    timer = nullptr;
}

QUdpSocket* bindBeaconSocket(const LanListenPoint& point, QObject* parent, QString* error) {
    auto* socket = new QUdpSocket(parent);
    // Shared, so the log-in dialog's scan can listen beside the client.
    if (!socket->bind(point.address, point.port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        if (error) *error = socket->errorString();
        delete socket;
        return nullptr;
    }
    return socket;
}

// The sender's address as the Doctor PC's address: IPv4 also when the
// socket reports it in its IPv6-mapped form.
QString senderText(const QNetworkDatagram& datagram) {
    bool isIPv4 = false;
    const quint32 v4 = datagram.senderAddress().toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(v4).toString() : datagram.senderAddress().toString();
}

}  // namespace

// --- scan -------------------------------------------------------------

LanHostScan::LanHostScan(const LanListenPoint& listenPoint, QObject* parent) : QObject(parent) {
    // A port that cannot be bound finds nothing; the dialog ends its scan.
    _socket = bindBeaconSocket(listenPoint, this, nullptr);
    if (_socket) connect(_socket, &QUdpSocket::readyRead, this, &LanHostScan::readDatagrams);
}

void LanHostScan::readDatagrams() {
    while (_socket && _socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        const lan::BeaconReading beacon = lan::decodeBeacon(datagram.data());
        if (beacon.kind != lan::BeaconReading::Kind::accepted) continue;
        emit hostFound(senderText(datagram) + QLatin1Char(':') + beacon.portText);
    }
}

// --- state ----------------------------------------------------------------

LanClientService::LanClientService(LocalSettings& settings, LocalAuthService& auth, OfflineLoginService& login,
                                   ObservableState<bool>& loggedIn, LanListenPoint beaconListener)
    : _settings(settings), _auth(auth), _login(login), _loggedIn(loggedIn),
      _beaconListener(std::move(beaconListener)) {
    _outboxBox = std::make_unique<LanOutboxBox>();
    _refusedBox = std::make_unique<LanRefusedBox>();
    _http = new QNetworkAccessManager(this);
    // The Doctor PC is on this network: no proxy stands between.
    _http->setProxy(QNetworkProxy::NoProxy);
}

LanClientService::~LanClientService() = default;

Pending<void> LanClientService::initialize() {
    // What was not yet accepted when the program last ended goes first.
    Pending<void> outbox = _outboxBox->ready()
                               .then(this, [this] { restoreOutbox(); })
                               .catchError(this, [this](std::exception_ptr error) {
                                   logger(QStringLiteral("The LAN outbox could not be read: ") + errorText(error));
                                   return _outboxBox->startAfresh().discardValue().catchError(
                                       [](std::exception_ptr) {});
                               });
    Pending<void> refused = _refusedBox->ready().catchError(this, [this](std::exception_ptr error) {
        logger(QStringLiteral("The list of refused LAN edits could not be read: ") + errorText(error));
        return _refusedBox->startAfresh().discardValue().catchError([](std::exception_ptr) {});
    });
    return whenAll({_settings.ready(), outbox, refused}).then(this, [this] {
        _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { evaluateMode(); });
        evaluateMode();
    });
}

QString LanClientService::receptionistUsername() const { return _login.username; }

QString LanClientService::doctorPcHost() const {
    if (!_tokenHost.isEmpty()) return _tokenHost;
    return normalizeHost(_settings.lanManualHost.trimmed());
}

void LanClientService::setOpenRecords(std::function<bool(const QString&)> isOpen) {
    _received.setOpenRecords(std::move(isOpen));
}

std::vector<LanClientService::RefusedEdit> LanClientService::refusedEdits() const {
    std::vector<RefusedEdit> out;
    for (const auto& entry : _refusedBox->entries)
        out.push_back({entry.record, QDateTime::fromMSecsSinceEpoch(entry.atMs), entry.reason});
    return out;
}

void LanClientService::dismissRefusedEdit(int index) {
    if (index < 0 || index >= int(_refusedBox->entries.size())) return;
    const QString record = _refusedBox->entries[size_t(index)].record;
    _refusedBox->entries.erase(_refusedBox->entries.begin() + index);
    _refusedBox->notifyAndPersist();
    pushDiagnostic(QStringLiteral("Dismissed the refused edit of ") + record);
}

bool LanClientService::isConnected() const {
    return _settings.lanMode == kClient && _settings.lanDiscoveryStatus == QLatin1String("connected");
}

bool LanClientService::isSearching() const {
    return _settings.lanMode == kClient && _settings.lanDiscoveryStatus == QLatin1String("searching");
}

bool LanClientService::isIdle() const {
    return _settings.lanMode != kClient || _settings.lanDiscoveryStatus == QLatin1String("idle");
}

bool LanClientService::takesForwards() const { return _settings.lanMode == kClient; }

quint16 LanClientService::beaconListenerPort() const { return _discoverySocket ? _discoverySocket->localPort() : 0; }

void LanClientService::pushDiagnostic(const QString& message) {
    const QTime now = clock::now().time();
    _diagnostics.push_back(QLatin1Char('[') + twoDigits(now.hour()) + QLatin1Char(':') + twoDigits(now.minute()) +
                           QLatin1Char(':') + twoDigits(now.second()) + QStringLiteral("] ") + message);
    while (_diagnostics.size() > kDiagnosticLines) _diagnostics.removeFirst();
    _diagnosticsStream.publish(_diagnostics);
}

void LanClientService::clearDiagnostics() {
    _diagnostics.clear();
    _diagnosticsStream.publish(_diagnostics);
}

void LanClientService::setStatus(const QString& status) {
    if (_settings.lanDiscoveryStatus == status) return;
    _settings.setLanDiscoveryStatus(status);
    pushDiagnostic(QStringLiteral("Discovery status changed to ") + status);
    if (status != QLatin1String("connected")) scheduleReconnect();
}

QString LanClientService::normalizeHost(const QString& host) {
    if (host.isEmpty()) return host;
    QString out = host;
    if (!out.startsWith(QLatin1String("http://")) && !out.startsWith(QLatin1String("https://")))
        out.prepend(QLatin1String("http://"));
    if (out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

QString LanClientService::stripScheme(const QString& host) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString out = host;
    return out.remove(scheme);
}

// --- mode, discovery and adoption -------------------------------------------

void LanClientService::evaluateMode() {
    if (_settings.lanMode == kClient) start();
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
    _discoverySocket = bindBeaconSocket(_beaconListener, this, &error);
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
        heardHost(senderText(datagram) + QLatin1Char(':') + QString::number(beacon.port), true);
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
            if (_settings.lanMode != kClient || _settings.lanAutoDiscoveryEnabled) return;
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
    if (_settings.lanMode != kClient) {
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
            if (_settings.lanMode != kClient || doctorPc != doctorPcHost() || reachable) return;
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
    if (_settings.lanMode != kClient || isConnected() || _reconnectTimer) return;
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
    if (_settings.lanMode != kClient || isConnected()) return;
    // Only this computer's Doctor PC is asked.
    const QString address = stripScheme(doctorPcHost());
    // Nothing known to ask: beacons or the settings bring one.
    if (address.isEmpty()) return;
    const auto waited = _reconnectDelay;
    _reconnectDelay = std::min(_reconnectDelay * 2, intervalOf(Interval::lanReconnectLongest));
    pingHost(normalizeHost(address)).subscribe(
        this,
        [this, address, waited](bool reachable) {
            if (_settings.lanMode != kClient || isConnected()) return;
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

// --- requests ---------------------------------------------------------------

Pending<bool> LanClientService::pingHost(const QString& base) {
    QNetworkRequest request(QUrl(base + QLatin1String(lan::route(lan::RouteId::health).path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonType);
    request.setRawHeader("accept-encoding", "identity");
    // The whole answer within the ping's time: an endless or trickled one
    // is no answer.
    const lan::AnswerBounds bounds{lan::kOtherAnswerBytes, Interval::lanPingTimeout, Interval::lanPingTimeout};
    return lan::readBoundedAnswer(_http->get(request), bounds).then([](const lan::LanAnswer& answer) {
        return answer.status == 200;
    });
}

namespace {

// The list routes may answer with up to a thousand records; every other
// answer is small.
qsizetype answerBound(const QString& path, const QByteArray& method) {
    const lan::Route* route = lan::routeFor(method, path);
    return route && route->list ? lan::kListAnswerBytes : lan::kOtherAnswerBytes;
}

}  // namespace

Pending<lan::Json> LanClientService::request(const QString& path, const QByteArray& method,
                                             const std::optional<lan::Json>& body, const QString& customHost) {
    QString base = customHost;
    if (base.isEmpty()) {
        try {
            base = ensureHost();
        } catch (...) {
            return Pending<lan::Json>::failed(std::current_exception());
        }
    }
    QNetworkRequest request(QUrl(base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonType);
    // The bounds count the bytes as they come, uncompressed.
    request.setRawHeader("accept-encoding", "identity");
    // The token opens the Doctor PC that issued it, and goes to no other.
    if (_token && base == _tokenHost) request.setRawHeader("authorization", "Bearer " + _token->toUtf8());
    QNetworkReply* reply = body ? _http->sendCustomRequest(request, method, QByteArray::fromStdString(body->dump()))
                                : _http->sendCustomRequest(request, method);
    const bool logIn = path == QLatin1String(lan::route(lan::RouteId::login).path);
    return lan::readBoundedAnswer(reply, {answerBound(path, method), Interval::lanRequestTimeout, std::nullopt})
        .then(this, [this, logIn, base](const lan::LanAnswer& answer) -> lan::Json {
            const int status = answer.status;
            if (status == 0) throw KalvoError(answer.failure);
            // Only the Doctor PC's refusal of its own token asks for a log-in.
            if (status == 401 && !logIn && base == doctorPcHost()) markLoggedOut();
            if (status < 200 || status > 299) {
                throw LanRequestError(status, QStringLiteral("LAN request failed (%1): %2")
                                                  .arg(status)
                                                  .arg(QString::fromUtf8(answer.body)),
                                      refusalReason(answer.body));
            }
            if (answer.body.trimmed().isEmpty()) return lan::Json::object();
            PeerJson parsed = parsePeerJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
            if (parsed.fault == PeerJson::Fault::tooDeep)
                throw KalvoError(QStringLiteral("The doctor PC's answer nests too deeply"));
            if (!parsed.ok() || !parsed.value.is_object())
                throw KalvoError(QStringLiteral("The doctor PC's answer is not a JSON object"));
            return std::move(parsed.value);
        });
}

void LanClientService::markLoggedOut() {
    if (_needsLogIn || _settings.lanMode != kClient) return;
    _needsLogIn = true;
    pushDiagnostic(QStringLiteral("The doctor PC no longer accepts this log-in – log in again"));
}

// --- synchronisation ----------------------------------------------------------

struct LanClientService::ListSpec {
    lan::RouteId route;
    db::Conflict conflict;
    const char* noun;
    const char* failure;
    bool passesOnFailure;
    // Patients and appointments: stamps the last synchronisation, and the
    // versions received are kept as the bases of forwards.
    bool stampsSync;
};

Pending<void> LanClientService::syncList(const ListSpec& spec) {
    if (_settings.lanMode != kClient) return Pending<void>::resolved();
    const lan::Route& route = lan::route(spec.route);
    return request(QString::fromLatin1(route.path))
        .then(this,
              [this, spec, &route](const lan::Json& reply) {
                  const auto found = reply.find(route.key);
                  if (found != reply.end() && !found->is_array())
                      throw KalvoError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(route.key)));
                  // Only what passes its checks is stored and remembered.
                  auto remembered = std::make_shared<std::vector<lan::Json>>();
                  int stored = 0;
                  db::DbBatch batch;
                  const qint64 now = clock::nowMs();
                  int skipped = 0;
                  if (found != reply.end()) {
                      for (const auto& element : *found) {
                          QString fault = lan::listElementFault(QLatin1String(route.table), element);
                          if (fault.isEmpty()) {
                              try {
                                  batch.insert(QString::fromLatin1(route.table), route.list->fromWire(element, now),
                                               spec.conflict);
                                  ++stored;
                                  if (spec.stampsSync) remembered->push_back(element);
                                  continue;
                              } catch (const std::exception& e) {
                                  fault = QString::fromUtf8(e.what());
                              }
                          }
                          ++skipped;
                          logger(QStringLiteral("Skipped a %1 record of the doctor PC's list: ").arg(QLatin1String(spec.noun)) +
                                 fault);
                      }
                  }
                  if (skipped > 0)
                      pushDiagnostic(QStringLiteral("Skipped %1 malformed %2 records").arg(skipped).arg(QLatin1String(spec.noun)));
                  // During the receptionist log-in, only into the new database.
                  return _databaseSwitched.then([] { return db::DatabaseHelper::database(); })
                      .then([batch](const db::Database& database) { return database.commit(batch); })
                      .then(this, [this, &route, stored, remembered] {
                          for (const lan::Json& element : *remembered) _received.remember(QLatin1String(route.table), element);
                          return stored;
                      });
              })
        .then(this,
              [this, spec](const int& count) {
                  if (spec.stampsSync) _lastSyncAt = clock::now();
                  pushDiagnostic(QStringLiteral("Synced %1 %2 records").arg(count).arg(QLatin1String(spec.noun)));
              })
        .catchError(this, [spec](std::exception_ptr error) {
            logger(QLatin1String(spec.failure) + errorText(error), currentStackTrace());
            if (spec.passesOnFailure) std::rethrow_exception(error);
        });
}

namespace {

// How each list route is copied here.
const LanClientService::ListSpec kDoctorSync{lan::RouteId::doctors, db::Conflict::replace, "doctor",
                                             "LAN doctor sync failed: ", false, false};
const LanClientService::ListSpec kUserSync{lan::RouteId::users, db::Conflict::ignore, "user",
                                           "LAN user sync failed: ", false, false};
const LanClientService::ListSpec kPatientSync{lan::RouteId::patients, db::Conflict::replace, "patient",
                                              "LAN patient sync failed: ", true, true};
const LanClientService::ListSpec kAppointmentSync{lan::RouteId::appointments, db::Conflict::replace, "appointment",
                                                  "LAN appointment sync failed: ", true, true};

}  // namespace

Pending<void> LanClientService::syncDoctorsFromServer() { return syncList(kDoctorSync); }
Pending<void> LanClientService::syncUsersFromServer() { return syncList(kUserSync); }
Pending<void> LanClientService::syncPatientsFromServer() { return syncList(kPatientSync); }
Pending<void> LanClientService::syncAppointmentsFromServer() { return syncList(kAppointmentSync); }

Pending<void> LanClientService::syncNow() { return syncOnConnect(QStringLiteral("manual-request")); }

Pending<void> LanClientService::syncOnConnect(const QString& reason) {
    if (_settings.lanMode != kClient) {
        pushDiagnostic(QStringLiteral("Sync skipped (") + reason + QStringLiteral(") – device not in client mode"));
        return Pending<void>::resolved();
    }
    if (_isSyncing) {
        pushDiagnostic(QStringLiteral("Sync already in progress (") + reason + QLatin1Char(')'));
        return Pending<void>::resolved();
    }
    if (!isConnected()) {
        pushDiagnostic(QStringLiteral("Sync postponed (") + reason + QStringLiteral(") – waiting for connection"));
        return Pending<void>::resolved();
    }
    _isSyncing = true;
    pushDiagnostic(QStringLiteral("Starting LAN data sync (") + reason + QLatin1Char(')'));
    return syncDoctorsFromServer()
        .then(this, [this] { return syncUsersFromServer(); })
        .then(this, [this] { return syncPatientsFromServer(); })
        .then(this, [this] { return syncAppointmentsFromServer(); })
        .then(this,
              [this] {
                  pushDiagnostic(QStringLiteral("LAN data sync completed"));
                  lanDataSynced().notifyObservers(DataSynced{});
              })
        .catchError(this,
                    [this](std::exception_ptr error) {
                        logger(QStringLiteral("LAN client sync-on-connect failed: ") + errorText(error),
                               currentStackTrace());
                        pushDiagnostic(QStringLiteral("LAN data sync failed: ") + errorText(error));
                    })
        .finally(this, [this] { _isSyncing = false; });
}

// --- forwarding ---------------------------------------------------------------

namespace {

// The stamp of the copy a saved record was edited from.
std::optional<qint64> editedFromStamp(const lan::Json& form) {
    const auto it = form.find("updated_at");
    if (it == form.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

}  // namespace

namespace {

// The record as the receptionist knows it, for the list of refused edits.
QString describedRecord(const char* kind, const QString& id, const QString& what) {
    QString out = QLatin1String(kind);
    if (!what.trimmed().isEmpty()) out += QLatin1Char(' ') + what.trimmed();
    return out + QStringLiteral(" (") + id + QLatin1Char(')');
}

QString textAt(const lan::Json& form, const char* key) {
    const auto it = form.find(key);
    return it != form.end() && it->is_string() ? qtext(*it) : QString();
}

// What the Doctor PC's answer to a forward asks of the outbox.
enum class ForwardOutcome {
    sendLater,        // no answer, or busy: sent again after a while
    sendLaterCounted, // unexpected: sent again a few times, then refused
    waitForLogIn,     // the token is no longer taken
    refused,          // the record itself was refused
};

ForwardOutcome outcomeOf(int status) {
    if (status == 0 || status == 429 || status == 503) return ForwardOutcome::sendLater;
    if (status == 401) return ForwardOutcome::waitForLogIn;
    if (status >= 400 && status <= 499) return ForwardOutcome::refused;
    return ForwardOutcome::sendLaterCounted;
}

QString reasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRequestError& refused) {
        if (!refused.reason.isEmpty()) return refused.reason;
        return QStringLiteral("Answered with status %1").arg(refused.status);
    } catch (...) {
        return errorText(error);
    }
}

}  // namespace

Pending<void> LanClientService::upsertPatientBasic(const nlohmann::ordered_json& patient) {
    const QString id = qtext(patient.value("id", lan::Json("")));
    lan::Json body = lan::patientPostBody(patient, clock::nowMs());
    if (auto base = _received.baseFor(QStringLiteral("patients"), id, editedFromStamp(patient)))
        body[lan::kBaseKey] = std::move(*base);
    return forward(QString::fromLatin1(lan::route(lan::RouteId::postPatient).path), QStringLiteral("patient ") + id,
                   describedRecord("patient", id, textAt(patient, "title")), std::move(body));
}

Pending<void> LanClientService::upsertAppointmentBasic(const nlohmann::ordered_json& appointment) {
    const QString id = qtext(appointment.value("id", lan::Json("")));
    lan::Json body = lan::appointmentPostBody(appointment, clock::nowMs());
    QString when;
    const auto date = body.find("date");
    if (date != body.end() && date->is_number_integer())
        when = QDateTime::fromMSecsSinceEpoch(date->get<qint64>()).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (auto base = _received.baseFor(QStringLiteral("appointments"), id, editedFromStamp(appointment)))
        body[lan::kBaseKey] = std::move(*base);
    return forward(QString::fromLatin1(lan::route(lan::RouteId::postAppointment).path),
                   QStringLiteral("appointment ") + id,
                   describedRecord("appointment", id, when), std::move(body));
}

Pending<void> LanClientService::forward(const QString& path, const QString& label, const QString& record,
                                        lan::Json body) {
    if (_settings.lanMode != kClient) return Pending<void>::resolved();
    auto entry = std::make_shared<Forward>();
    entry->path = path;
    entry->label = label;
    entry->record = record;
    entry->body = std::move(body);
    // Behind every earlier one: an older version of a record never
    // overtakes a newer one on its way to the Doctor PC.
    _outbox.push_back(entry);
    persistOutbox();
    sendOutbox();
    return entry->answered.pending();
}

void LanClientService::persistOutbox() {
    _outboxBox->entries.clear();
    for (const auto& entry : _outbox)
        _outboxBox->entries.push_back({entry->path, entry->label, entry->body, entry->attempts, entry->record});
    _outboxBox->notifyAndPersist();
}

void LanClientService::restoreOutbox() {
    if (_outboxBox->entries.empty()) return;
    std::deque<std::shared_ptr<Forward>> restored;
    for (const auto& kept : _outboxBox->entries) {
        auto entry = std::make_shared<Forward>();
        entry->path = kept.path;
        entry->label = kept.label;
        entry->record = kept.record.isEmpty() ? kept.label : kept.record;
        entry->body = kept.body;
        entry->attempts = kept.attempts;
        // Nobody waits for these any more; the diagnostics tell.
        entry->answered.pending().catchError([](std::exception_ptr) {});
        entry->reported = true;
        restored.push_back(std::move(entry));
    }
    pushDiagnostic(QStringLiteral("%1 record(s) saved earlier wait to be sent to the doctor PC").arg(restored.size()));
    _outbox.insert(_outbox.begin(), restored.begin(), restored.end());
    persistOutbox();
}

// One forward at a time, oldest first; the next waits until this one is
// accepted or refused, so a retried forward holds back the ones after it.
void LanClientService::sendOutbox() {
    if (_sending || _outbox.empty() || _needsLogIn || _outboxRetryTimer) return;
    _sending = true;
    const std::shared_ptr<Forward> entry = _outbox.front();
    request(entry->path, "POST", entry->body)
        .subscribe(
            this,
            [this, entry](const lan::Json&) {
                _sending = false;
                _outboxRetryDelay = std::chrono::milliseconds(0);
                if (!_outbox.empty() && _outbox.front() == entry) {
                    _outbox.pop_front();
                    persistOutbox();
                }
                if (entry->reported) pushDiagnostic(QStringLiteral("Sent queued ") + entry->label);
                if (!entry->answered.isSettled()) entry->answered.resolve();
                sendOutbox();
            },
            [this, entry](std::exception_ptr error) {
                _sending = false;
                forwardFailed(entry, error);
            });
}

void LanClientService::forwardFailed(const std::shared_ptr<Forward>& entry, std::exception_ptr error) {
    if (!entry->answered.isSettled()) entry->answered.reject(error);
    entry->reported = true;
    const bool isFront = !_outbox.empty() && _outbox.front() == entry;
    switch (outcomeOf(answeredStatus(error))) {
    case ForwardOutcome::refused:
        refuse(entry, reasonOf(error));
        sendOutbox();
        return;
    case ForwardOutcome::sendLaterCounted:
        ++entry->attempts;
        if (entry->attempts > kUnexpectedResends) {
            refuse(entry, reasonOf(error));
            sendOutbox();
            return;
        }
        if (isFront) persistOutbox();
        pushDiagnostic(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – sent again later (%1 of %2)").arg(entry->attempts).arg(kUnexpectedResends));
        sendOutboxLater();
        return;
    case ForwardOutcome::sendLater:
        pushDiagnostic(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – kept to send at the next connection"));
        sendOutboxLater();
        return;
    case ForwardOutcome::waitForLogIn:
        pushDiagnostic(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" failed: ") + errorText(error) +
                       QStringLiteral(" – kept to send at the next connection"));
        return;
    }
}

// Out of the outbox into the kept list of refused edits, which the badge
// counts and the diagnostics card shows until dismissed.
void LanClientService::refuse(const std::shared_ptr<Forward>& entry, const QString& reason) {
    pushDiagnostic(QStringLiteral("Forward of ") + entry->label + QStringLiteral(" refused by the doctor PC: ") + reason);
    if (!_outbox.empty() && _outbox.front() == entry) {
        _outbox.pop_front();
        persistOutbox();
    }
    lan::Json body = entry->body;
    body.erase(lan::kBaseKey);
    _refusedBox->entries.push_back({entry->record, clock::nowMs(), reason, entry->path, std::move(body)});
    _refusedBox->notifyAndPersist();
}

// The outbox waits, longer after each failed attempt in a row, then tries
// again while connected; an adoption in between does not hurry it.
void LanClientService::sendOutboxLater() {
    if (_outboxRetryTimer) return;
    if (_outboxRetryDelay.count() == 0) _outboxRetryDelay = intervalOf(Interval::lanReconnect);
    _outboxRetryTimer = new QTimer(this);
    _outboxRetryTimer->setSingleShot(true);
    _outboxRetryTimer->setInterval(_outboxRetryDelay);
    _outboxRetryDelay = std::min(_outboxRetryDelay * 2, intervalOf(Interval::lanReconnectLongest));
    connect(_outboxRetryTimer, &QTimer::timeout, this, [this] {
        _outboxRetryTimer->deleteLater();
        _outboxRetryTimer = nullptr;
        if (isConnected()) sendOutbox();
    });
    _outboxRetryTimer->start();
}

// --- receptionist log-in ------------------------------------------------------

Pending<void> LanClientService::connectAsReceptionist(const QString& host, const QString& username,
                                                      const QString& password) {
    const QString base = normalizeHost(host);
    return pingHost(base)
        .then(this,
              [this, host, base, username, password](bool reachable) {
                  if (!reachable) {
                      throw KalvoError(QStringLiteral("Could not reach Host PC at ") + host +
                                       QStringLiteral(". Please check the IP address and try again."));
                  }
                  const lan::Route& login = lan::route(lan::RouteId::login);
                  return request(QString::fromLatin1(login.path), login.method,
                                 lan::encodeLoginRequest(username, password), base)
                      .catchError([](std::exception_ptr error) -> lan::Json {
                          if (answeredStatus(error) != 0)
                              throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
                          std::rethrow_exception(error);
                      });
              })
        .then(this, [this, host, base, username](const lan::Json& answer) {
            const auto token = answer.find("token");
            if (token == answer.end() || !token->is_string() || token->get<std::string>().empty())
                throw KalvoError(QStringLiteral("Login failed: Invalid credentials or server error"));
            _token = QString::fromStdString(token->get<std::string>());
            _tokenHost = base;
            _needsLogIn = false;

            // Logging in again on a receptionist PC keeps its in-memory
            // database: only the file database is left behind.
            const bool wasClient = _settings.lanMode == kClient;
            _settings.setLanMode();
            _settings.setLanAutoDiscovery(false);
            _settings.setLanManualHost(host);
            if (!wasClient) {
                // The file database is closed before anything could be
                // written to it; every list is then written into the
                // in-memory one the next use opens, the mode now being
                // "client".
                Promise<void> switched;
                _databaseSwitched = switched.pending();
                db::DatabaseHelper::close().subscribe(
                    this, [switched] { switched.resolve(); },
                    [switched](std::exception_ptr error) {
                        logger(QStringLiteral("Closing the database for client mode failed: ") + errorText(error));
                        switched.resolve();
                    });
            }
            setCurrentHost(host, false);

            const auto user = answer.find("user");
            if (user != answer.end() && user->is_object()) {
                try {
                    _auth.restoreSession(*user);
                } catch (...) {
                    logger(QStringLiteral("The doctor PC sent no usable user: ") +
                           errorText(std::current_exception()));
                }
                _login.username = username;
                _login.notifyAndPersist();
            }
            return _databaseSwitched.then(this, [this] { return _login.initializeStores(); }).then(this, [this] {
                _loggedIn.set(true);
                return syncNow();
            });
        });
}

// --- process-wide -------------------------------------------------------------

namespace {
Seam<LanClientEndpoints> endpointsSlot(QStringLiteral("LAN client endpoints"), [] {
    return std::shared_ptr<LanClientEndpoints>(std::make_shared<LoopbackLanClientEndpoints>());
});
}  // namespace

Seam<LanClientEndpoints>& lanClientEndpointsSeam() { return endpointsSlot; }

const std::shared_ptr<LanClientService>& sharedLanClientService() {
    // Never destroyed: its sockets end with the process.
    static auto* service = new std::shared_ptr<LanClientService>(std::make_shared<LanClientService>(
        localSettings(), localAuth(), offlineLogin(), launch().loggedIn, lanClientEndpointsSeam()().beaconListener()));
    return *service;
}

LanClientService& lanClientService() { return *sharedLanClientService(); }

}  // namespace kalvo
