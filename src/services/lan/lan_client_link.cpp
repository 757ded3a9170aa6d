/*
 * Carries the HTTP requests to a Doctor PC and holds the log-in token that goes with them.
 * request() chooses the host, adds the token, has readBoundedAnswer() collect the reply and turns
 * it into a JSON object or an error, while pingHost() only learns whether the health route answers
 * 200. The token and its host are set together by takeToken(), and hosts are compared as plain
 * text, so both sides need the same spelling.
 */
#include "services/lan/lan_client_link.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

#include "core/errors.h"
#include "core/json_readers.h"
#include "core/settings/local_settings.h"
#include "services/lan/lan_bounded_answer.h"
#include "services/lan/lan_client_diagnostics.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_routes.h"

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
    // A reason of 500 characters is cut to its first 300 plus the ellipsis.
    return reason.size() > kShown ? reason.left(kShown) + QStringLiteral("…") : reason;
}

// The list routes may answer with up to a thousand records; every other
// answer is small.
qsizetype answerBound(const QString& path, const QByteArray& method) {
    // A path the route table does not know gets the small bound, so a new list route must be
    // marked as a list there or its longer answers are refused.
    const lan::Route* route = lan::routeFor(method, path);
    return route && route->list ? lan::kListAnswerBytes : lan::kOtherAnswerBytes;
}

}  // namespace

// Rethrowing is the way to learn the type behind an exception_ptr, which must not be null. Errors
// without an HTTP status, such as a timeout, give 0.
int answeredStatus(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LanRequestError& refused) {
        return refused.status;
    } catch (...) {
        return 0;
    }
}

LanClientLink::LanClientLink(LocalSettings& settings, LanClientDiagnostics& diagnostics)
    : _settings(settings), _diagnostics(diagnostics) {
    _http = new QNetworkAccessManager(this);
    // The Doctor PC is on this network: no proxy stands between.
    _http->setProxy(QNetworkProxy::NoProxy);
}

LanClientLink::~LanClientLink() = default;

void LanClientLink::note(const QString& message) const { _diagnostics.push(message); }

bool LanClientLink::isClientMode() const { return _settings.lanMode == kLanClientMode; }

bool LanClientLink::isConnected() const {
    // Reads the stored status that LanClientDiscovery maintains and tests no connection, so it
    // holds until the heartbeat runs out.
    return isClientMode() && _settings.lanDiscoveryStatus == QLatin1String("connected");
}

QString LanClientLink::doctorPcHost() const {
    // The host of the log-in wins over the one typed in the settings, which counts only until a
    // token was taken. Empty when there is neither.
    if (!_tokenHost.isEmpty()) return _tokenHost;
    return normalizeHost(_settings.lanManualHost.trimmed());
}

void LanClientLink::takeToken(const QString& token, const QString& host) {
    _token = token;
    // Stored as given, and authorize() and heardHost() compare it with normalised addresses, so
    // pass it in the form normalizeHost() returns.
    _tokenHost = host;
    _needsLogIn = false;
}

void LanClientLink::authorize(QNetworkRequest& request, const QString& base) const {
    if (_token && base == _tokenHost) request.setRawHeader("authorization", "Bearer " + _token->toUtf8());
}

// Gives addresses one spelling for comparison: "pc:90/" gains the http scheme and loses its slash.
// An empty host stays empty, so it still reads as "none".
QString LanClientLink::normalizeHost(const QString& host) {
    if (host.isEmpty()) return host;
    QString out = host;
    if (!out.startsWith(QLatin1String("http://")) && !out.startsWith(QLatin1String("https://")))
        out.prepend(QLatin1String("http://"));
    if (out.endsWith(QLatin1Char('/'))) out.chop(1);
    return out;
}

QString LanClientLink::stripScheme(const QString& host) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString out = host;
    return out.remove(scheme);
}

