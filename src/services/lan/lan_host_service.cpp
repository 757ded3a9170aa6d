#include "services/lan/lan_host_service.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include "core/database/database_helper.h"
#include "core/errors.h"
#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/user_rows.h"
#include "services/lan/lan_connections.h"
#include "services/lan/lan_posted_records.h"
#include "services/lan/lan_tokens.h"
#include "services/lan/login_throttle.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"
#include "utils/timers.h"
#include "utils/uuid.h"

namespace kalvo {

namespace {

// A request refused before its handler ran: answered with its status and
// message, and not logged.
class Refusal : public KalvoError {
public:
    Refusal(int status, const QString& message) : KalvoError(message), status(status) {}
    int status;
};

QByteArray jsonBytes(const lan::Json& body) { return QByteArray::fromStdString(body.dump()); }

std::optional<QString> bearerToken(const QByteArray& authorization) {
    static const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!authorization.startsWith(prefix)) return std::nullopt;
    const QString token = QString::fromUtf8(authorization.mid(prefix.size()));
    if (token.isEmpty()) return std::nullopt;
    return token;
}

// A path for the log: never the query, which may hold anything.
QString loggedPath(const QString& path) { return path.left(200); }

// A user name for the log, as typed but kept to one short line.
QString loggedUserName(const QString& username) {
    QString shown = username.left(64);
    for (QChar& c : shown) {
        if (!c.isPrint()) c = QLatin1Char('?');
    }
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

}  // namespace

struct LanHostService::Request {
    QPointer<LanConnection> connection;
    QByteArray method;
    QString path;
    QString peer;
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

LanHostService::LanHostService(LocalSettings& settings, LocalAuthService& auth, Endpoints endpoints,
                               LanHostLimits limits, RecordStored recordStored)
    : _settings(settings),
      _auth(auth),
      _endpoints(std::move(endpoints)),
      _limits(limits),
      _tokens(std::make_unique<LanTokens>()),
      _logins(std::make_unique<LoginThrottle>(_limits.freeLoginFailures)),
      _recordStored(std::move(recordStored)) {}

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

int LanHostService::connectionCount() const { return _listener ? _listener->openConnections() : 0; }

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
                  auto* listener = new LanListener(_limits, this);
                  if (!listener->listen(_endpoints.listenAddress, _endpoints.port)) {
                      logger(QStringLiteral("Failed to start LAN host server: ") + listener->errorString(),
                             currentStackTrace());
                      delete listener;
                      stopHost();
                      return;
                  }
                  connect(listener, &LanListener::requestRead, this, &LanHostService::queueRequest);
                  connect(listener, &LanListener::upgradeRead, this, &LanHostService::answerUpgrade);
                  _webSockets = new QWebSocketServer(QStringLiteral("Kalvo"), QWebSocketServer::NonSecureMode,
                                                     listener);
                  _webSockets->setHandshakeTimeout(intervalOf(Interval::lanRequestDeadline));
                  connect(_webSockets, &QWebSocketServer::newConnection, this, [this] {
                      while (_webSockets && _webSockets->hasPendingConnections())
                          takeWebSocket(_webSockets->nextPendingConnection());
                  });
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
    if (_listener) {
        // The port is free again at once; the connections go with it.
        _listener->close();
        _listener->abortAll();
        _listener->deleteLater();
        _listener = nullptr;
        _webSockets = nullptr;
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

int LanHostService::upgradeRefusal(const LanConnection& connection) const {
    if (QUrl::fromEncoded(connection.head().target).path() != QLatin1String("/ws")) return 404;
    const auto token = bearerToken(connection.head().header("authorization"));
    if (!token || !_tokens->owner(*token)) return 401;
    return 0;
}

void LanHostService::answerUpgrade(LanConnection* connection) {
    const int refusal = upgradeRefusal(*connection);
    if (refusal != 0) {
        const QString message = refusal == 401 ? QStringLiteral("Unauthorized") : QStringLiteral("Not Found");
        connection->refuse(httpResponse(refusal, jsonBytes(lan::errorBody(message)), true, true));
        return;
    }
    // The handshake reads the upgrade request from the socket itself.
    QTcpSocket* socket = _listener->handOver(connection);
    _webSockets->handleConnection(socket);
    emit socket->readyRead();
}

void LanHostService::queueRequest(LanConnection* connection) {
    const lan::HttpRequestHead& head = connection->head();
    auto queued = std::make_shared<Request>();
    queued->connection = connection;
    queued->method = head.method;
    queued->path = QUrl::fromEncoded(head.target).path();
    queued->peer = connection->peerAddress().toString();
    queued->authorization = head.header("authorization");
    queued->body = connection->body();
    queued->closeAfter = head.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    // Receptionist PCs ping /health to find this computer and give up
    // after a while: it needs no database, so it never waits behind the
    // records being stored.
    if (queued->path == QLatin1String("/health")) {
        writeReply(*queued, healthReply());
        return;
    }
    _queue.push_back(std::move(queued));
    serveNext();
}

LanHostService::Reply LanHostService::healthReply() const {
    return Reply{200,
                 jsonBytes(lan::healthBody(_settings.lanMode, _auth.currentUserRole() == QLatin1String("admin"),
                                           clientCount())),
                 true,
                 {}};
}

void LanHostService::serveNext() {
    if (_serving || _queue.empty()) return;
    if (isStorePost(*_queue.front())) {
        serveQueuedPosts();
        return;
    }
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
    reply.subscribe(
        this,
        [this, request, generation](const Reply& answer) {
            if (generation != _generation) return;
            answerWith(*request, answer);
            _serving = false;
            serveNext();
        },
        [this, request, generation](std::exception_ptr error) {
            if (generation != _generation) return;
            answerFailure(*request, error);
            _serving = false;
            serveNext();
        });
}

bool LanHostService::isStorePost(const Request& request) {
    return request.method == "POST" &&
           (request.path == QLatin1String("/patients/basic") || request.path == QLatin1String("/appointments/basic"));
}

void LanHostService::serveQueuedPosts() {
    // Every record POST waiting at the head of the queue, in order; a
    // request of another kind waits for them.
    std::vector<std::shared_ptr<Request>> run;
    std::vector<lan::QueuedPost> posts;
    // Where each would be stored: its table and id.
    std::vector<std::pair<QString, QString>> targets;
    const qint64 now = clock::nowMs();
    while (!_queue.empty() && isStorePost(*_queue.front()) && run.size() < kMostPostsAtOnce) {
        run.push_back(_queue.front());
        _queue.pop_front();
        const Request& request = *run.back();
        const bool patients = request.path == QLatin1String("/patients/basic");
        const QString table = patients ? QStringLiteral("patients") : QStringLiteral("appointments");
        lan::QueuedPost post;
        post.permission = patients ? "patients" : "appointments";
        const auto token = bearerToken(request.authorization);
        post.owner = token ? _tokens->owner(*token) : std::nullopt;
        targets.emplace_back(table, QString());
        // A body without an issued token is not even decoded.
        if (post.owner) {
            try {
                post.write = lan::postedWrite(table, request.body, now);
                targets.back().second = post.write->id;
            } catch (...) {
                post.invalid = std::current_exception();
            }
        }
        posts.push_back(std::move(post));
    }
    _serving = true;
    const quint64 generation = _generation;
    lan::storeQueuedPosts(std::move(posts))
        .subscribe(
            this,
            [this, run, targets, generation](const std::vector<lan::PostOutcome>& outcomes) {
                if (generation != _generation) return;
                for (size_t i = 0; i < run.size(); ++i) {
                    const Request& request = *run[i];
                    const lan::PostOutcome& outcome = outcomes[i];
                    if (outcome.refusal == 401) {
                        // The user was deleted or has a new password: the token is dead.
                        if (const auto token = bearerToken(request.authorization))
                            _tokens->revoke(*token).catchError([](std::exception_ptr) {});
                        answerFailure(request, std::make_exception_ptr(Refusal(401, QStringLiteral("Unauthorized"))));
                    } else if (outcome.refusal == 403) {
                        answerFailure(request, std::make_exception_ptr(Refusal(403, QStringLiteral("Forbidden"))));
                    } else if (outcome.error) {
                        answerFailure(request, outcome.error);
                    } else {
                        answerWith(request, storedReply(targets[i].first, targets[i].second));
                    }
                }
                _serving = false;
                serveNext();
            },
            [this, run, generation](std::exception_ptr error) {
                if (generation != _generation) return;
                for (const auto& request : run) answerFailure(*request, error);
                _serving = false;
                serveNext();
            });
}

void LanHostService::answerWith(const Request& request, const Reply& reply) {
    writeReply(request, reply);
    if (!reply.after) return;
    try {
        reply.after();
    } catch (...) {
        // The record is stored and answered; what follows may fail.
    }
}

void LanHostService::answerFailure(const Request& request, std::exception_ptr error) {
    const QString message = errorText(error);
    int status = 500;
    try {
        std::rethrow_exception(error);
    } catch (const Refusal& refusal) {
        status = refusal.status;
    } catch (const lan::BadRequest&) {
        // A record the Doctor PC could not read back: nothing stored.
        status = 400;
    } catch (const db::DatabaseError& e) {
        // Sent again later, the same request can succeed.
        if (db::isUnavailableForNow(e)) status = 503;
        logger(QStringLiteral("LAN host error handling ") + QString::fromLatin1(request.method) + ' ' +
                   loggedPath(request.path) + QStringLiteral(": ") + message,
               status == 503 ? QString() : currentStackTrace());
    } catch (...) {
        logger(QStringLiteral("LAN host error handling ") + QString::fromLatin1(request.method) + ' ' +
                   loggedPath(request.path) + QStringLiteral(": ") + message,
               currentStackTrace());
    }
    writeReply(request, Reply{status, jsonBytes(lan::errorBody(message)), true, {}});
}

void LanHostService::writeReply(const Request& request, const Reply& reply) {
    LanConnection* connection = request.connection;
    if (!connection || !connection->isOpen()) {
        logger(QStringLiteral("LAN host error handling ") + QString::fromLatin1(request.method) + ' ' +
               loggedPath(request.path) + QStringLiteral(": the connection closed before the reply"));
        return;
    }
    connection->reply(httpHead(reply.status, reply.body.size(), reply.json, request.closeAfter), reply.body,
                      request.closeAfter);
}

Pending<LanHostService::Reply> LanHostService::handleRequest(const Request& request) {
    const QString& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    auto reply = [](const lan::Json& body, int status = 200) {
        return Pending<Reply>::resolved(Reply{status, jsonBytes(body), true, {}});
    };
    // POSTs of these two are stored by serveQueuedPosts.
    if (path == QLatin1String("/patients/basic") && get) {
        return authorize(request, "patients").then(this, [this](const Caller&) {
            return handleWireList(lan::patientListQuery(), "patients");
        });
    }
    if (path == QLatin1String("/appointments/basic") && get) {
        return authorize(request, "appointments").then(this, [this](const Caller&) {
            return handleWireList(lan::appointmentListQuery(), "appointments");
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
            return database.query(lan::callerRowQuery(), {userId.toStdString()});
        })
        .then(this, [this, token = *token, owner = *owner, permission](const db::Rows& rows) {
            const int refusal = lan::callerRefusal(rows, owner, permission);
            // The user was deleted or has a new password: the token is dead.
            if (refusal == 401) _tokens->revoke(token).catchError([](std::exception_ptr) {});
            if (refusal == 401) throw Refusal(401, QStringLiteral("Unauthorized"));
            if (refusal == 403) throw Refusal(403, QStringLiteral("Forbidden"));
            return Caller{owner.userId};
        });
}

Pending<LanHostService::Reply> LanHostService::handleLogin(const Request& request) {
    const auto credentials = lan::decodeLoginRequest(lan::decodeBody(request.body));
    const QString peer = request.peer;
    // Tries of a pair that failed too often wait, unchecked.
    if (_logins->waitLeft(credentials.username, peer) > 0)
        return Pending<Reply>::failedWith(Refusal(429, QStringLiteral("Too Many Requests")));
    return _auth.verifyCredentials(credentials.username, credentials.password)
        .then(this, [this, username = credentials.username, peer](bool valid) -> Pending<Reply> {
            if (!valid) {
                const qint64 wait = _logins->failed(username, peer);
                if (wait > 0) {
                    logger(QStringLiteral("LAN host: repeated failed log-ins for user %1 from %2; further tries "
                                          "refused for %3 ms")
                               .arg(loggedUserName(username), peer)
                               .arg(wait));
                }
                return Pending<Reply>::resolved(
                    Reply{401, jsonBytes(lan::errorBody(QStringLiteral("Invalid credentials"))), true, {}});
            }
            _logins->succeeded(username, peer);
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

// A list reply as it is written: each batch of rows goes through a text
// that is used again for the next, into the body, which is allocated once
// for a usual list and never copied afterwards.
struct WireList {
    QByteArray body;
    std::string rows;
    bool empty = true;
};

// Room for a thousand rows of a usual patient or appointment.
constexpr qsizetype kWireListRoom = 768 * 1024;

}  // namespace

Pending<LanHostService::Reply> LanHostService::handleWireList(const QString& sql, const char* key) {
    const QByteArray opening = QByteArray("{\"") + key + "\":[";
    return db::DatabaseHelper::database()
        .then([sql, opening](const db::Database& database) {
            return database.foldQuery(
                sql, {}, 256,
                [opening] {
                    WireList list;
                    list.body.reserve(kWireListRoom);
                    list.body += opening;
                    return list;
                },
                [](WireList& list, db::RowBatch&& batch) {
                    list.rows.clear();
                    for (size_t i = 0; i < batch.size(); ++i) {
                        if (!list.empty) list.rows += ',';
                        list.empty = false;
                        batch.appendJson(i, list.rows);
                    }
                    list.body.append(list.rows.data(), qsizetype(list.rows.size()));
                },
                [](WireList&& list) {
                    list.body += "]}";
                    return std::move(list.body);
                });
        })
        .then([](const QByteArray& body) { return Reply{200, body, true, {}}; });
}

LanHostService::Reply LanHostService::storedReply(const QString& table, const QString& id) {
    return Reply{200, jsonBytes(lan::idBody(id)), true, [this, table, id] {
                     broadcastDataChange(table);
                     if (_recordStored) _recordStored(table, id);
                 }};
}

void LanHostService::takeWebSocket(QWebSocket* socket) {
    socket->setParent(this);
    // A message past the limit closes the socket (1009); its parts are not
    // kept beyond it.
    socket->setMaxAllowedIncomingMessageSize(quint64(_limits.maxWebSocketMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(_limits.maxWebSocketMessageBytes));
    if (_listener) _listener->track(socket, socket->peerAddress());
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

}  // namespace kalvo
