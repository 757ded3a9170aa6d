/*
 * Puts a default object into each empty seam slot listed below, so that code can ask a seam for
 * the clock, the folders or the current user without naming the class behind it.
 */
#include "services/core_seams.h"

#include "core/box/box.h"
#include "core/current_user.h"
#include "core/lan_client_hooks.h"
#include "core/settings/lan_mode.h"
#include "services/app_state/version_service.h"
#include "services/backups/durable_files.h"
#include "services/url_opener/url_opener.h"
#include "services/lan/lan_client_endpoints.h"
#include "services/lan/lan_host_endpoints.h"
#include "utils/clock.h"
#include "utils/timers.h"
#include "utils/paths.h"

namespace kalvo {

// Each make_shared runs before its installIfEmpty call, so an object is built even for a slot that
// is already filled. Constructors of these classes should therefore be cheap and have no lasting
// effects. An object that should be used in place of a default from the beginning has to be
// installed before this call.
void installCoreSeams() {
    // A slot filled already keeps what it holds: at start-up every slot is
    // empty, and a test's fakes stay when the test runs the start-up.
    clockSeam().installIfEmpty(std::make_shared<SystemClock>());
    timersSeam().installIfEmpty(std::make_shared<QtTimers>());
    foldersSeam().installIfEmpty(std::make_shared<SystemFolders>());
    lanModeSeam().installIfEmpty(std::make_shared<SettingsLanMode>());
    boxCompactionSeam().installIfEmpty(std::make_shared<DiskCompactionFiles>());
    fileWritesSeam().installIfEmpty(std::make_shared<SystemFileWrites>());
    linkOpenerSeam().installIfEmpty(std::make_shared<DesktopLinkOpener>());
    versionReaderSeam().installIfEmpty(std::make_shared<StampedVersionReader>());
    lanClientSeam().installIfEmpty(std::make_shared<DisconnectedLanClient>());
    lanHostEndpointsSeam().installIfEmpty(std::make_shared<NetworkLanEndpoints>());
    lanClientEndpointsSeam().installIfEmpty(std::make_shared<NetworkLanClientEndpoints>());
    currentUserSeam().installIfEmpty(std::make_shared<NobodyLoggedIn>());
}

}  // namespace kalvo
