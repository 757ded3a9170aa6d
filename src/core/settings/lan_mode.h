// This computer's LAN mode ("server" on the Doctor PC, "client" on a
// receptionist PC) as the database reads it, behind the LAN mode seam so
// tests can fix it without a settings file.
#pragma once

#include <QString>

#include "utils/seam.h"

namespace kalvo {

class LanMode {
public:
    virtual ~LanMode() = default;
    virtual QString current() const = 0;
};

// The mode saved in this computer's settings.
class SettingsLanMode : public LanMode {
public:
    QString current() const override;
};

// The LAN mode slot; start-up installs the settings' mode.
Seam<LanMode>& lanModeSeam();

}  // namespace kalvo
