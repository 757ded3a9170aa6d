// KalvoProgram: the one place that binds the program together. Made once,
// before start-up, it fills every environment seam still empty (clock,
// timers, folders, dialogs, pickers, URL opener, LAN endpoints: a test's
// fakes stay), puts in the prescription printer and the range dialog,
// installs the program's LAN client and makes the accounts service the
// current user. It binds what only wires the program together (the log-in
// flow's hooks, the route loaders, what records read of the stores, the
// record openers, the open panels), registers the screens of the root view
// and follows the backups' "restored" notice. It gives start-up its
// options: the services it brings up, in order, each handed its
// collaborators, and the root view. It logs any seam it left empty.
//
// The record stores and the accounts, backup and LAN client services stay
// the process-wide objects their accessors make on first use: the whole
// program, and the tests of each library without it, reach them there.
#pragma once

#include <memory>

#include "app/startup/kalvo_startup.h"
#include "core/stream.h"

namespace kalvo {

class LanHostService;
class OpenPanels;
class ProgramStartup;
class RecordOpeners;
class RouteLoaders;
class SessionHooks;
class StartupServices;

class KalvoProgram {
public:
    KalvoProgram();
    ~KalvoProgram();
    KalvoProgram(const KalvoProgram&) = delete;
    KalvoProgram& operator=(const KalvoProgram&) = delete;

    // What main() starts the program with: the program's start-up services
    // and root view, the tray's direct jumps, and what a change of the
    // permission switches does.
    KalvoStartup::Options startupOptions() const;
    // The services start-up brings up, in its order.
    std::shared_ptr<StartupServices> startupServices() const;
    // The Doctor PC's LAN host; null until start-up has brought it up.
    LanHostService* lanHost() const;

private:
    // The program's own wiring; the slots that hand it out share it.
    std::shared_ptr<ProgramStartup> _startup;  // given to start-up, in no slot
    std::shared_ptr<SessionHooks> _sessionHooks;
    std::shared_ptr<RouteLoaders> _routeLoaders;
    std::shared_ptr<RecordOpeners> _recordOpeners;
    std::shared_ptr<OpenPanels> _openPanels;
    // A restore replaced the data under the stores and the open panels.
    Subscription _restored;
};

}  // namespace kalvo
