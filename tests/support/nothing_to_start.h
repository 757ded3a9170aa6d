// Start-up services with nothing to start: every step finishes at once, the
// stores' too, without waiting for this computer's settings.
#pragma once

#include "app/startup/startup_services.h"

namespace kalvo::test {

class NothingToStart : public SettingsOnlyStartup {
public:
    Pending<void> initializeStores() override { return Pending<void>::resolved(); }
};

}  // namespace kalvo::test
