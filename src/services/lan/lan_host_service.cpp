#include "services/lan/lan_host_service.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>

#include "core/database/database_helper.h"
#include "core/errors.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/permission_map.h"
#include "services/accounts/user_rows.h"
#include "services/lan/lan_tokens.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"
#include "utils/timers.h"
#include "utils/uuid.h"

namespace kalvo {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

// A request refused before its handler ran: answered with its status and
// message, and not logged.
class Refusal : public KalvoError {
public:
    Refusal(int status, const QString& message) : KalvoError(message), status(status) {}
    int status;
};

QByteArray jsonBytes(const lan::Json& body) { return QByteArray::fromStdString(body.dump()); }

QByteArray headerValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return QByteArray();
}

std::optional<QString> bearerToken(const QByteArray& authorization) {
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!authorization.startsWith(prefix)) return std::nullopt;
    const QString token = QString::fromUtf8(authorization.mid(prefix.size()));
    if (token.isEmpty()) return std::nullopt;
    return token;
}

bool isWebSocketUpgrade(const QHttpServerRequest& request) {
    return headerValue(request, "upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
           headerValue(request, "connection").toLower().contains("upgrade");
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Internal Server Error";
    }
}

// The library warns about every upgrade it was told to refuse; those are
// answered on purpose, so its warnings are silenced. Other categories keep
// whatever filter was in place.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void quietHttpServer(QLoggingCategory* category) {
    if (previousFilter) previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.httpserver") == 0) category->setEnabled(QtWarningMsg, false);
}

// A user row's permission map: the stored map, the role's defaults when it
// has none, nothing allowed when it is unreadable.
PermissionMap permissionsOf(const db::Row& row) {
    auto it = row.find("permissions");
    if (it == row.end() || it->is_null()) return PermissionMap::defaultsFor(user_rows::textOrEmpty(row, "role"));
    if (!it->is_string()) return PermissionMap();
    return PermissionMap::fromJsonText(QString::fromStdString(it->get<std::string>())).value_or(PermissionMap());
}

}  // namespace

struct LanHostService::Request {
    QPointer<QTcpSocket> socket;
    QByteArray method;
    QString path;
    QString uri;
    QByteArray authorization;
    QByteArray body;
    bool closeAfter = false;
};

struct LanHostService::Reply {
    int status = 200;
    QByteArray body;
    bool json = true;
    // Runs once the reply is written.
    std::function<void()> after;
};

struct LanHostService::Caller {
    QString userId;
};

// The HTTP listener: whole requests go to the host's queue; WebSocket
// upgrades are decided at once, as the library needs.
class LanHostService::HttpServer : public QAbstractHttpServer {
public:
    explicit HttpServer(LanHostService& host) : QAbstractHttpServer(&host), _host(host) {
        connect(this, &QAbstractHttpServer::newWebSocketConnection, &host, [this] {
            while (hasPendingWebSocketConnections()) _host.takeWebSocket(nextPendingWebSocketConnection().release());
        });
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        if (!isWebSocketUpgrade(request)) {
            _host.queueRequest(request, socket);
            return true;
        }
        const int refusal = _host.upgradeRefusal(request);
        if (refusal == 0) return true;
        const QString message = refusal == 401 ? QStringLiteral("Unauthorized") : QStringLiteral("Not Found");
        makeResponder(request, socket)
            .write(jsonBytes(lan::errorBody(message)), {{"Content-Type", kJsonType}},
                   QHttpServerResponder::StatusCode(refusal));
        return false;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    LanHostService& _host;
};

LanHostService::LanHostService(LocalSettings& settings, LocalAuthService& auth, Endpoints endpoints)
    : _settings(settings), _auth(auth), _endpoints(std::move(endpoints)), _tokens(std::make_unique<LanTokens>()) {
    static const bool filtered = [] {
        previousFilter = QLoggingCategory::installFilter(quietHttpServer);
        return true;
    }();
    Q_UNUSED(filtered);
}

LanHostService::~LanHostService() = default;

Pending<void> LanHostService::initialize() {
    return _settings.ready().then(this, [this] {
        _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { evaluateMode(); });
        evaluateMode();
    });
}

