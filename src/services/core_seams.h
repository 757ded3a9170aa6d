// Fills every seam whose real implementation lives in the core library:
// the clock, the timers, the folders, the LAN mode, the box compaction
// files, the file writes of backups and restores, the link opener, the
// version reader, the LAN client (never
// connected: the program's LAN client service takes its place at start-up)
// and the current user (nobody: the accounts service takes its place at
// start-up), each slot that is still empty. The program calls it as it
// binds itself (KalvoProgram); tests of the core library call it as their
// start-up.
#pragma once

namespace kalvo {

void installCoreSeams();

}  // namespace kalvo
