#include "core/current_user.h"

namespace kalvo {

namespace {
Seam<CurrentUserInfo> slot(QStringLiteral("current user"),
                           [] { return std::shared_ptr<CurrentUserInfo>(std::make_shared<NobodyLoggedIn>()); });
}  // namespace

ObservableState<int>& currentUserChanges() {
    static ObservableState<int> feed{0};
    return feed;
}

CurrentUserInfo::CurrentUserInfo() : changes(currentUserChanges()) {}

Seam<CurrentUserInfo>& currentUserSeam() { return slot; }

CurrentUserInfo& currentUserInfo() { return slot(); }

void setCurrentUserInfo(std::shared_ptr<CurrentUserInfo> user) {
    slot.install(user ? std::move(user) : std::make_shared<NobodyLoggedIn>());
    currentUserChanges().set(currentUserChanges()() + 1);
}

}  // namespace kalvo