void LanHostService::evaluateMode() {
    if (_settings.lanMode == QLatin1String("server") && _settings.lanServerEnabled) startHost();
    else stopHost();
}

quint16 LanHostService::serverPort() const { return _listener ? _listener->serverPort() : 0; }

Pending<void> LanHostService::startHost() {
    if (_isRunning || _starting) return Pending<void>::resolved();
    _starting = true;
    const quint64 generation = _generation;
    return _tokens->ready()
        .then(this,
              [this, generation] {
                  _starting = false;
                  // A stop that came meanwhile wins.
                  if (generation != _generation) return;
                  auto* server = new HttpServer(*this);
                  auto* listener = new QTcpServer(server);
                  if (!listener->listen(_endpoints.listenAddress, _endpoints.port)) {
                      logger(QStringLiteral("Failed to start LAN host server: ") + listener->errorString(),
                             currentStackTrace());
                      delete server;
                      stopHost();
                      return;
                  }
                  server->bind(listener);
                  _server = server;
                  _listener = listener;
                  logger(QStringLiteral("LAN host HTTP server started on port %1").arg(listener->serverPort()));
                  startBroadcast();
                  _isRunning = true;
              })
        .catchError(this, [this](std::exception_ptr error) {
            _starting = false;
            logger(QStringLiteral("Failed to start LAN host server: ") + errorText(error), currentStackTrace());
        });
}

Pending<void> LanHostService::stopHost() {
    ++_generation;
    _queue.clear();
    _serving = false;
    delete _beaconTimer;
    _beaconTimer = nullptr;
    if (_beaconSocket) {
        _beaconSocket->close();
        _beaconSocket->deleteLater();
        _beaconSocket = nullptr;
    }
    if (_server) {
        // The port is free again at once; the connections go with it.
        _listener->close();
        for (auto* socket : _listener->findChildren<QTcpSocket*>()) socket->abort();
        _server->deleteLater();
        _server = nullptr;
        _listener = nullptr;
    }
    _isRunning = false;
    logger(QStringLiteral("LAN host server stopped"));
    const auto clients = std::move(_clients);
    _clients.clear();
    for (const auto& socket : clients) {
        if (!socket) continue;
        socket->disconnect(this);
        socket->close();
        socket->deleteLater();
    }
    return Pending<void>::resolved();
}

void LanHostService::startBroadcast() {
    auto* socket = new QUdpSocket(this);
    // Qt's UDP sockets may broadcast from the start.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        logger(QStringLiteral("Failed to start LAN host beacon: ") + socket->errorString(), currentStackTrace());
        delete socket;
        delete _beaconTimer;
        _beaconTimer = nullptr;
        return;
    }
    _beaconSocket = socket;
    delete _beaconTimer;
    _beaconTimer = new QTimer(this);
    _beaconTimer->setInterval(intervalOf(Interval::lanBeacon));
    connect(_beaconTimer, &QTimer::timeout, this, &LanHostService::sendBeacon);
    _beaconTimer->start();
    logger(QStringLiteral("LAN host UDP beacon started on port %1").arg(_endpoints.beaconPort));
}

void LanHostService::sendBeacon() {
    if (!_beaconSocket) return;
    // A lost beacon is not sent again: the next one follows soon.
    _beaconSocket->writeDatagram(lan::encodeBeacon(_settings.lanMode, clock::nowMs()), _endpoints.beaconAddress,
                                 _endpoints.beaconPort);
}

int LanHostService::upgradeRefusal(const QHttpServerRequest& request) const {
    if (request.url().path() != QLatin1String("/ws")) return 404;
    const auto token = bearerToken(headerValue(request, "authorization"));
    if (!token || !_tokens->owner(*token)) return 401;
    return 0;
}

void LanHostService::queueRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto queued = std::make_shared<Request>();
    queued->socket = socket;
    queued->method = methodName(request.method());
    queued->path = request.url().path();
    queued->uri = request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    queued->authorization = headerValue(request, "authorization");
    queued->body = request.body();
    queued->closeAfter = headerValue(request, "connection").compare("close", Qt::CaseInsensitive) == 0;
    _queue.push_back(std::move(queued));
    serveNext();
}

