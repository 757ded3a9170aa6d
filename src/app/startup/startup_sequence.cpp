#include "app/startup/startup_sequence.h"

#include "app/startup/startup_services.h"
#include "core/database/db_worker.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

namespace kalvo {

StartupSequence::StartupSequence(std::function<QString()> lanMode, std::function<void()> onPermissionsChanged)
    : _lanMode(std::move(lanMode)), _onPermissionsChanged(std::move(onPermissionsChanged)) {}

Pending<void> StartupSequence::loadSqliteLibrary() {
    return db::DbWorker::submit<void>([](db::SqliteConnection&) {
        db::SqliteConnection probe;
        probe.open(QStringLiteral(":memory:"));
        probe.close();
    });
}

QString StartupSequence::settingsLanMode() { return localSettings().lanMode; }

Pending<void> StartupSequence::runStep(Step step) {
    try {
        return (startupServices().*step)();
    } catch (...) {
        return Pending<void>::failed(std::current_exception());
    }
}

Pending<void> StartupSequence::run() {
    return loadSqliteLibrary()
        .then([] { installConsolePrinter(); })
        .then(&_lifetime, [this] {
            try {
                return startupServices().recoverInterruptedWork().then(&_lifetime, [this](const QString& notice) {
                    _notice = notice;
                });
            } catch (...) {
                return Pending<void>::failed(std::current_exception());
            }
        })
        .then([] { return runStep(&StartupServices::initializeStores); })
        .then(&_lifetime, [this] {
            // A receptionist PC has no database of its own to check or back up.
            if (_lanMode() == QLatin1String("client")) return Pending<void>::resolved();
            return runStep(&StartupServices::initializeOfflineSetup).then([] {
                return runStep(&StartupServices::initializeLocalBackup);
            });
        })
        .then([] { return runStep(&StartupServices::initializeOfflineUsers); })
        .then([] { return runStep(&StartupServices::initializeLanHost); })
        .then([] { return runStep(&StartupServices::initializeLanClient); })
        .then([] { return runStep(&StartupServices::initializeOfflineLogin); })
        .then(&_lifetime, [this] {
            if (_onPermissionsChanged) _permissions = startupServices().followPermissions(_onPermissionsChanged);
        });
}

}  // namespace kalvo
