#include "app/startup/startup_sequence.h"

#include "app/startup/startup_services.h"
#include "core/database/db_worker.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

namespace kalvo {

StartupSequence::StartupSequence(StartupServices& services, std::function<QString()> lanMode,
                                 std::function<void()> onPermissionsChanged)
    : _services(services), _lanMode(std::move(lanMode)), _onPermissionsChanged(std::move(onPermissionsChanged)) {}

Pending<void> StartupSequence::loadSqliteLibrary() {
    return db::DbWorker::submit<void>([](db::SqliteConnection&) {
        db::SqliteConnection probe;
        probe.open(QStringLiteral(":memory:"));
        probe.close();
    });
}

QString StartupSequence::settingsLanMode() { return localSettings().lanMode; }

Pending<void> StartupSequence::run() {
    StartupServices& s = _services;
    return loadSqliteLibrary()
        .then([] { installConsolePrinter(); })
        .then([&s] {
            if (s.initializeStores) return StartupServices::run(s.initializeStores);
            // Nothing goes on before the settings have loaded.
            return localSettings().ready();
        })
        .then([this, &s] {
            // A receptionist PC has no database of its own to check or back up.
            if (_lanMode() == QLatin1String("client")) return Pending<void>::resolved();
            return StartupServices::run(s.initializeOfflineSetup).then([&s] {
                return StartupServices::run(s.initializeLocalBackup);
            });
        })
        .then([&s] { return StartupServices::run(s.initializeOfflineUsers); })
        .then([&s] { return StartupServices::run(s.initializeLanHost); })
        .then([&s] { return StartupServices::run(s.initializeLanClient); })
        .then([&s] { return StartupServices::run(s.initializeOfflineLogin); })
        .then([this, &s] {
            if (s.installPermissionsCallback && _onPermissionsChanged)
                s.installPermissionsCallback(_onPermissionsChanged);
        });
}

}  // namespace kalvo
