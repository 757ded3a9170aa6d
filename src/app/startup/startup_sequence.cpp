/*
 * Chains the start-up services into one asynchronous result. Each link begins when the one before
 * has completed, and a failure passes over the remaining links to the caller. Links that use
 * members are tied to _lifetime, while those that need only the services hold a shared pointer to
 * them. The recovery notice is stored on the way for the window to show later.
 */
#include "app/startup/startup_sequence.h"

#include "app/startup/startup_services.h"
#include "core/database/db_worker.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

namespace kalvo {

StartupSequence::StartupSequence(std::shared_ptr<StartupServices> services, std::function<QString()> lanMode,
                                 std::function<void()> onPermissionsChanged)
    : _services(std::move(services)),
      _lanMode(std::move(lanMode)),
      _onPermissionsChanged(std::move(onPermissionsChanged)) {}

Pending<void> StartupSequence::loadSqliteLibrary() {
    return db::DbWorker::submit<void>([](db::SqliteConnection&) {
        // A separate connection is used, so the worker's own one is left alone and no file is
        // touched.
        db::SqliteConnection probe;
        probe.open(QStringLiteral(":memory:"));
        probe.close();
    });
}

QString StartupSequence::settingsLanMode() { return localSettings().lanMode; }

Pending<void> StartupSequence::runStep(const std::shared_ptr<StartupServices>& services, Step step) {
    try {
        return ((*services).*step)();
    } catch (...) {
        // A step that throws before returning its result is turned into a failed one, so callers
        // have one kind of failure to handle.
        return Pending<void>::failed(std::current_exception());
    }
}

Pending<void> StartupSequence::run() {
    return loadSqliteLibrary()
        .then([] { installConsolePrinter(); })
        .then(&_lifetime, [this] {
            // Recovery gives a text, not void, so it does not fit the Step type and needs its own
            // guard.
            try {
                return _services->recoverInterruptedWork().then(&_lifetime, [this](const QString& notice) {
                    _notice = notice;
                });
            } catch (...) {
                return Pending<void>::failed(std::current_exception());
            }
        })
        .then([services = _services] { return runStep(services, &StartupServices::initializeStores); })
        .then(&_lifetime, [this] {
            // A receptionist PC has no database of its own to check or back up.
            if (_lanMode() == QLatin1String("client")) return Pending<void>::resolved();
            // The inner chain is returned, so the user step also waits for the backup step.
            return runStep(_services, &StartupServices::initializeOfflineSetup).then([services = _services] {
                return runStep(services, &StartupServices::initializeLocalBackup);
            });
        })
        .then([services = _services] { return runStep(services, &StartupServices::initializeOfflineUsers); })
        .then([services = _services] { return runStep(services, &StartupServices::initializeLanHost); })
        .then([services = _services] { return runStep(services, &StartupServices::initializeLanClient); })
        .then([services = _services] { return runStep(services, &StartupServices::initializeOfflineLogin); })
        .then(&_lifetime, [this] {
            // Subscribed last, so permission changes made by the earlier steps do not reach the
            // callback.
            if (_onPermissionsChanged) _permissions = _services->followPermissions(_onPermissionsChanged);
        });
}

}  // namespace kalvo
