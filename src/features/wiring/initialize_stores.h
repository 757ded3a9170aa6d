// Start-up of the stores: once this computer's settings are loaded (where
// the database lives depends on the LAN mode), each store is created and
// initialised in a fixed order. The first table loads then run on their
// own; nothing here waits for them.
#pragma once

#include "core/pending.h"

namespace kalvo {

// Fails when the per-computer settings cannot be loaded.
Pending<void> initializeStores();

// The first table loads of the five record stores (the log-in flow waits
// for them before it initialises the stores again).
Pending<void> firstStoreLoads();

// Installs the program's stores as what records read: the lookups and the
// appointments index find nothing until initializeStores() has made the
// stores, and the archive switch is the process-wide showArchived().
void installStoreRecordContext();

}  // namespace kalvo
