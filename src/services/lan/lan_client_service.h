// LanClientService (lanClientService): the receptionist PC's side of LAN
// sharing. While this computer is in client mode it finds the Doctor PC by
// its beacon or at the address entered by hand, keeps it adopted with a
// heartbeat, listens on a WebSocket for change notices, copies the Doctor
// PC's doctors, users, patients and appointments into the local (in-memory)
// database, and forwards the patients and appointments saved here. It also
// logs a computer in as a receptionist PC.
//
// Departures from the plain protocol that keep data and secrets safe: the
// Doctor PC is the address of the last receptionist log-in (before one in
// this run, the stored manual address), and no other address is adopted,
// asked or believed: another Doctor PC heard while this one does not answer
// is only offered for a log-in; the bearer token goes only to the host that
// issued it; every answer is read within bounds of time and size, so a
// Doctor PC that hangs, trickles or swells its answer cannot hold a
// synchronisation or exhaust memory, and a broken answer is a failure,
// never an empty list; list elements the record kinds could not read are
// skipped; forwards go out one at a time in the order they were saved,
// each with the version of the record its edit started from, and stay
// queued in a box of this computer until the Doctor PC accepts them: one
// it did not get, or that met a busy Doctor PC, is sent again after a
// growing wait, one it refused goes to a kept list of refused edits that
// the badge counts; a Doctor PC that went away is asked again, less and
// less often, until it answers; during the receptionist log-in nothing is
// written before the file database has been closed.
//
// One class over a file for each of its jobs: its state and requests here
// and in lan_client_service.cpp, discovery and adoption in
// lan_client_discovery.cpp, synchronisation in lan_client_sync.cpp,
// forwarding and the outbox in lan_client_outbox.cpp and the receptionist
// log-in in lan_receptionist_login.cpp.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

#include "core/lan_client_hooks.h"
#include "core/observable.h"
#include "core/pending.h"
#include "core/stream.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_scan.h"
#include "services/lan/lan_interval_timer.h"
#include "services/lan/lan_outbox_box.h"
#include "services/lan/lan_refused_box.h"
#include "services/lan/lan_received_records.h"
#include "services/lan/lan_wire.h"

class QNetworkAccessManager;
class QTimer;
class QUdpSocket;
class QWebSocket;

namespace kalvo {

class LocalAuthService;
class LocalSettings;
class OfflineLoginService;

class LanClientService : public QObject, public LanClientHooks {
    Q_OBJECT
public:
    static constexpr int kDiagnosticLines = 200;

    LanClientService(LocalSettings& settings, LocalAuthService& auth, OfflineLoginService& login,
                     ObservableState<bool>& loggedIn, LanListenPoint beaconListener);
    ~LanClientService() override;

    // Follows every change of this computer's settings and evaluates them
    // once now.
    Pending<void> initialize();

    bool isConnected() const override;
    bool isSearching() const;
    bool isIdle() const;
    // In client mode every saved record is handed over: one saved while the
    // Doctor PC is away waits in the outbox.
    bool takesForwards() const override;

    QStringList diagnosticLog() const { return _diagnostics; }
    Stream<QStringList>& diagnosticLogStream() { return _diagnosticsStream; }
    void clearDiagnostics();

    void retryDiscovery();
    // A new scan owned by `parent`; delete it to stop listening.
    LanHostScan* scanForHosts(QObject* parent) const;

    // The adopted Doctor PC's base address ("http://..."), "" when none.
    QString currentHost() const { return _currentHost; }
    std::optional<QDateTime> lastSyncAt() const { return _lastSyncAt; }
    // Forwards not yet answered by the Doctor PC, oldest first.
    int outboxSize() const { return int(_outbox.size()); }
    // The Doctor PC refused this computer's log-in (a new password, a user
    // removed, or none since the program started): forwards wait until
    // the receptionist logs in again.
    bool needsLogIn() const { return _needsLogIn; }
    // The user name of the last receptionist log-in here.
    QString receptionistUsername() const;
    // The Doctor PC of this computer ("http://..."): the address of its
    // last receptionist log-in in this run, else the stored manual address;
    // "" when neither is known. Nothing is sent to or stored from another.
    QString doctorPcHost() const;
    // Another Doctor PC heard while this one does not answer, in its shown
    // form: the receptionist log-in is offered there. "" when none.
    QString offeredHost() const { return _offeredHost; }

    // A forward the Doctor PC refused: it is kept, and shown, until the
    // receptionist dismisses it.
    struct RefusedEdit {
        QString record;
        QDateTime at;
        QString reason;
    };
    std::vector<RefusedEdit> refusedEdits() const;
    void dismissRefusedEdit(int index);
    // How often a forward answered with an unexpected status is sent again
    // before it counts as refused.
    static constexpr int kUnexpectedResends = 5;

    // Whether an open panel holds the record with this id: the versions it
    // started from are kept as the bases of its forwards.
    void setOpenRecords(std::function<bool(const QString&)> isOpen);
    bool isSyncing() const { return _isSyncing; }

