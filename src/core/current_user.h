// The current user: id, name, role, linked doctor, permissions and e-mail,
// the logged-in state, a change feed and the log-out, behind the current
// user seam. The program installs the accounts service; where there is
// none, nobody is logged in.
#pragma once

#include <QString>
#include <memory>

#include "core/observable.h"
#include "utils/seam.h"

namespace kalvo {

class CurrentUserInfo {
public:
    virtual ~CurrentUserInfo() = default;

    // "" when nobody is logged in.
    virtual QString currentUserId() const = 0;
    // "admin", "doctor" or "secretary"; "" when nobody is logged in.
    virtual QString currentUserRole() const = 0;
    // The id of the doctor record linked to the user, "" when none.
    virtual QString currentDoctorId() const { return QString(); }
    // The user name, "" when nobody is logged in.
    virtual QString currentUserName() const { return QString(); }
    // The stored address, "" when the user has none.
    virtual QString currentUserEmail() const = 0;
    // Whether someone is logged in.
    virtual bool isLoggedIn() const { return !currentUserId().isEmpty(); }
    // True only when the user's permission map holds true for the key.
    virtual bool hasPermission(const QString& key) const = 0;
    // Ends the session; runs at once and reports nothing. The full log-out
    // of this computer (logged-in state, stored log-in, open panels) is
    // offlineLogin().logout(), which calls this.
    virtual void logout() = 0;

    bool isAdmin() const { return currentUserRole() == QLatin1String("admin"); }
    bool isDoctor() const { return currentUserRole() == QLatin1String("doctor"); }
    bool isSecretary() const { return currentUserRole() == QLatin1String("secretary"); }

    // Notifies at every log-in, restored log-in and log-out. One feed for
    // the process, shared by every implementation, so listeners stay when
    // the implementation is replaced.
    ObservableState<int>& changes;

protected:
    CurrentUserInfo();
};

// The process-wide change feed behind CurrentUserInfo::changes.
ObservableState<int>& currentUserChanges();

// Nobody is logged in and nobody can log in: what the current user is
// without an accounts service.
class NobodyLoggedIn : public CurrentUserInfo {
public:
    QString currentUserId() const override { return QString(); }
    QString currentUserRole() const override { return QString(); }
    QString currentUserEmail() const override { return QString(); }
    bool hasPermission(const QString&) const override { return false; }
    void logout() override {}
};

// The current user slot: the program installs the accounts service, tests
// install fakes. Every install notifies the change feed, since who is logged
// in may have changed with it, but filling the empty slot with nobody logged
// in, which changes nothing; an empty slot is nobody logged in.
Seam<CurrentUserInfo>& currentUserSeam();
// The installed current user.
CurrentUserInfo& currentUserInfo();

}  // namespace kalvo
