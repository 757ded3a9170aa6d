#include "app/startup/startup_services.h"

#include "core/settings/local_settings.h"

namespace kalvo {

// Nothing goes on before the settings have loaded.
Pending<void> SettingsOnlyStartup::initializeStores() { return localSettings().ready(); }

}  // namespace kalvo