Pending<bool> LanClientLink::pingHost(const QString& base) {
    // A ping carries no token: it tells whether a host answers, not whether it accepts this
    // log-in.
    QNetworkRequest request(QUrl(base + QLatin1String(lan::route(lan::RouteId::health).path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonType);
    request.setRawHeader("accept-encoding", "identity");
    // The whole answer within the ping's time: an endless or trickled one
    // is no answer.
    const lan::AnswerBounds bounds{lan::kOtherAnswerBytes, Interval::lanPingTimeout, Interval::lanPingTimeout};
    // A broken answer has status 0, so an unreachable host gives false and not a failure.
    return lan::readBoundedAnswer(_http->get(request), bounds).then([](const lan::LanAnswer& answer) {
        return answer.status == 200;
    });
}

Pending<lan::Json> LanClientLink::request(const QString& path, const QByteArray& method,
                                          const std::optional<lan::Json>& body, const QString& customHost) {
    QString base = customHost;
    if (base.isEmpty()) {
        try {
            base = ensureHost();
        } catch (...) {
            // Handed back as a failed Pending, so callers find a missing host where they find
            // every other request error.
            return Pending<lan::Json>::failed(std::current_exception());
        }
    }
    QNetworkRequest request(QUrl(base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, kJsonType);
    // The bounds count the bytes as they come, uncompressed.
    request.setRawHeader("accept-encoding", "identity");
    // The token opens the Doctor PC that issued it, and goes to no other.
    authorize(request, base);
    QNetworkReply* reply = body ? _http->sendCustomRequest(request, method, QByteArray::fromStdString(body->dump()))
                                : _http->sendCustomRequest(request, method);
    // A 401 from the log-in route refuses the credentials just entered and says nothing about the
    // stored token, so it must not mark this computer logged out.
    const bool logIn = path == QLatin1String(lan::route(lan::RouteId::login).path);
    // No limit on the whole time: a long list may take as long as it needs while it keeps the
    // pace.
    return lan::readBoundedAnswer(reply, {answerBound(path, method), Interval::lanRequestTimeout, std::nullopt})
        .then(this, [this, logIn, base](const lan::LanAnswer& answer) -> lan::Json {
            const int status = answer.status;
            // Thrown as a plain KalvoError, for which answeredStatus() gives 0; a refusal with a
            // status becomes a LanRequestError below.
            if (status == 0) throw KalvoError(answer.failure);
            // Only the Doctor PC's refusal of its own token asks for a log-in.
            if (status == 401 && !logIn && base == doctorPcHost()) markLoggedOut();
            if (status < 200 || status > 299) {
                throw LanRequestError(status, QStringLiteral("LAN request failed (%1): %2")
                                                  .arg(status)
                                                  .arg(QString::fromUtf8(answer.body)),
                                      refusalReason(answer.body));
            }
            // A success without content, such as a 204, counts as an empty object, so callers can
            // read fields without a special case.
            if (answer.body.trimmed().isEmpty()) return lan::Json::object();
            PeerJson parsed = parsePeerJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
            if (parsed.fault == PeerJson::Fault::tooDeep)
                throw KalvoError(QStringLiteral("The doctor PC's answer nests too deeply"));
            if (!parsed.ok() || !parsed.value.is_object())
                throw KalvoError(QStringLiteral("The doctor PC's answer is not a JSON object"));
            return std::move(parsed.value);
        });
}

void LanClientLink::markLoggedOut() {
    // Only the first refusal is noted; requests that fail after it stay quiet until takeToken()
    // clears the flag.
    if (_needsLogIn || !isClientMode()) return;
    _needsLogIn = true;
    note(QStringLiteral("The doctor PC no longer accepts this log-in – log in again"));
}

QString LanClientLink::ensureHost() const {
    const QString host = doctorPcHost();
    if (host.isEmpty()) throw KalvoError(QStringLiteral("No LAN host detected"));
    return host;
}

}  // namespace kalvo
