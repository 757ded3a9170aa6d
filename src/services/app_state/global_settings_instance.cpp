/*
 * Creates the settings store on first use, taking the demonstration flag from the launch state at
 * that moment.
 */
#include "services/app_state/global_settings_instance.h"

#include "core/settings/show_archived.h"
#include "services/app_state/launch.h"

namespace kalvo {

GlobalSettings& globalSettings() {
    static GlobalSettings store(launch().isDemo, showArchived());
    return store;
}

}  // namespace kalvo
