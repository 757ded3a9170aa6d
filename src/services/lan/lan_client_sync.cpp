// The LAN client's synchronisation: the Doctor PC's doctors, users,
// patients and appointments copied into this computer's database, list by
// list, each by its route.
#include "services/lan/lan_client_sync.h"

#include "core/database/database_helper.h"
#include "core/database/db_batch.h"
#include "core/lan_client_hooks.h"
#include "core/settings/local_settings.h"
#include "services/lan/lan_client_link.h"
#include "services/lan/lan_client_request_error.h"
#include "services/lan/lan_list_elements.h"
#include "services/lan/lan_received_records.h"
#include "services/lan/lan_routes.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/stack_trace.h"

namespace kalvo {

LanClientSync::LanClientSync(LanClientLink& link, LanReceivedRecords& received) : _link(link), _received(received) {}

LanClientSync::~LanClientSync() = default;

// Fetches one list and turns it into one batch, so the rows that pass are written in a single
// commit; only after that are elements remembered and the time stamped. Outside client mode it
// resolves at once, with no request and no error.
Pending<void> LanClientSync::syncList(const ListSpec& spec) {
    if (!_link.isClientMode()) return Pending<void>::resolved();
    const lan::Route& route = lan::route(spec.route);
    // The reply comes later, so the callbacks hold their own copy of spec. The route is held by
    // reference and must outlive the request.
    return _link.request(QString::fromLatin1(route.path))
        .then(this,
              [this, spec, &route](const lan::Json& reply) {
                  // A reply without the key counts as an empty list: no row is stored, yet the
                  // sync succeeds and may stamp the time. A key holding something other than an
                  // array throws, which ends in the error handler below.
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
                              // Conversion can still throw on an element that passed the check.
                              // Catching it here costs that one element, not the list: of 10
                              // elements with one faulty and one throwing, stored ends at 8 and
                              // skipped at 2.
                              try {
                                  batch.insert(QString::fromLatin1(route.table), route.list->fromWire(element, now),
                                               spec.conflict);
                                  // Counts inserts queued, not rows changed, so the number noted
                                  // at the end does not show what the conflict rule did.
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
                      _link.note(QStringLiteral("Skipped %1 malformed %2 records").arg(skipped).arg(QLatin1String(spec.noun)));
                  // During the receptionist log-in, only into the new database.
                  return _databaseSwitched.then([] { return db::DatabaseHelper::database(); })
                      .then([batch](const db::Database& database) { return database.commit(batch); })
                      .then(this, [this, &route, stored, remembered] {
                          // Runs only once the commit has succeeded, so a failed write leaves the
                          // remembered versions as they were.
                          for (const lan::Json& element : *remembered) _received.remember(QLatin1String(route.table), element);
                          return stored;
                      });
              })
        .then(this,
              [this, spec](const int& count) {
                  // Patients and appointments each stamp, so the time moves on after patients even
                  // if appointments then fail.
                  if (spec.stampsSync) _lastSyncAt = clock::now();
                  _link.note(QStringLiteral("Synced %1 %2 records").arg(count).arg(QLatin1String(spec.noun)));
              })
        .catchError(this, [spec](std::exception_ptr error) {
            logger(QLatin1String(spec.failure) + errorText(error), currentStackTrace());
            // Without the rethrow the failure ends here and the caller sees a resolved Pending, as
            // with doctors and users.
            if (spec.passesOnFailure) std::rethrow_exception(error);
        });
}

namespace {

// How each list route is copied here.
const LanClientSync::ListSpec kDoctorSync{lan::RouteId::doctors, db::Conflict::replace, "doctor",
                                             "LAN doctor sync failed: ", false, false};
const LanClientSync::ListSpec kUserSync{lan::RouteId::users, db::Conflict::ignore, "user",
                                           "LAN user sync failed: ", false, false};
const LanClientSync::ListSpec kPatientSync{lan::RouteId::patients, db::Conflict::replace, "patient",
                                              "LAN patient sync failed: ", true, true};
const LanClientSync::ListSpec kAppointmentSync{lan::RouteId::appointments, db::Conflict::replace, "appointment",
                                                  "LAN appointment sync failed: ", true, true};

}  // namespace

// Called on their own, these four check client mode but neither the connection nor _isSyncing,
// which guards syncOnConnect alone.
Pending<void> LanClientSync::syncDoctorsFromServer() { return syncList(kDoctorSync); }
Pending<void> LanClientSync::syncUsersFromServer() { return syncList(kUserSync); }
Pending<void> LanClientSync::syncPatientsFromServer() { return syncList(kPatientSync); }
Pending<void> LanClientSync::syncAppointmentsFromServer() { return syncList(kAppointmentSync); }

Pending<void> LanClientSync::syncOnConnect(const QString& reason) {
    if (!_link.isClientMode()) {
        _link.note(QStringLiteral("Sync skipped (") + reason + QStringLiteral(") – device not in client mode"));
        return Pending<void>::resolved();
    }
    // A second call is dropped, not queued, and its Pending resolves without waiting for the
    // running sync.
    if (_isSyncing) {
        _link.note(QStringLiteral("Sync already in progress (") + reason + QLatin1Char(')'));
        return Pending<void>::resolved();
    }
    if (!_link.isConnected()) {
        _link.note(QStringLiteral("Sync postponed (") + reason + QStringLiteral(") – waiting for connection"));
        return Pending<void>::resolved();
    }
    // Set only after the guards, so an early return leaves a running sync's flag alone; the
    // finally step clears it on success and failure alike.
    _isSyncing = true;
    _link.note(QStringLiteral("Starting LAN data sync (") + reason + QLatin1Char(')'));
    // Each list waits for the one before. Failed doctors or users do not stop the chain, so
    // patients still follow; failed patients reject, which skips appointments and the notice to
    // observers.
    return syncDoctorsFromServer()
        .then(this, [this] { return syncUsersFromServer(); })
        .then(this, [this] { return syncPatientsFromServer(); })
        .then(this, [this] { return syncAppointmentsFromServer(); })
        .then(this,
              [this] {
                  _link.note(QStringLiteral("LAN data sync completed"));
                  lanDataSynced().notifyObservers(DataSynced{});
              })
        .catchError(this,
                    [this](std::exception_ptr error) {
                        // The error stops here, so callers get a resolved Pending even when the
                        // sync failed.
                        logger(QStringLiteral("LAN client sync-on-connect failed: ") + errorText(error),
                               currentStackTrace());
                        _link.note(QStringLiteral("LAN data sync failed: ") + errorText(error));
                    })
        .finally(this, [this] { _isSyncing = false; });
}

}  // namespace kalvo
