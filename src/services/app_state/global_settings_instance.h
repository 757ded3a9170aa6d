// The program's clinic-wide settings store. It is made here, beside the
// launch state, because whether this is the demonstration decides how the
// store keeps its records.
#pragma once

#include "core/settings/global_settings.h"

namespace kalvo {

GlobalSettings& globalSettings();

}  // namespace kalvo
