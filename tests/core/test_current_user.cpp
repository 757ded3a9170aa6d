// The current user's change feed is one for the process: listeners stay when
// the accounts service installs its implementation, and the installation
// itself counts as a change.
#include "core/current_user.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/test_main.h"

using namespace kalvo;

class TestCurrentUser : public QObject {
    Q_OBJECT
private slots:
    void nobodyIsLoggedInAtFirst() {
        const CurrentUserInfo& user = currentUserInfo();
        QVERIFY(!user.isLoggedIn());
        QCOMPARE(user.currentUserName(), QString());
        QVERIFY(!user.isAdmin() && !user.isDoctor() && !user.isSecretary());
        QVERIFY(!user.hasPermission("patients"));
    }
    void listenersStayWhenTheUserIsReplaced() {
        int heard = 0;
        currentUserInfo().changes.observe(ObserverKey::named(this, "listener"), [&](const int&) { ++heard; });
        QCOMPARE(currentUserInfo().currentDoctorId(), QString());
        {
            test::InstalledSeam<CurrentUserInfo> doctor(currentUserSeam(), test::FakeCurrentUser::ofDoctor("doctor", "d1"));
            QTRY_COMPARE(heard, 1);
            QCOMPARE(currentUserInfo().currentDoctorId(), QString("d1"));
            QVERIFY(currentUserInfo().isDoctor());
            QVERIFY(currentUserInfo().isLoggedIn());
            currentUserInfo().changes.set(7);  // a log-out inside the service
            QTRY_COMPARE(heard, 2);
        }
        // Putting back the user from before is a change too.
        QTRY_COMPARE(heard, 3);
        QCOMPARE(currentUserInfo().currentUserRole(), QString());
        currentUserChanges().unObserve(ObserverKey::named(this, "listener"));
    }
};

KALVO_CORE_TEST_MAIN(TestCurrentUser)
#include "test_current_user.moc"
