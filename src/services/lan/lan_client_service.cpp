/*
 * Builds the receptionist PC's client from its parts and passes each public call on to the part
 * that does the work. Once initialize() has run, each settings change makes discovery evaluate the
 * mode, and discovery's hooks in turn start a synchronisation and release or hold back the outbox.
 * The parts share one link, and synchronisation and outbox share one store of received records,
 * from which forwards take their base versions. The process-wide client is created on first use,
 * but its creator must still be followed by a call to initialize().
 */
#include "services/lan/lan_client_service.h"

#include "core/settings/local_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/app_state/launch.h"
#include "services/lan/lan_client_discovery.h"
#include "services/lan/lan_client_link.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_client_sync.h"
#include "services/lan/lan_received_records.h"
#include "services/lan/lan_receptionist_login.h"

namespace kalvo {

// The initialisers follow the order of the members in the header, since later parts keep
// references to earlier ones. Moving a member there would hand out a reference to a part not yet
// built.
LanClientService::LanClientService(LocalSettings& settings, LocalAuthService& auth, OfflineLoginService& login,
                                   ObservableState<bool>& loggedIn, LanListenPoint beaconListener)
    : _settings(settings), _diagnostics(std::make_unique<LanClientDiagnostics>()),
      _link(std::make_unique<LanClientLink>(settings, *_diagnostics)),
      _received(std::make_unique<LanReceivedRecords>()),
      _sync(std::make_unique<LanClientSync>(*_link, *_received)),
      _outbox(std::make_unique<LanClientOutbox>(*_link, *_received)) {
    // An adoption synchronises first, then sends what waits; the end of
    // client mode holds the outbox back.
    LanClientDiscovery::Hooks hooks{
        [this](const QString& reason) { _sync->syncOnConnect(reason); },
        [this] { _outbox->sendWaiting(); },
        [this] { _outbox->holdBack(); },
    };
    // Built after synchronisation and outbox because its hooks call both through this object.
    _discovery = std::make_unique<LanClientDiscovery>(*_link, std::move(beaconListener), std::move(hooks));
    _login = std::make_unique<LanReceptionistLogin>(*_link, *_discovery, *_sync, auth, login, loggedIn);
}

// Defined here, where the parts are complete types; the header only declares most of them, which a
// unique_ptr cannot delete.
LanClientService::~LanClientService() = default;

// Waits for the outbox as well as the settings, so records kept from an earlier run are back in
// the queue before an adoption can send newer ones. An unreadable box does not stop the start, as
// load() handles that itself.
Pending<void> LanClientService::initialize() {
    return whenAll({_settings.ready(), _outbox->load()}).then(this, [this] {
        _settingsChanges = _settings.stream().listen([this](LocalSettings* const&) { _discovery->evaluateMode(); });
        _discovery->evaluateMode();
    });
}

bool LanClientService::isConnected() const { return _link->isConnected(); }

bool LanClientService::isSearching() const {
    return _link->isClientMode() && _settings.lanDiscoveryStatus == QLatin1String("searching");
}

// Outside client mode this is true whatever status the settings still hold: a leftover "searching"
// gives idle true and searching false. In client mode a status other than these two makes both
// false.
bool LanClientService::isIdle() const {
    return !_link->isClientMode() || _settings.lanDiscoveryStatus == QLatin1String("idle");
}

bool LanClientService::takesForwards() const { return _link->isClientMode(); }

QStringList LanClientService::diagnosticLog() const { return _diagnostics->lines(); }

Stream<QStringList>& LanClientService::diagnosticLogStream() { return _diagnostics->stream(); }

void LanClientService::clearDiagnostics() { _diagnostics->clear(); }

void LanClientService::retryDiscovery() { _discovery->retryDiscovery(); }

LanHostScan* LanClientService::scanForHosts(QObject* parent) const { return _discovery->scanForHosts(parent); }

QString LanClientService::currentHost() const { return _discovery->currentHost(); }

std::optional<QDateTime> LanClientService::lastSyncAt() const { return _sync->lastSyncAt(); }

// Counts the forward now being sent too, since it leaves the queue only when accepted or refused.
int LanClientService::outboxSize() const { return _outbox->size(); }

bool LanClientService::needsLogIn() const { return _link->needsLogIn(); }

QString LanClientService::receptionistUsername() const { return _login->username(); }

QString LanClientService::doctorPcHost() const { return _link->doctorPcHost(); }

QString LanClientService::offeredHost() const { return _discovery->offeredHost(); }

std::vector<LanClientService::RefusedEdit> LanClientService::refusedEdits() const { return _outbox->refusedEdits(); }

// The index is a place in the current list: after dismissing 0 of three, the former 1 is 0, so
// read refusedEdits() again before the next call. An index out of range is ignored.
void LanClientService::dismissRefusedEdit(int index) { _outbox->dismissRefusedEdit(index); }

void LanClientService::setOpenRecords(std::function<bool(const QString&)> isOpen) {
    _received->setOpenRecords(std::move(isOpen));
}

bool LanClientService::isSyncing() const { return _sync->isSyncing(); }

// Bypasses the outbox: a failed request is reported to the caller and not queued for another try.
Pending<lan::Json> LanClientService::request(const QString& path, const QByteArray& method,
                                             const std::optional<lan::Json>& body, const QString& customHost) {
    return _link->request(path, method, body, customHost);
}

Pending<void> LanClientService::syncNow() { return _sync->syncOnConnect(QStringLiteral("manual-request")); }

Pending<void> LanClientService::syncDoctorsFromServer() { return _sync->syncDoctorsFromServer(); }

Pending<void> LanClientService::syncUsersFromServer() { return _sync->syncUsersFromServer(); }

Pending<void> LanClientService::syncPatientsFromServer() { return _sync->syncPatientsFromServer(); }

Pending<void> LanClientService::syncAppointmentsFromServer() { return _sync->syncAppointmentsFromServer(); }

// The result settles with the first answer, so a failure does not mean the record is lost. After a
// 503 it stays queued and is sent again; after a 404 it moves to the refused edits; with 500 each
// time, the sixth answer refuses it.
Pending<void> LanClientService::upsertPatientBasic(const nlohmann::ordered_json& patient) {
    return _outbox->forwardPatient(patient);
}

// Shares one queue with the patients, so a patient saved before its appointment is also sent
// before it.
Pending<void> LanClientService::upsertAppointmentBasic(const nlohmann::ordered_json& appointment) {
    return _outbox->forwardAppointment(appointment);
}

Pending<void> LanClientService::connectAsReceptionist(const QString& host, const QString& username,
                                                      const QString& password) {
    return _login->connectAsReceptionist(host, username, password);
}

quint16 LanClientService::beaconListenerPort() const { return _discovery->beaconListenerPort(); }

QString LanClientService::normalizeHost(const QString& host) { return LanClientLink::normalizeHost(host); }

QString LanClientService::stripScheme(const QString& host) { return LanClientLink::stripScheme(host); }

namespace {
Seam<LanClientEndpoints> endpointsSlot(QStringLiteral("LAN client endpoints"), [] {
    return std::shared_ptr<LanClientEndpoints>(std::make_shared<LoopbackLanClientEndpoints>());
});
}  // namespace

// The shared client reads this once, when it is created, so a replacement has to be in place
// before the first call of sharedLanClientService().
Seam<LanClientEndpoints>& lanClientEndpointsSeam() { return endpointsSlot; }

const std::shared_ptr<LanClientService>& sharedLanClientService() {
    // Never destroyed: its sockets end with the process.
    static auto* service = new std::shared_ptr<LanClientService>(std::make_shared<LanClientService>(
        localSettings(), localAuth(), offlineLogin(), launch().loggedIn, lanClientEndpointsSeam()().beaconListener()));
    return *service;
}

LanClientService& lanClientService() { return *sharedLanClientService(); }

}  // namespace kalvo