void LanHostService::serveNext() {
    if (_serving || _queue.empty()) return;
    auto request = _queue.front();
    _queue.pop_front();
    _serving = true;
    const quint64 generation = _generation;
    Pending<Reply> reply;
    try {
        reply = handleRequest(*request);
    } catch (...) {
        reply = Pending<Reply>::failed(std::current_exception());
    }
    auto done = [this, generation] {
        _serving = false;
        serveNext();
    };
    reply.subscribe(
        this,
        [this, request, generation, done](const Reply& answer) {
            if (generation != _generation) return;
            writeReply(*request, answer);
            if (answer.after) {
                try {
                    answer.after();
                } catch (...) {
                    // The record is stored and answered; what follows may fail.
                }
            }
            done();
        },
        [this, request, generation, done](std::exception_ptr error) {
            if (generation != _generation) return;
            const QString message = errorText(error);
            int status = 500;
            try {
                std::rethrow_exception(error);
            } catch (const Refusal& refusal) {
                status = refusal.status;
            } catch (...) {
                logger(QStringLiteral("LAN host error handling ") + QString::fromLatin1(request->method) + ' ' +
                           request->uri + QStringLiteral(": ") + message,
                       currentStackTrace());
            }
            writeReply(*request, Reply{status, jsonBytes(lan::errorBody(message)), true, {}});
            done();
        });
}

void LanHostService::writeReply(const Request& request, const Reply& reply) {
    QTcpSocket* socket = request.socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        logger(QStringLiteral("LAN host error handling ") + QString::fromLatin1(request.method) + ' ' + request.uri +
               QStringLiteral(": the connection closed before the reply"));
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (reply.json) out += "Content-Type: " + kJsonType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (request.closeAfter) out += "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    // On its way before any change notice that follows it.
    socket->flush();
    if (request.closeAfter) socket->disconnectFromHost();
}

Pending<LanHostService::Reply> LanHostService::handleRequest(const Request& request) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    auto reply = [](const lan::Json& body, int status = 200) {
        return Pending<Reply>::resolved(Reply{status, jsonBytes(body), true, {}});
    };
    if (path == QLatin1String("/health")) {
        return reply(lan::healthBody(_settings.lanMode, _auth.currentUserRole() == QLatin1String("admin"),
                                     clientCount()));
    }
    // "+archived" keeps SQLite off the archived index, which every row
    // matches, so the date index orders the appointments without a sort.
    // Patients have no index on updated_at: the latest thousand are picked
    // by rowid first, so the sort carries two numbers per row, not rows.
    if (path == QLatin1String("/patients/basic") && (get || post)) {
        return authorize(request, "patients").then(this, [this, request, get](const Caller&) {
            if (get) {
                return handleList(QStringLiteral("SELECT * FROM patients WHERE rowid IN (SELECT rowid FROM patients "
                                                 "WHERE +archived = 0 ORDER BY updated_at DESC LIMIT 1000) "
                                                 "ORDER BY updated_at DESC"),
                                  "patients", &lan::patientToWire);
            }
            return handlePatientUpsert(request);
        });
    }
    if (path == QLatin1String("/appointments/basic") && (get || post)) {
        return authorize(request, "appointments").then(this, [this, request, get](const Caller&) {
            if (get) {
                return handleList(QStringLiteral("SELECT * FROM appointments WHERE +archived = 0 "
                                                 "ORDER BY date DESC LIMIT 1000"),
                                  "appointments", &lan::appointmentToWire);
            }
            return handleAppointmentUpsert(request);
        });
    }
    if (path == QLatin1String("/doctors/sync") && get) {
        return authorize(request, nullptr).then(this, [this](const Caller&) {
            return handleList(QStringLiteral("SELECT * FROM doctors WHERE archived = 0 ORDER BY updated_at DESC"),
                              "doctors", &lan::doctorToWire);
        });
    }
    if (path == QLatin1String("/users/sync") && get) {
        return authorize(request, nullptr).then(this, [this](const Caller&) {
            return handleList(QStringLiteral("SELECT id, username, email, role, permissions, doctor_id, active, "
                                             "created_at, updated_at FROM users WHERE active = 1 "
                                             "ORDER BY created_at DESC"),
                              "users", &lan::userToWire);
        });
    }
    if (path == QLatin1String("/auth/login") && post) return handleLogin(request);
    if (path == QLatin1String("/ws")) {
        // A WebSocket upgrade never reaches the queue: this is a plain request.
        return authorize(request, nullptr).then([](const Caller&) {
            logger(QStringLiteral("LAN Host: WebSocket upgrade failed: not a WebSocket upgrade request"));
            return Reply{400, QByteArray(), false, {}};
        });
    }
    return reply(lan::errorBody(QStringLiteral("Not Found")), 404);
}

