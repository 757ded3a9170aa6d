// Shell tests: a fake user logged in through the current-user interface, a
// route state put back to its start between cases, and Esc pressed as the
// desktop delivers it.
#pragma once

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/shell/routes.h"
#include "core/current_user.h"
#include "core/delivery_queue.h"
#include "services/app_state/launch.h"
#include "support/fake_current_user.h"
#include "support/wait_pending.h"

namespace kalvo::test {

inline void logIn(std::shared_ptr<CurrentUserInfo> user) {
    currentUserSeam().install(std::move(user));
    launch().loggedIn.set(true);
    QVERIFY(runQueued());
    routes().updateRoutes();
    QVERIFY(runQueued());
}

inline void logInAdmin() {
    auto admin = std::make_shared<FakeCurrentUser>(QStringLiteral("admin"), QSet<QString>{},
                                                   QStringLiteral("admin@clinic.test"));
    admin->id = QStringLiteral("user-1");
    logIn(std::move(admin));
}

inline void logOut() {
    currentUserSeam().install(std::make_shared<NobodyLoggedIn>());
    launch().loggedIn.set(false);
    QVERIFY(runQueued());
}

inline void resetRoutes() {
    routes().panels.set({});
    routes().panelsMinimized.set(false);
    routes().panelWidth.set(Routes::kDefaultPanelWidth);
    routes().history.clear();
    routes().currentIndex.set(0);
    QVERIFY(runQueued());
}

// Esc as the desktop delivers it: to the window that has the keyboard, a
// modal dialog's while one is open (the offscreen platform does not move
// the keyboard to a dialog by itself).
inline void pressEscapeOn(QWidget* mainWindow) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), modal->windowHandle());
    }
    QWindow* target = QGuiApplication::focusWindow();
    QTest::keyClick(target ? target : mainWindow->windowHandle(), Qt::Key_Escape);
    QVERIFY(runQueued());
}

}  // namespace kalvo::test
