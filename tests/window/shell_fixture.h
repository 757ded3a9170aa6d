// Shell tests: a fake user logged in through the current-user interface and
// a route state put back to its start between cases.
#pragma once

#include <QSet>
#include <QTest>

#include "app/shell/routes.h"
#include "core/current_user.h"
#include "core/delivery_queue.h"
#include "services/app_state/launch.h"

namespace kalvo::test {

class FakeUser : public CurrentUserInfo {
public:
    FakeUser(QString role, QSet<QString> permissions) : _role(std::move(role)), _permissions(std::move(permissions)) {}
    QString currentUserId() const override { return QStringLiteral("user-1"); }
    QString currentUserRole() const override { return _role; }
    QString currentUserEmail() const override { return QStringLiteral("admin@clinic.test"); }
    bool hasPermission(const QString& key) const override { return _permissions.contains(key); }
    void logout() override {}

private:
    QString _role;
    QSet<QString> _permissions;
};

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        DeliveryQueue::instance().drain();
        QCoreApplication::processEvents();
    }
    DeliveryQueue::instance().drain();
}

inline void logIn(std::shared_ptr<CurrentUserInfo> user) {
    setCurrentUserInfo(std::move(user));
    launch().loggedIn.set(true);
    settle();
    routes().updateRoutes();
    settle();
}

inline void logInAdmin() { logIn(std::make_shared<FakeUser>(QStringLiteral("admin"), QSet<QString>{})); }

inline void logOut() {
    setCurrentUserInfo(nullptr);
    launch().loggedIn.set(false);
    settle();
}

inline void resetRoutes() {
    routes().panels.set({});
    routes().panelsMinimized.set(false);
    routes().panelWidth.set(Routes::kDefaultPanelWidth);
    routes().history.clear();
    routes().currentIndex.set(0);
    settle();
}

}  // namespace kalvo::test
