#include "app/startup/startup_services.h"

#include "core/settings/local_settings.h"

namespace kalvo {

namespace {
Seam<StartupServices> slot(QStringLiteral("start-up services"),
                           [] { return std::shared_ptr<StartupServices>(std::make_shared<SettingsOnlyStartup>()); });
}  // namespace

// Nothing goes on before the settings have loaded.
Pending<void> SettingsOnlyStartup::initializeStores() { return localSettings().ready(); }

Seam<StartupServices>& startupServicesSeam() { return slot; }

StartupServices& startupServices() { return slot(); }

}  // namespace kalvo
