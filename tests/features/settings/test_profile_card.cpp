// The profile card over a real accounts service and database file: a name
// change, a new password for an administrator, a doctor's new password
// refused while the name change stays, blanks around the texts, and the
// dialogs each case ends in.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "common_widgets/theme.h"
#include "features/settings/my_profile_settings_item.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;

// Types into a real profile card, clicks its update button and checks the outcome in the dialog,
// the auth service and the database row. init() gives each test a new fixture with three users who
// share one password. A test logs in and opens the card, then types and clicks, then calls
// dialogShown(), which waits for the update to end. The database checks come after that wait,
// because the click itself returns before the result is known.
class TestProfileCard : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order, so the card goes before the service it was built on,
    // and the fixture goes last.
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<MyProfileSettingsItem> _card;

    QLineEdit* box(const char* key) const { return _card->findChild<QLineEdit*>(key); }
    void logInAndShow(const QString& name) {
        QVERIFY(_clinic->logIn(name, "old-password"));
        _card = std::make_unique<MyProfileSettingsItem>(*_auth);
        _card->resize(600, 400);
        _card->show();
        // The card starts closed, so it is opened before a test clicks the button inside.
        _card->expander()->setExpanded(true);
        QVERIFY(test::runQueued());
    }
    void typeAndUpdate(const QString& name, const QString& password) {
        box("profileUsername")->setText(name);
        box("profilePassword")->setText(password);
        QTest::mouseClick(_card->findChild<QPushButton*>("profileUpdate"), Qt::LeftButton);
    }
    // Waits for the dialog the update ends in and gives its title and text.
    QStringList dialogShown() {
        // A timeout gives an empty list, which fails the caller's two-entry comparison.
        if (!QTest::qWaitFor([this] { return _card->dialog() && _card->dialog()->isVisible(); }, 10000)) return {};
        ContentDialog* dialog = _card->dialog();
        // findChild() searches descendants but not the widget itself, so content that is itself a
        // label needs the cast below.
        auto* text = dialog->content() ? dialog->content()->findChild<QLabel*>() : nullptr;
        QString body = text ? text->text() : QString();
        if (auto* label = qobject_cast<QLabel*>(dialog->content())) body = label->text();
        // Both texts are copied before closing, as the dialog may be gone once the queue has run.
        const QStringList shown{dialog->titleLabel()->text(), body};
        dialog->closeWith(QDialog::Accepted);
        if (!test::runQueued()) return {"deliveries still queued"};
        return shown;
    }

private slots:
    void initTestCase() { Theme::apply(ThemeMode::light); }
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth();
        AccountsFixture::insertUser("a1", "owner", "old-password", "admin");
        AccountsFixture::insertUser("d1", "doc", "old-password", "doctor");
        AccountsFixture::insertUser("s1", "desk", "old-password", "secretary");
    }
    void cleanup() {
        // The card holds a reference to the service, so it must go first.
        _card.reset();
        _auth.reset();
        _clinic.reset();
    }

    void closedAtFirstWithTheUsersName() {
        QVERIFY(_clinic->logIn("owner", "old-password"));
        // Built directly, since logInAndShow() would open the card and hide the state under test.
        MyProfileSettingsItem card(*_auth);
        QVERIFY(!card.expander()->isExpanded());
        QCOMPARE(card.expander()->title(), QString("My Profile"));
        QCOMPARE(card.findChild<QLineEdit*>("profileUsername")->text(), QString("owner"));
        QCOMPARE(card.findChild<QLineEdit*>("profilePassword")->echoMode(), QLineEdit::Password);
    }

    void aNameChange() {
        logInAndShow("owner");
        // The blanks around the name are dropped on saving, and the empty password box leaves the
        // password alone.
        typeAndUpdate("  clinic-owner ", "");
        QCOMPARE(dialogShown(), (QStringList{"Success", "Profile updated successfully"}));
        QCOMPARE(_auth->currentUsername(), QString("clinic-owner"));
        QCOMPARE(AccountsFixture::column("a1", "username"), QString("clinic-owner"));
        // The box keeps what was typed.
        QCOMPARE(box("profileUsername")->text(), QString("  clinic-owner "));
    }

    void nothingChangedStillSucceeds() {
        logInAndShow("owner");
        // Three blanks count as no password, so the old one must still log in.
        typeAndUpdate("owner", "   ");
        QCOMPARE(dialogShown(), (QStringList{"Success", "Profile updated successfully"}));
        QVERIFY(AccountsFixture::logsIn("owner", "old-password"));
    }

    void anAdministratorsNewNameAndPassword() {
        logInAndShow("owner");
        typeAndUpdate("boss", "new-password-1");
        QCOMPARE(dialogShown(), (QStringList{"Success", "Profile updated successfully"}));
        QCOMPARE(box("profilePassword")->text(), QString());
        QVERIFY(AccountsFixture::logsIn("boss", "new-password-1"));
        // Without this check, a service that accepted both passwords would pass.
        QVERIFY(!AccountsFixture::logsIn("boss", "old-password"));
    }

    void aDoctorsNewPasswordFailsAndTheNameStays_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("id");
        // The id finds the database row after the name in it has changed.
        QTest::newRow("doctor") << "doc" << "d1";
        QTest::newRow("secretary") << "desk" << "s1";
    }
    void aDoctorsNewPasswordFailsAndTheNameStays() {
        QFETCH(QString, user);
        QFETCH(QString, id);
        logInAndShow(user);
        // The name is saved before the password is refused: "doc" becomes "doc2" and still logs in
        // with the old password.
        typeAndUpdate(user + "2", "new-password-1");
        QCOMPARE(dialogShown(), (QStringList{"Error", "Failed to update password"}));
        QCOMPARE(AccountsFixture::column(id, "username"), user + "2");
        QVERIFY(AccountsFixture::logsIn(user + "2", "old-password"));
        // The boxes keep their texts for another try.
        QCOMPARE(box("profilePassword")->text(), QString("new-password-1"));
    }

    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "   " << "Username cannot be empty";
        QTest::newRow("taken") << "doc" << "Username already taken";
    }
    void refusedNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        logInAndShow("owner");
        // A usable password goes along with the bad name, to prove that a refused name stops the
        // password change too.
        typeAndUpdate(name, "new-password-1");
        QCOMPARE(dialogShown(), (QStringList{"Error", message}));
        QCOMPARE(AccountsFixture::column("a1", "username"), QString("owner"));
        QVERIFY(AccountsFixture::logsIn("owner", "old-password"));
    }

    void aNameDifferingOnlyInCaseIsSent() {
        logInAndShow("owner");
        // "Owner" must not count as unchanged, nor as taken by the user's own row.
        typeAndUpdate("Owner", "");
        QCOMPARE(dialogShown(), (QStringList{"Success", "Profile updated successfully"}));
        QCOMPARE(AccountsFixture::column("a1", "username"), QString("Owner"));
    }
};

KALVO_UI_TEST_MAIN(TestProfileCard)
#include "test_profile_card.moc"
