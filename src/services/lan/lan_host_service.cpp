/*
 * Runs the Doctor PC's host as one queue worked off from the event loop. Settings changes switch
 * it on and off through evaluateMode(). queueRequest() makes a LanRequest of what the listener has
 * read, and serveNext() takes the front one, or a run of record POSTs, and is called again once
 * that is answered. _serving keeps the work to one piece at a time. _generation ties an answer to
 * the run of the host it began in: a stop raises it, and callbacks holding an older number return
 * without touching the queue.
 */
#include "services/lan/lan_host_service.h"

#include <QUrl>

#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/lan/lan_connections.h"
#include "services/lan/lan_host_beacon.h"
#include "services/lan/lan_host_dispatch.h"
#include "services/lan/lan_host_login.h"
#include "services/lan/lan_host_web_sockets.h"
#include "services/lan/lan_posted_records.h"
#include "services/lan/lan_routes.h"
#include "services/lan/lan_tokens.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

// The log-in takes the tokens by reference and the dispatch takes both, so the members must stay
// declared in this order: tokens, log-in, dispatch.
LanHostService::LanHostService(LocalSettings& settings, LocalAuthService& auth, Endpoints endpoints,
                               LanHostLimits limits, RecordStored recordStored)
    : _settings(settings),
      _auth(auth),
      _endpoints(std::move(endpoints)),
      _limits(limits),
      _tokens(std::make_unique<LanTokens>()),
      _login(std::make_unique<LanHostLogin>(_auth, *_tokens, _limits.freeLoginFailures)),
      _dispatch(std::make_unique<LanHostDispatch>(*_tokens, *_login)),
      _beacon(std::make_unique<LanHostBeacon>(_settings, _endpoints.beaconAddress, _endpoints.beaconPort, this)),
      _webSockets(new LanHostWebSockets(*_dispatch, *_tokens, _limits, this)),
      _recordStored(std::move(recordStored)) {}

// Defined here because the header only forward-declares the classes its unique_ptr members hold,
// and deleting them needs the full types.
LanHostService::~LanHostService() = default;

Pending<void> LanHostService::initialize() {
    // The mode is judged once by hand after the settings are ready, so a host already enabled
    // starts without waiting for a change.
    return _settings.ready().then(this, [this] {
        _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { evaluateMode(); });
        evaluateMode();
    });
}

// Runs on every settings change, related or not, so both branches must bear repeating: startHost()
// returns at once while running or starting, and stopHost() skips the listener when there is none.
void LanHostService::evaluateMode() {
    if (_settings.lanMode == QLatin1String("server") && _settings.lanServerEnabled) startHost();
    else stopHost();
}

quint16 LanHostService::serverPort() const { return _listener ? _listener->serverPort() : 0; }

int LanHostService::clientCount() const { return _webSockets->count(); }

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
                      // stopHost() closes only _listener, which is not set yet, so the listener
                      // that failed has to be deleted here.
                      delete listener;
                      stopHost();
                      return;
                  }
                  connect(listener, &LanListener::requestRead, this, &LanHostService::queueRequest);
                  _webSockets->serve(listener);
                  _listener = listener;
                  logger(QStringLiteral("LAN host HTTP server started on port %1").arg(listener->serverPort()));
                  // Started after the listener, so receptionist PCs are not called to a port that
                  // is still closed.
                  _beacon->start();
                  _isRunning = true;
              })
        .catchError(this, [this](std::exception_ptr error) {
            _starting = false;
            logger(QStringLiteral("Failed to start LAN host server: ") + errorText(error), currentStackTrace());
        });
}

// Raising the generation lets _serving be cleared while work is still under way. A request begun
// at generation 3 finds 4 when it completes and returns; otherwise it would clear _serving for a
// request of the next run, and two could be served at once.
Pending<void> LanHostService::stopHost() {
    ++_generation;
    _queue.clear();
    _serving = false;
    _beacon->stop();
    if (_listener) {
        // The port is free again at once; the connections go with it.
        _listener->close();
        _listener->abortAll();
        // Deletion waits for the event loop, so a listener call still on the stack can finish
        // first.
        _listener->deleteLater();
        _listener = nullptr;
    }
    _isRunning = false;
    logger(QStringLiteral("LAN host server stopped"));
    _webSockets->closeAll();
    return Pending<void>::resolved();
}

// Copies what the answer needs out of the connection, which may be gone by the time the request's
// turn comes; the request holds it by a QPointer, which then turns null.
void LanHostService::queueRequest(LanConnection* connection) {
    const lan::HttpRequestHead& head = connection->head();
    auto queued = std::make_shared<LanRequest>();
    queued->connection = connection;
    queued->method = head.method;
    // Drops the query, so "/a?b=1" is routed as "/a".
    queued->path = QUrl::fromEncoded(head.target).path();
    queued->route = lan::routeFor(queued->method, queued->path);
    queued->peer = connection->peerAddress().toString();
    queued->authorization = head.header("authorization");
    queued->body = connection->body();
    queued->closeAfter = head.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    // Receptionist PCs ping /health to find this computer and give up
    // after a while: it needs no database, so it never waits behind the
    // records being stored.
    if (queued->route && queued->route->id == lan::RouteId::health) {
        writeReply(*queued, healthReply());
        return;
    }
    _queue.push_back(std::move(queued));
    serveNext();
}

LanReply LanHostService::healthReply() const {
    return jsonReply(
        lan::healthBody(_settings.lanMode, _auth.currentUserRole() == QLatin1String("admin"), clientCount()));
}