    // One request to the Doctor PC (`customHost` or the adopted one); fails
    // with "LAN request failed (status): body" outside 200-299.
    Pending<lan::Json> request(const QString& path, const QByteArray& method = "GET",
                               const std::optional<lan::Json>& body = std::nullopt,
                               const QString& customHost = QString());

    Pending<void> syncNow();
    Pending<void> syncDoctorsFromServer();
    Pending<void> syncUsersFromServer();
    Pending<void> syncPatientsFromServer() override;
    Pending<void> syncAppointmentsFromServer() override;

    Pending<void> upsertPatientBasic(const nlohmann::ordered_json& patient) override;
    Pending<void> upsertAppointmentBasic(const nlohmann::ordered_json& appointment) override;

    // Logs this computer in to the Doctor PC at `host` as a receptionist
    // PC; fails with the message the log-in dialog shows.
    Pending<void> connectAsReceptionist(const QString& host, const QString& username, const QString& password);

    // The port the beacon listener is bound to, 0 while none is.
    quint16 beaconListenerPort() const;

    static QString normalizeHost(const QString& host);
    static QString stripScheme(const QString& host);

    // One list the synchronisation copies (public for its table).
    struct ListSpec;

private:
    struct Forward {
        QString path;
        QString label;
        QString record;
        lan::Json body;
        int attempts = 0;
        Promise<void> answered;
        bool reported = false;
    };
    void evaluateMode();
    void start();
    void stop();
    void startListening();
    void closeListener();
    void readBeacons();
    void useManualHostIfNeeded();
    void heardHost(const QString& address, bool fromBeacon);
    void otherHostHeard(const QString& address);
    void setCurrentHost(const QString& address, bool fromBeacon);
    void restartHeartbeat();
    void handleHeartbeatTimeout();
    void scheduleReconnect();
    void stopReconnecting();
    void tryReconnect();
    void markLoggedOut();
    void setStatus(const QString& status);
    void connectWebSocket(const QString& base);
    void closeChannel();
    QString ensureHost();
    Pending<bool> pingHost(const QString& base);
    void pushDiagnostic(const QString& message);

    Pending<void> syncOnConnect(const QString& reason);
    Pending<void> syncList(const ListSpec& spec);
    Pending<void> forward(const QString& path, const QString& label, const QString& record, lan::Json body);
    void sendOutbox();
    void forwardFailed(const std::shared_ptr<Forward>& entry, std::exception_ptr error);
    void refuse(const std::shared_ptr<Forward>& entry, const QString& reason);
    void sendOutboxLater();
    void persistOutbox();
    void restoreOutbox();

    LocalSettings& _settings;
    LocalAuthService& _auth;
    OfflineLoginService& _login;
    ObservableState<bool>& _loggedIn;
    LanListenPoint _beaconListener;

    QNetworkAccessManager* _http = nullptr;
    QUdpSocket* _discoverySocket = nullptr;
    // Restarted by each beacon; runs out once the Doctor PC goes silent.
    LanIntervalTimer _heartbeat{Interval::lanHeartbeat, LanIntervalTimer::Repeat::once,
                                [this] { handleHeartbeatTimeout(); }};
    LanIntervalTimer _fallbackSync{Interval::lanFallbackSync, LanIntervalTimer::Repeat::again,
                                   [this] { syncOnConnect(QStringLiteral("periodic-fallback")); }};
    QTimer* _reconnectTimer = nullptr;
    // The wait before the next reconnection attempt; doubles after each.
    std::chrono::milliseconds _reconnectDelay{0};
    QPointer<QWebSocket> _channel;
    QString _currentHost;
    std::optional<QString> _token;
    // The base address that issued the token: the only one that gets it.
    QString _tokenHost;

    bool _isSyncing = false;
    std::optional<QDateTime> _lastSyncAt;
    // Completes once the database that lists may be written to is the right
    // one; during the receptionist log-in, once the file database is closed.
    Pending<void> _databaseSwitched = Pending<void>::resolved();

    std::deque<std::shared_ptr<Forward>> _outbox;
    std::unique_ptr<LanOutboxBox> _outboxBox;
    std::unique_ptr<LanRefusedBox> _refusedBox;
    bool _sending = false;
    // Holds the outbox back after an answer that asks to send again later.
    QTimer* _outboxRetryTimer = nullptr;
    std::chrono::milliseconds _outboxRetryDelay{0};
    QString _offeredHost;
    bool _checkingDoctorPc = false;
    bool _needsLogIn = false;
    LanReceivedRecords _received;

    QStringList _diagnostics;
    Stream<QStringList> _diagnosticsStream;
    Subscription _settingsChanges;
};

// The process-wide client, created on first use.
LanClientService& lanClientService();
const std::shared_ptr<LanClientService>& sharedLanClientService();

}  // namespace kalvo
