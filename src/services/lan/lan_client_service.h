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
// This class puts together a class for each of its jobs: the requests and
// what they share (LanClientLink), discovery and adoption
// (LanClientDiscovery), synchronisation (LanClientSync), forwarding and the
// outbox (LanClientOutbox) and the receptionist log-in
// (LanReceptionistLogin).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/lan_client_hooks.h"
#include "core/observable.h"
#include "core/pending.h"
#include "core/stream.h"
#include "services/lan/lan_client_diagnostics.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_client_outbox.h"
#include "services/lan/lan_host_scan.h"
#include "services/lan/lan_wire.h"

namespace kalvo {

class LanClientDiscovery;
class LanClientLink;
class LanClientSync;
class LanReceivedRecords;
class LanReceptionistLogin;
class LocalAuthService;
class LocalSettings;
class OfflineLoginService;

class LanClientService : public QObject, public LanClientHooks {
    Q_OBJECT
public:
    static constexpr int kDiagnosticLines = LanClientDiagnostics::kLines;
    using RefusedEdit = LanRefusedEdit;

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

    QStringList diagnosticLog() const;
    Stream<QStringList>& diagnosticLogStream();
    void clearDiagnostics();

    void retryDiscovery();
    // A new scan owned by `parent`; delete it to stop listening.
    LanHostScan* scanForHosts(QObject* parent) const;

    // The adopted Doctor PC's base address ("http://..."), "" when none.
    QString currentHost() const;
    std::optional<QDateTime> lastSyncAt() const;
    // Forwards not yet answered by the Doctor PC, oldest first.
    int outboxSize() const;
    // The Doctor PC refused this computer's log-in (a new password, a user
    // removed, or none since the program started): forwards wait until
    // the receptionist logs in again.
    bool needsLogIn() const;
    // The user name of the last receptionist log-in here.
    QString receptionistUsername() const;
    // The Doctor PC of this computer ("http://..."): the address of its
    // last receptionist log-in in this run, else the stored manual address;
    // "" when neither is known. Nothing is sent to or stored from another.
    QString doctorPcHost() const;
    // Another Doctor PC heard while this one does not answer, in its shown
    // form: the receptionist log-in is offered there. "" when none.
    QString offeredHost() const;

    // Forwards the Doctor PC refused, kept and shown until dismissed.
    std::vector<RefusedEdit> refusedEdits() const;
    void dismissRefusedEdit(int index);
    // How often a forward answered with an unexpected status is sent again
    // before it counts as refused.
    static constexpr int kUnexpectedResends = LanClientOutbox::kUnexpectedResends;

    // Whether an open panel holds the record with this id: the versions it
    // started from are kept as the bases of its forwards.
    void setOpenRecords(std::function<bool(const QString&)> isOpen);
    bool isSyncing() const;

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

private:
    LocalSettings& _settings;
    std::unique_ptr<LanClientDiagnostics> _diagnostics;
    std::unique_ptr<LanClientLink> _link;
    std::unique_ptr<LanReceivedRecords> _received;
    std::unique_ptr<LanClientSync> _sync;
    std::unique_ptr<LanClientOutbox> _outbox;
    std::unique_ptr<LanClientDiscovery> _discovery;
    std::unique_ptr<LanReceptionistLogin> _login;
    Subscription _settingsChanges;
};

// The process-wide client, created on first use.
LanClientService& lanClientService();
const std::shared_ptr<LanClientService>& sharedLanClientService();

}  // namespace kalvo
