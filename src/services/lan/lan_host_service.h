// LanHostService: the Doctor PC's side of LAN sharing.
// While this computer is in server mode with receptionist access enabled it
// answers the HTTP API and the WebSocket on one TCP port, sends the
// discovery beacon every 2 seconds, and tells every connected receptionist
// PC after it stored one of their records.
//
// Requests are answered strictly one after another, in order of arrival,
// each with its database work done; a connection that has not sent a whole
// request yet holds up nobody. Two exceptions keep the host quick under a
// burst of posts: /health, which needs no database, is answered as soon as
// it is read, and record POSTs that queued up are checked and stored
// together in one job of the database worker, then answered in order. Guarded routes need a token this computer
// issued, whose user is still active with the same password, and the
// patient and appointment routes the user's permission for them. An open
// WebSocket is closed once its user is deleted, deactivated or has a new
// password: the users of the open ones are checked every 2 seconds.
//
// This class listens and keeps the queue; what a request is answered with
// is LanHostDispatch's, the log-in LanHostLogin's, the beacon
// LanHostBeacon's and the WebSockets LanHostWebSockets'.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "core/pending.h"
#include "core/stream.h"
#include "services/lan/lan_host_endpoints.h"
#include "services/lan/lan_host_request.h"

namespace kalvo {

class LanConnection;
class LanHostBeacon;
class LanHostDispatch;
class LanHostLogin;
class LanHostWebSockets;
class LanListener;
class LanTokens;
class LocalAuthService;
class LocalSettings;

class LanHostService : public QObject {
    Q_OBJECT
public:
    using Endpoints = LanEndpoints;
    // What runs after a receptionist PC's record was stored, answered and
    // announced, with its table and id (the program takes the row into its
    // store and raises the notification there). Its failures are ignored.
    using RecordStored = std::function<void(const QString& table, const QString& id)>;

    // Listens and sends beacons where `endpoints` say; tests listen on a
    // free loopback port and send the beacons to a loopback receiver, and
    // may lower the limits.
    LanHostService(LocalSettings& settings, LocalAuthService& auth, Endpoints endpoints,
                   LanHostLimits limits = LanHostLimits(), RecordStored recordStored = {});
    ~LanHostService() override;

    // Follows every change of this computer's settings and evaluates them
    // once now.
    Pending<void> initialize();
    // Completes once the host runs or has failed to start.
    Pending<void> startHost();
    // Completes once the listener, the beacon and the WebSockets are closed.
    Pending<void> stopHost();

    bool isRunning() const { return _isRunning; }
    // The port listened on (the system's choice when 0 was asked for).
    quint16 serverPort() const;
    int clientCount() const;
    // Connections open now, WebSockets included.
    int connectionCount() const;
    // Requests read and not answered yet, the one being handled included.
    int requestsWaiting() const { return int(_queue.size()) + (_serving ? 1 : 0); }

private:
    void evaluateMode();

    // Queues a whole request to be answered after those before it.
    void queueRequest(LanConnection* connection);
    void serveNext();
    // Record POSTs that queued up are checked and stored together.
    static bool isStorePost(const LanRequest& request);
    void serveQueuedPosts();
    LanReply healthReply() const;
    void writeReply(const LanRequest& request, const LanReply& reply);
    // Writes the reply, then runs what follows it.
    void answerWith(const LanRequest& request, const LanReply& reply);
    // Answers a failed or refused request with its status and message.
    void answerFailure(const LanRequest& request, std::exception_ptr error);
    // {"id"} of a record a receptionist PC stored, announced and taken into
    // the store once it is written.
    LanReply storedReply(const QString& table, const QString& id);

    LocalSettings& _settings;
    LocalAuthService& _auth;
    Endpoints _endpoints;
    LanHostLimits _limits;
    std::unique_ptr<LanTokens> _tokens;
    std::unique_ptr<LanHostLogin> _login;
    std::unique_ptr<LanHostDispatch> _dispatch;
    std::unique_ptr<LanHostBeacon> _beacon;
    LanHostWebSockets* _webSockets = nullptr;

    LanListener* _listener = nullptr;
    bool _isRunning = false;
    bool _starting = false;

    // Record POSTs stored in one go at most: their replies, notices and store
    // updates then follow in one stretch of the event loop.
    static constexpr size_t kMostPostsAtOnce = 32;
    std::deque<std::shared_ptr<LanRequest>> _queue;
    bool _serving = false;
    // Bumped by each stop, so replies of requests from before it are dropped.
    quint64 _generation = 0;

    RecordStored _recordStored;
    Subscription _settingsChanges;
};

}  // namespace kalvo
