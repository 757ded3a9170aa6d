// LanClientSync: the receptionist PC's synchronisation, the Doctor PC's
// doctors, users, patients and appointments copied into this computer's
// database list by list, each by its route. A list element the record
// kinds could not read is skipped; a broken answer fails the list.
#pragma once

#include <QDateTime>
#include <QObject>
#include <optional>

#include "core/database/db_types.h"
#include "core/pending.h"
#include "services/lan/lan_routes.h"

namespace kalvo {

class LanClientLink;
class LanReceivedRecords;

class LanClientSync : public QObject {
    Q_OBJECT
public:
    LanClientSync(LanClientLink& link, LanReceivedRecords& received);
    ~LanClientSync() override;

    // Every list, one after the other, while connected; `reason` names
    // what asked for it in the diagnostics.
    Pending<void> syncOnConnect(const QString& reason);
    Pending<void> syncDoctorsFromServer();
    Pending<void> syncUsersFromServer();
    Pending<void> syncPatientsFromServer();
    Pending<void> syncAppointmentsFromServer();

    bool isSyncing() const { return _isSyncing; }
    std::optional<QDateTime> lastSyncAt() const { return _lastSyncAt; }
    // Lists are written only once `switched` completes: during the
    // receptionist log-in, once the file database is closed.
    void writeAfter(Pending<void> switched) { _databaseSwitched = std::move(switched); }
    // The same wait, for what else waits for the right database.
    Pending<void> databaseSwitched() const { return _databaseSwitched; }

    // How one list is copied here.
    struct ListSpec {
        lan::RouteId route;
        db::Conflict conflict;
        const char* noun;
        const char* failure;
        bool passesOnFailure;
        // Patients and appointments: stamps the last synchronisation, and
        // the versions received are kept as the bases of forwards.
        bool stampsSync;
    };

private:
    Pending<void> syncList(const ListSpec& spec);

    LanClientLink& _link;
    LanReceivedRecords& _received;
    bool _isSyncing = false;
    std::optional<QDateTime> _lastSyncAt;
    Pending<void> _databaseSwitched = Pending<void>::resolved();
};

}  // namespace kalvo
