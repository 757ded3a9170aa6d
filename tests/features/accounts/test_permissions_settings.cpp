// The permission switches card offscreen: the switches show the working
// copy, Save and Reset appear only while it differs from the saved list,
// and Save runs the start-up callback.
#include <QPushButton>

#include "common_widgets/expander.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/theme.h"
#include "common_widgets/toggle_switch.h"
#include "features/accounts/permissions_settings.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/permissions.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;

// Every test works on its own card, built in init on a Permissions object that in turn stands on
// an auth service with a doctor's session restored. Clicks go to child widgets found by object
// name, and the results are read from the card and from Permissions, where draft is the edit and
// list the saved state. Save and Reset are children of the card only while the two differ, so a
// null lookup is how a test sees them gone. Queued work has to run between a click and the check
// after it.
class TestPermissionsSettings : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<Permissions> _switches;
    std::unique_ptr<PermissionsSettings> _card;

    ToggleSwitch* toggle(int i) const { return _card->findChild<ToggleSwitch*>(QString("permissionSwitch%1").arg(i)); }
    QPushButton* button(const char* key) const { return _card->findChild<QPushButton*>(key); }

private slots:
    void initTestCase() { Theme::apply(ThemeMode::light); }
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth();
        _auth->restoreSession(db::Row::parse(R"({"id":"d","username":"d","role":"doctor"})"));
        _switches = std::make_unique<Permissions>(*_auth);
        AccountsFixture::await(_switches->ready());
        _card = std::make_unique<PermissionsSettings>(*_switches);
        _card->resize(600, 520);
        _card->show();
        QVERIFY(test::runQueued());
    }
    // Takes things down in reverse order of init, since the card refers to the switches and the
    // switches to the auth service. The wait lets a write begun by Save finish while the objects
    // under it still exist.
    void cleanup() {
        _card.reset();
        AccountsFixture::await(_switches->writesDone());
        _switches.reset();
        _auth.reset();
        _clinic.reset();
    }

    void closedAtFirstWithSixLabelledSwitches() {
        QVERIFY(!_card->expander()->isExpanded());
        QCOMPARE(_card->expander()->title(), QString("User Permissions"));
        _card->expander()->setExpanded(true);
        QVERIFY(test::runQueued());
        QCOMPARE(_card->findChild<InfoBar*>("permissionsNotice")->severity(), InfoBar::Severity::warning);
        const QStringList labels{"Doctors", "Patients", "Appointments", "Labworks", "Expenses", "Statistics"};
        // Expected state by index for the restored doctor session. Switches 0 and 4 start off,
        // which the next test builds on when it clicks them.
        const QList<bool> doctor{false, true, true, true, false, true};
        for (int i = 0; i < 6; ++i) {
            QVERIFY(toggle(i));
            QCOMPARE(toggle(i)->text(), "Users can access " + labels[i]);
            QCOMPARE(toggle(i)->isChecked(), doctor[i]);
        }
        QVERIFY(!button("permissionsSave"));
    }

    void saveAndResetFollowTheEdit() {
        int updates = 0;
        const Subscription following =
            _switches->updated.stream().listen([&](const PermissionsUpdated&) { ++updates; });
        _card->expander()->setExpanded(true);
        QVERIFY(test::runQueued());
        // Switch 4 starts off: this click makes the draft differ, the second brings it back to the
        // saved value, and the third gives Reset something to undo.
        QTest::mouseClick(toggle(4), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QVERIFY(_switches->draft[4]);
        QVERIFY(button("permissionsSave") && button("permissionsReset"));
        QTest::mouseClick(toggle(4), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QVERIFY(!button("permissionsSave"));
        QTest::mouseClick(toggle(4), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QTest::mouseClick(button("permissionsReset"), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QVERIFY(!button("permissionsSave"));
        QVERIFY(!toggle(4)->isChecked());
        // Neither three edits nor the Reset announce an update; the Save below brings the count to
        // 1.
        QCOMPARE(updates, 0);
        QTest::mouseClick(toggle(0), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QTest::mouseClick(button("permissionsSave"), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QCOMPARE(updates, 1);
        QVERIFY(_switches->list[0]);
        QVERIFY(!button("permissionsSave"));
        QVERIFY(_card->expander()->isExpanded());
    }
};

KALVO_UI_TEST_MAIN(TestPermissionsSettings)
#include "test_permissions_settings.moc"
