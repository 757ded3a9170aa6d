#include "core/settings/global_settings.h"
#include "core/settings/show_archived.h"
#include "services/app_state/launch.h"

namespace kalvo {

// Made here rather than beside the store: whether this is the demonstration
// comes from the launch state, a layer above the store.
GlobalSettings& globalSettings() {
    static GlobalSettings store(launch().isDemo, showArchived());
    return store;
}

}  // namespace kalvo
