// A current user for tests: a role, a permission set, an address and the
// doctor record it is linked to; counts its log-outs. An empty role means
// nobody is logged in.
#pragma once

#include <QSet>
#include <QString>
#include <memory>

#include "core/current_user.h"

namespace kalvo::test {

class FakeCurrentUser : public CurrentUserInfo {
public:
    FakeCurrentUser(QString role, QSet<QString> permissions = {}, QString email = QString())
        : role(std::move(role)), permissions(std::move(permissions)), email(std::move(email)) {}

    QString role;
    QSet<QString> permissions;
    QString email;
    QString id = QStringLiteral("u1");
    QString doctorId;
    // Every permission key is granted, whatever `permissions` holds.
    bool allowsEverything = false;
    int logouts = 0;

    // A user of `role` allowed everything and linked to `doctorId` (none
    // when empty): the user the screens of one doctor's records are drawn for.
    static std::shared_ptr<FakeCurrentUser> ofDoctor(QString role, QString doctorId) {
        auto user = std::make_shared<FakeCurrentUser>(std::move(role));
        user->doctorId = std::move(doctorId);
        user->allowsEverything = true;
        return user;
    }

    QString currentUserId() const override { return role.isEmpty() ? QString() : id; }
    QString currentUserRole() const override { return role; }
    QString currentDoctorId() const override { return doctorId; }
    QString currentUserEmail() const override { return email; }
    bool hasPermission(const QString& key) const override { return allowsEverything || permissions.contains(key); }
    void logout() override { ++logouts; }
};

// The clinic's administrator, allowed everything: the user the screenshot
// tools draw the window for.
class FakeAdministrator : public CurrentUserInfo {
public:
    QString currentUserId() const override { return QStringLiteral("admin"); }
    QString currentUserRole() const override { return QStringLiteral("admin"); }
    QString currentUserEmail() const override { return QStringLiteral("admin@kalvo.clinic"); }
    bool hasPermission(const QString&) const override { return true; }
    void logout() override {}
};

}  // namespace kalvo::test
