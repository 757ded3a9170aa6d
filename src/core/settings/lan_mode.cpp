/*
 * Reads the LAN mode from the local settings afresh on each call and gives the seam a maker for
 * that reader.
 */
#include "core/settings/lan_mode.h"

#include "core/settings/local_settings.h"

namespace kalvo {

QString SettingsLanMode::current() const { return localSettings().lanMode; }

namespace {
Seam<LanMode> slot(QStringLiteral("LAN mode"), [] { return std::shared_ptr<LanMode>(std::make_shared<SettingsLanMode>()); });
}  // namespace

Seam<LanMode>& lanModeSeam() { return slot; }

}  // namespace kalvo
