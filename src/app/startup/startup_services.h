// The services that start-up brings up, one slot each. The modules that own
// them fill their slot in at start-up; an empty slot finishes at once, so a
// service that does not exist yet is simply skipped. Tests put recording
// fakes here.
#pragma once

#include <functional>

#include "core/pending.h"

namespace kalvo {

struct StartupServices {
    using Step = std::function<Pending<void>()>;

    // Waits for this computer's settings, then initialises the record
    // stores. Empty: waits for the settings only.
    Step initializeStores;
    // Doctor PC only: the database set-up check and the automatic backup.
    Step initializeOfflineSetup;
    Step initializeLocalBackup;
    // Every computer, in this order.
    Step initializeOfflineUsers;
    Step initializeLanHost;
    Step initializeLanClient;
    // Restores the stored log-in of an administrator who did not log out.
    Step initializeOfflineLogin;
    // Hands the permission switches the callback they run after a save or
    // a refresh.
    std::function<void(std::function<void()>)> installPermissionsCallback;

    // Runs a step; an empty one finishes at once, a throwing one fails.
    static Pending<void> run(const Step& step);
};

StartupServices& startupServices();

}  // namespace kalvo