Pending<LanHostService::Caller> LanHostService::authorize(const Request& request, const char* permission) {
    const auto token = bearerToken(request.authorization);
    const auto owner = token ? _tokens->owner(*token) : std::nullopt;
    if (!owner) return Pending<Caller>::failedWith(Refusal(401, QStringLiteral("Unauthorized")));
    const QString userId = owner->userId;
    return db::DatabaseHelper::database()
        .then([userId](const db::Database& database) {
            return database.query(QStringLiteral("SELECT role, permissions, password, active FROM users WHERE id = ?"),
                                  {userId.toStdString()});
        })
        .then(this, [this, token = *token, owner = *owner, permission](const db::Rows& rows) {
            const bool active = !rows.empty() && rows.front().value("active", lan::Json()) == lan::Json(1);
            if (!active || !LanTokens::stampMatches(owner, user_rows::textOrEmpty(rows.front(), "password"))) {
                // The user was deleted or has a new password: the token is dead.
                _tokens->revoke(token).catchError([](std::exception_ptr) {});
                throw Refusal(401, QStringLiteral("Unauthorized"));
            }
            if (permission && !permissionsOf(rows.front()).value(QString::fromLatin1(permission)))
                throw Refusal(403, QStringLiteral("Forbidden"));
            return Caller{owner.userId};
        });
}

Pending<LanHostService::Reply> LanHostService::handleLogin(const Request& request) {
    const auto credentials = lan::decodeLoginRequest(lan::decodeBody(request.body));
    return _auth.verifyCredentials(credentials.username, credentials.password)
        .then(this, [this, username = credentials.username](bool valid) -> Pending<Reply> {
            if (!valid) {
                return Pending<Reply>::resolved(
                    Reply{401, jsonBytes(lan::errorBody(QStringLiteral("Invalid credentials"))), true, {}});
            }
            return _auth.getUserForLan(username).then(this, [this](const std::optional<db::Row>& row) {
                const QString token = uuid();
                const Reply reply{200, jsonBytes(lan::loginReply(token, row)), true, {}};
                // A user gone since the check gets a token that opens nothing.
                if (!row) return Pending<Reply>::resolved(reply);
                return _tokens
                    ->issue(token, user_rows::textOrEmpty(*row, "id"), user_rows::textOrEmpty(*row, "password"))
                    .then([reply] { return reply; });
            });
        });
}

Pending<LanHostService::Reply> LanHostService::handleList(const QString& sql, const char* key,
                                                           lan::Json (*toWire)(const db::Row&)) {
    return db::DatabaseHelper::database()
        .then([sql](const db::Database& database) { return database.query(sql); })
        .then([key, toWire](const db::Rows& rows) {
            lan::Json list = lan::Json::array();
            for (const auto& row : rows) list.push_back(toWire(row));
            lan::Json body = lan::Json::object();
            body[key] = std::move(list);
            return Reply{200, jsonBytes(body), true, {}};
        });
}

namespace {

// Inserts a new row, or overwrites an existing one but for the columns it
// keeps.
Pending<void> storePosted(const QString& table, const db::Row& row, const QString& id, const QStringList& kept) {
    return db::DatabaseHelper::database().then([table, row, id, kept](const db::Database& database) {
        return database.transaction([table, row, id, kept](db::DbTransaction& t) {
            const auto existing =
                t.query(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(table), {id.toStdString()});
            if (existing.empty()) {
                t.insert(table, row);
                return;
            }
            db::Row changes = row;
            changes.erase("id");
            for (const auto& column : kept) changes.erase(column.toStdString());
            t.update(table, changes, QStringLiteral("id = ?"), {id.toStdString()});
        });
    });
}

}  // namespace

