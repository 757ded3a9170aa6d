#include "services/lan/lan_client_service.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUdpSocket>

#include "core/errors.h"
#include "core/json_readers.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/app_state/launch.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_routes.h"
#include "utils/clock.h"

namespace kalvo {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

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

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

int answeredStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRequestError& refused) {
        return refused.status;
    } catch (...) {
        return 0;
    }
}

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
    return _settings.lanMode == kLanClientMode && _settings.lanDiscoveryStatus == QLatin1String("connected");
}

bool LanClientService::isSearching() const {
    return _settings.lanMode == kLanClientMode && _settings.lanDiscoveryStatus == QLatin1String("searching");
}

bool LanClientService::isIdle() const {
    return _settings.lanMode != kLanClientMode || _settings.lanDiscoveryStatus == QLatin1String("idle");
}

bool LanClientService::takesForwards() const { return _settings.lanMode == kLanClientMode; }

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
    if (_needsLogIn || _settings.lanMode != kLanClientMode) return;
    _needsLogIn = true;
    pushDiagnostic(QStringLiteral("The doctor PC no longer accepts this log-in – log in again"));
}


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
