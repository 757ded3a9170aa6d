// The current user as the shell sees it: role, permissions and e-mail, a
// change feed and the log-out. The accounts service provides the real one;
// until then nobody is logged in.
#pragma once

#include <QString>
#include <memory>

#include "core/observable.h"

namespace kalvo {

class CurrentUserInfo {
public:
    virtual ~CurrentUserInfo() = default;

    // "" when nobody is logged in.
    virtual QString currentUserId() const = 0;
    // "admin", "doctor" or "secretary"; "" when nobody is logged in.
    virtual QString currentUserRole() const = 0;
    // The stored address, "" when the user has none.
    virtual QString currentUserEmail() const = 0;
    // True only when the user's permission map holds true for the key.
    virtual bool hasPermission(const QString& key) const = 0;
    // Ends the session; runs at once and reports nothing.
    virtual void logout() = 0;

    bool isAdmin() const { return currentUserRole() == QLatin1String("admin"); }
    bool isDoctor() const { return currentUserRole() == QLatin1String("doctor"); }

    // Notifies at every log-in, restored log-in and log-out.
    ObservableState<int> changes{0};
};

// The process-wide current user; nobody until an implementation is set.
CurrentUserInfo& currentUserInfo();
// Replaces the current user (the accounts service at start-up, tests).
void setCurrentUserInfo(std::shared_ptr<CurrentUserInfo> user);

}  // namespace kalvo
