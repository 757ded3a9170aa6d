// The services that start-up brings up, given to it when it is made: the
// program gives its own (KalvoProgram), tests give recording fakes. A step
// that has nothing to do says so in the implementation; start-up given
// none only waits for this computer's settings.
#pragma once

#include <QString>
#include <functional>

#include "core/pending.h"
#include "core/stream.h"

namespace kalvo {

class StartupServices {
public:
    virtual ~StartupServices() = default;

    // First of all, before the database opens: settles a restore or backup
    // that the last run did not live to end. Gives what the user is to be
    // told, "" for nothing; fails when the data could not be put in order.
    virtual Pending<QString> recoverInterruptedWork() { return Pending<QString>::resolved(QString()); }
    // Waits for this computer's settings, then initialises the record
    // stores.
    virtual Pending<void> initializeStores() = 0;
    // Doctor PC only: the database set-up check and the automatic backup.
    virtual Pending<void> initializeOfflineSetup() = 0;
    virtual Pending<void> initializeLocalBackup() = 0;
    // Every computer, in this order.
    virtual Pending<void> initializeOfflineUsers() = 0;
    virtual Pending<void> initializeLanHost() = 0;
    virtual Pending<void> initializeLanClient() = 0;
    // Restores the stored log-in of an administrator who did not log out.
    virtual Pending<void> initializeOfflineLogin() = 0;
    // Calls `changed` after each later save or refresh of the permission
    // switches, until the subscription ends.
    virtual Subscription followPermissions(std::function<void()> changed) = 0;
};

// Starts nothing but this computer's settings: what start-up does where it
// was given no services.
class SettingsOnlyStartup : public StartupServices {
public:
    Pending<void> initializeStores() override;
    Pending<void> initializeOfflineSetup() override { return Pending<void>::resolved(); }
    Pending<void> initializeLocalBackup() override { return Pending<void>::resolved(); }
    Pending<void> initializeOfflineUsers() override { return Pending<void>::resolved(); }
    Pending<void> initializeLanHost() override { return Pending<void>::resolved(); }
    Pending<void> initializeLanClient() override { return Pending<void>::resolved(); }
    Pending<void> initializeOfflineLogin() override { return Pending<void>::resolved(); }
    Subscription followPermissions(std::function<void()>) override { return Subscription(); }
};

}  // namespace kalvo