Pending<LanHostService::Reply> LanHostService::handlePatientUpsert(const Request& request) {
    const lan::Json body = lan::decodeBody(request.body);
    const qint64 now = clock::nowMs();
    const QString id = lan::postedId(body);
    const db::Row row = lan::patientRowFromPost(body, id, now);
    return storePosted(QStringLiteral("patients"), row, id, {QStringLiteral("created_at")})
        .then(this, [this, id] {
            return Reply{200, jsonBytes(lan::idBody(id)), true, [this, id] {
                             broadcastDataChange(QStringLiteral("patients"));
                             if (_recordStored) _recordStored(QStringLiteral("patients"), id);
                         }};
        });
}

Pending<LanHostService::Reply> LanHostService::handleAppointmentUpsert(const Request& request) {
    const lan::Json body = lan::decodeBody(request.body);
    const qint64 now = clock::nowMs();
    const QString id = lan::postedId(body);
    const db::Row row = lan::appointmentRowFromPost(body, id, now);
    return storePosted(QStringLiteral("appointments"), row, id, {QStringLiteral("created_at")})
        .then(this, [this, id] {
            return Reply{200, jsonBytes(lan::idBody(id)), true, [this, id] {
                             broadcastDataChange(QStringLiteral("appointments"));
                             if (_recordStored) _recordStored(QStringLiteral("appointments"), id);
                         }};
        });
}

void LanHostService::takeWebSocket(QWebSocket* socket) {
    socket->setParent(this);
    // The upgrade was let through on a token this computer issued; its user
    // is checked now, and only then does the socket hear of changes.
    Request check;
    check.authorization = socket->request().rawHeader("authorization");
    QPointer<QWebSocket> guarded(socket);
    const quint64 generation = _generation;
    authorize(check, nullptr)
        .subscribe(
            this,
            [this, guarded, generation](const Caller&) {
                if (!guarded) return;
                if (guarded->state() != QAbstractSocket::ConnectedState) {
                    guarded->deleteLater();
                    return;
                }
                if (generation != _generation) {
                    guarded->close();
                    guarded->deleteLater();
                    return;
                }
                QWebSocket* ws = guarded;
                _clients.push_back(guarded);
                logger(QStringLiteral("LAN Host: New WebSocket client connected"));
                connect(ws, &QWebSocket::disconnected, this, [this, ws] { removeSocket(ws); });
                connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, ws] {
                    logger(QStringLiteral("LAN Host: WebSocket error: ") + ws->errorString());
                    removeSocket(ws);
                });
            },
            [guarded](std::exception_ptr) {
                if (!guarded) return;
                if (guarded->state() == QAbstractSocket::ConnectedState)
                    guarded->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
                guarded->deleteLater();
            });
}

void LanHostService::removeSocket(QWebSocket* socket) {
    std::erase_if(_clients, [socket](const QPointer<QWebSocket>& s) { return !s || s == socket; });
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
}

void LanHostService::broadcastDataChange(const QString& table) {
    if (_clients.empty()) return;
    const QString notice = QString::fromUtf8(lan::encodeChangeNotice(table, clock::nowMs()));
    const auto clients = _clients;
    for (const auto& socket : clients) {
        if (!socket) continue;
        if (socket->state() != QAbstractSocket::ConnectedState || socket->sendTextMessage(notice) <= 0) {
            removeSocket(socket);
            continue;
        }
        socket->flush();
    }
    std::erase_if(_clients, [](const QPointer<QWebSocket>& s) { return !s; });
}

namespace {
Seam<LanHostEndpoints> endpointsSlot(QStringLiteral("LAN host endpoints"),
                                     [] { return std::shared_ptr<LanHostEndpoints>(std::make_shared<LoopbackLanEndpoints>()); });
}  // namespace

Seam<LanHostEndpoints>& lanHostEndpointsSeam() { return endpointsSlot; }

LanHostService& lanHostService() {
    // Never destroyed: its sockets end with the process.
    static auto* service = new LanHostService(localSettings(), localAuth(), lanHostEndpointsSeam()().endpoints());
    return *service;
}

}  // namespace kalvo
