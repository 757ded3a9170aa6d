// The program's own stores over a temporary home, with the clock stopped at
// one moment and one user logged in, for the length of a test program: a
// program's initTestCase starts it and its cleanupTestCase stops it.
#pragma once

#include <QDateTime>
#include <memory>
#include <optional>

#include "core/current_user.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/store_fixture.h"
#include "support/temporary_home.h"
#include "utils/clock.h"

namespace kalvo::test {

class ProgramClinic {
public:
    // The clock is stopped before the stores start, so their first loads
    // already read the moment the test chose.
    [[nodiscard]] bool start(const QDateTime& now, std::shared_ptr<CurrentUserInfo> user) {
        _clock.emplace(clockSeam(), std::make_shared<FakeClock>(now));
        if (!StoreSet::startProgramStores()) return false;
        _user.emplace(currentUserSeam(), std::move(user));
        return true;
    }
    void stop() {
        StoreSet::clearProgramStores();
        _user.reset();
        _clock.reset();
    }

private:
    TemporaryHome _home;
    std::optional<InstalledSeam<Clock>> _clock;
    std::optional<InstalledSeam<CurrentUserInfo>> _user;
};

}  // namespace kalvo::test
