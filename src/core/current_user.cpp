#include "core/current_user.h"

#include <utility>

namespace kalvo {

ObservableState<int>& currentUserChanges() {
    static ObservableState<int> feed{0};
    return feed;
}

namespace {
// Whether the slot held a user after the last install.
bool filled = false;

void tellListeners();

Seam<CurrentUserInfo> slot(
    QStringLiteral("current user"),
    [] { return std::shared_ptr<CurrentUserInfo>(std::make_shared<NobodyLoggedIn>()); }, tellListeners);

// Filling the empty slot with nobody logged in (start-up's first fill)
// changes nothing a listener could have read, the stand-in being nobody
// too: that install alone tells nobody.
void tellListeners() {
    const bool wasFilled = std::exchange(filled, slot.isInstalled());
    if (wasFilled || (slot.isInstalled() && slot().isLoggedIn()))
        currentUserChanges().set(currentUserChanges()() + 1);
}
}  // namespace

CurrentUserInfo::CurrentUserInfo() : changes(currentUserChanges()) {}

Seam<CurrentUserInfo>& currentUserSeam() { return slot; }

CurrentUserInfo& currentUserInfo() { return slot(); }

}  // namespace kalvo