// Called after each arrival and each answer; it does nothing while a piece of work is under way,
// so whoever sets _serving must clear it and call this again.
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
    Pending<LanReply> reply;
    // An exception thrown before a Pending exists becomes a failed one and takes the same way out.
    // Left to escape, it would leave _serving set and the queue standing still.
    try {
        reply = _dispatch->handle(*request);
    } catch (...) {
        reply = Pending<LanReply>::failed(std::current_exception());
    }
    reply.subscribe(
        this,
        [this, request, generation](const LanReply& answer) {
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

bool LanHostService::isStorePost(const LanRequest& request) { return request.route && request.route->post; }

void LanHostService::serveQueuedPosts() {
    // Every record POST waiting at the head of the queue, in order; a
    // request of another kind waits for them.
    std::vector<std::shared_ptr<LanRequest>> run;
    // run, posts and targets share one index, so each turn of the loop below must add exactly one
    // entry to each.
    std::vector<lan::QueuedPost> posts;
    // Where each would be stored: its table and id.
    std::vector<std::pair<QString, QString>> targets;
    // Read once, so all records of the run are decoded with the same time.
    const qint64 now = clock::nowMs();
    // With 40 POSTs waiting, 32 go now and 8 in the next run; with a request of another kind third
    // in line, only the first two go.
    while (!_queue.empty() && isStorePost(*_queue.front()) && run.size() < kMostPostsAtOnce) {
        run.push_back(_queue.front());
        _queue.pop_front();
        const LanRequest& request = *run.back();
        const lan::Route& route = *request.route;
        lan::QueuedPost post;
        post.permission = route.permission;
        const auto token = bearerToken(request.authorization);
        post.owner = token ? _tokens->owner(*token) : std::nullopt;
        targets.emplace_back(QString::fromLatin1(route.table), QString());
        // A body without an issued token is not even decoded.
        if (post.owner) {
            // A body that cannot be decoded is noted on its own post, so it does not stop the
            // others of the run.
            try {
                post.write = lan::postedWrite(route, request.body, now);
                targets.back().second = post.write->id;
            } catch (...) {
                post.invalid = std::current_exception();
            }
        }
        posts.push_back(std::move(post));
    }
    _serving = true;
    const quint64 generation = _generation;
    // The posts are moved away here, which is why the ids the replies need were copied to targets
    // before.
    lan::storeQueuedPosts(std::move(posts))
        .subscribe(
            this,
            [this, run, targets, generation](const std::vector<lan::PostOutcome>& outcomes) {
                if (generation != _generation) return;
                for (size_t i = 0; i < run.size(); ++i) {
                    const LanRequest& request = *run[i];
                    const lan::PostOutcome& outcome = outcomes[i];
                    if (outcome.refusal == 401) {
                        // The user was deleted or has a new password: the token is dead.
                        if (const auto token = bearerToken(request.authorization))
                            _tokens->revoke(*token).catchError([](std::exception_ptr) {});
                        answerFailure(request,
                                      std::make_exception_ptr(LanRefusal(401, QStringLiteral("Unauthorized"))));
                    } else if (outcome.refusal == 403) {
                        answerFailure(request, std::make_exception_ptr(LanRefusal(403, QStringLiteral("Forbidden"))));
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
                // When the job as a whole fails there are no outcomes to tell the posts apart, so
                // each is answered with the same error.
                for (const auto& request : run) answerFailure(*request, error);
                _serving = false;
                serveNext();
            });
}

// The follow-up runs even if writeReply() found the connection closed: a stored record is still
// announced when its sender has gone.
void LanHostService::answerWith(const LanRequest& request, const LanReply& reply) {
    writeReply(request, reply);
    if (!reply.after) return;
    try {
        reply.after();
    } catch (...) {
        // The record is stored and answered; what follows may fail.
    }
}

void LanHostService::answerFailure(const LanRequest& request, std::exception_ptr error) {
    const QString message = errorText(error);
    const int status = failureStatus(error);
    if (!isRefusal(error)) {
        logger(QStringLiteral("LAN host error handling ") + loggedMethod(request.method) + ' ' +
                   loggedPath(request.path) + QStringLiteral(": ") + message,
               currentStackTrace());
    }
    writeReply(request, jsonReply(lan::errorBody(message), status));
}

void LanHostService::writeReply(const LanRequest& request, const LanReply& reply) {
    LanConnection* connection = request.connection;
    // Null when the connection object was deleted, not open when it was merely closed; either way
    // the reply is dropped with a log line.
    if (!connection || !connection->isOpen()) {
        logger(QStringLiteral("LAN host error handling ") + loggedMethod(request.method) + ' ' +
               loggedPath(request.path) + QStringLiteral(": the connection closed before the reply"));
        return;
    }
    connection->reply(httpHead(reply.status, reply.body.size(), reply.json, request.closeAfter), reply.body,
                      request.closeAfter);
}

LanReply LanHostService::storedReply(const QString& table, const QString& id) {
    LanReply reply = jsonReply(lan::idBody(id));
    // Kept for after the reply, so the sender has its answer written before the change is
    // announced. The table and id are captured by value because the run's vectors may be gone by
    // then.
    reply.after = [this, table, id] {
        _webSockets->announceChange(table);
        if (_recordStored) _recordStored(table, id);
    };
    return reply;
}

namespace {
// The default is the loopback one, so a program that installs nothing stays off the network.
Seam<LanHostEndpoints> endpointsSlot(QStringLiteral("LAN host endpoints"),
                                     [] { return std::shared_ptr<LanHostEndpoints>(std::make_shared<LoopbackLanEndpoints>()); });
}  // namespace

Seam<LanHostEndpoints>& lanHostEndpointsSeam() { return endpointsSlot; }

}  // namespace kalvo
