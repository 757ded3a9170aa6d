// A current user for tests: a role, a permission set and an address; counts
// its log-outs. An empty role means nobody is logged in.
#pragma once

#include <QSet>
#include <QString>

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
    int logouts = 0;

    QString currentUserId() const override { return role.isEmpty() ? QString() : id; }
    QString currentUserRole() const override { return role; }
    QString currentDoctorId() const override { return doctorId; }
    QString currentUserEmail() const override { return email; }
    bool hasPermission(const QString& key) const override { return permissions.contains(key); }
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
