#include "core/current_user.h"

namespace kalvo {

namespace {

class NobodyLoggedIn : public CurrentUserInfo {
public:
    QString currentUserId() const override { return QString(); }
    QString currentUserRole() const override { return QString(); }
    QString currentUserEmail() const override { return QString(); }
    bool hasPermission(const QString&) const override { return false; }
    void logout() override {}
};

std::shared_ptr<CurrentUserInfo>& holder() {
    static std::shared_ptr<CurrentUserInfo> user = std::make_shared<NobodyLoggedIn>();
    return user;
}

}  // namespace

ObservableState<int>& currentUserChanges() {
    static ObservableState<int> feed{0};
    return feed;
}

CurrentUserInfo::CurrentUserInfo() : changes(currentUserChanges()) {}

CurrentUserInfo& currentUserInfo() { return *holder(); }

void setCurrentUserInfo(std::shared_ptr<CurrentUserInfo> user) {
    holder() = user ? std::move(user) : std::make_shared<NobodyLoggedIn>();
    currentUserChanges().set(currentUserChanges()() + 1);
}

}  // namespace kalvo
