// The first-registration screen offscreen against a database file: the
// input rules in the error bar, the busy state, the account it creates and
// logs in, the failure that gives the form back with what was typed, and a
// screen closed while the account is made.
#include <QLineEdit>
#include <QPushButton>

#include "common_widgets/info_bar.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "features/accounts/initial_registration_screen.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_setup_service.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;

class TestInitialRegistrationScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    ObservableState<bool> _loggedIn{false};
    std::unique_ptr<OfflineSetupService> _setup;
    std::unique_ptr<InitialRegistrationScreen> _screen;

    template <class W>
    W* find(const QString& key) const {
        return _screen->findChild<W*>(key);
    }
    void fill(const QString& username, const QString& email, const QString& password, const QString& confirmation) {
        for (auto [key, text] : {std::pair{"registrationUsername", username}, std::pair{"registrationEmail", email},
                                 std::pair{"registrationPassword", password},
                                 std::pair{"registrationConfirmPassword", confirmation}}) {
            auto* edit = find<QLineEdit>(key);
            QVERIFY(edit);
            edit->clear();
            QTest::keyClicks(edit, text);
        }
    }
    InfoBar* errorBar() const { return find<InfoBar>("registrationError"); }
    void create() { QTest::mouseClick(find<QPushButton>("registrationCreate"), Qt::LeftButton); }

private slots:
    void initTestCase() { Theme::apply(ThemeMode::light); }
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth(AccountsFixture::AuthReady::notAwaited);
        _loggedIn.set(false);
        _setup = std::make_unique<OfflineSetupService>(*_auth, _loggedIn);
        AccountsFixture::await(_setup->initialize());
        _screen = std::make_unique<InitialRegistrationScreen>(*_setup);
        _screen->resize(900, 800);
        _screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(_screen.get()));
    }
    void cleanup() {
        _screen.reset();
        _setup.reset();
        _auth.reset();
        _clinic.reset();
    }

    void fixedTexts() {
        QVERIFY(!errorBar()->isVisible());
        QCOMPARE(find<QLineEdit>("registrationUsername")->placeholderText(), QString("Enter username"));
        QCOMPARE(find<QLineEdit>("registrationEmail")->placeholderText(), QString("Enter email address"));
        QCOMPARE(find<QLineEdit>("registrationPassword")->placeholderText(), QString("Enter password (min 6 chars)"));
        QCOMPARE(find<QLineEdit>("registrationConfirmPassword")->placeholderText(), QString("Confirm your password"));
        QCOMPARE(find<QPushButton>("registrationCreate")->text(), QString("Create Administrator Account"));
        QCOMPARE(find<InfoBar>("registrationTip")->title(), QString("Security Tip"));
        // One eye for both password boxes.
        QCOMPARE(find<QLineEdit>("registrationPassword")->echoMode(), QLineEdit::Password);
        find<QAction>("registrationShowPassword")->trigger();
        QCOMPARE(find<QLineEdit>("registrationPassword")->echoMode(), QLineEdit::Normal);
        QCOMPARE(find<QLineEdit>("registrationConfirmPassword")->echoMode(), QLineEdit::Normal);
    }

    void inputRulesShowInTheErrorBar_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank name") << "   " << "secret1" << "secret1" << "Username and password are required";
        QTest::newRow("mismatch") << "boss" << "secret1" << "secret2" << "Passwords do not match";
        QTest::newRow("short") << "boss" << " abcde " << "abcde" << "Password must be at least 6 characters";
    }
    void inputRulesShowInTheErrorBar() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        fill(username, "", password, confirmation);
        create();
        QVERIFY(errorBar()->isVisible());
        QCOMPARE(errorBar()->message(), error);
        QVERIFY(!_screen->isBusy());
        QCOMPARE(find<QLineEdit>("registrationPassword")->text(), password);  // left as typed
        QTest::keyClick(find<QLineEdit>("registrationConfirmPassword"), Qt::Key_Return);  // Enter submits nothing
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(0));
    }

    void registersAndLogsIn() {
        fill("  boss ", "", "secret1 ", " secret1");
        create();
        QVERIFY(_screen->isBusy());
        QVERIFY(_screen->findChild<ProgressRing*>()->isVisible());
        QCOMPARE(find<QPushButton>("registrationCreate")->text(), QString());
        QVERIFY(!find<QLineEdit>("registrationUsername")->isEnabled());
        QTRY_VERIFY(_loggedIn());
        QVERIFY(_setup->hasUsers());
        QVERIFY(_auth->isAdmin());
        QCOMPARE(_auth->currentUsername(), QString("boss"));
        QVERIFY(!errorBar()->isVisible());
        const auto rows = AccountsFixture::query("SELECT username, email, role FROM users");
        QCOMPARE(rows.size(), size_t(1));
        QVERIFY(rows.front().at("email").is_null());
        QCOMPARE(rows.front().at("role").get<std::string>(), std::string("admin"));
    }

    void anErrorKeepsTheBoxCaretAndFocus() {
        _screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
        fill("boss", "", "secret1", "secret2");
        auto* edit = find<QLineEdit>("registrationConfirmPassword");
        edit->setFocus();
        edit->setCursorPosition(4);
        find<QPushButton>("registrationCreate")->click();
        QCOMPARE(errorBar()->message(), QString("Passwords do not match"));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), 4);
        QCOMPARE(edit->text(), QString("secret2"));
    }

    void closingTheScreenWhileTheAccountIsMade() {
        // The registration goes on; its answer reaches no deleted screen.
        fill("boss", "", "secret1", "secret1");
        create();
        QVERIFY(_screen->isBusy());
        _screen.reset();
        QTRY_VERIFY(_loggedIn());
        QVERIFY(test::runQueued());
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(1));
    }

    void takenNameGivesTheFormBack() {
        AccountsFixture::insertUser("g1", "boss", "pw", "admin", std::nullopt, 0);
        fill("boss", "b@c.test", "secret1", "secret1");
        create();
        QTRY_VERIFY(!_screen->isBusy());
        QCOMPARE(errorBar()->message(), QString("Failed to create user. Username might be taken."));
        QVERIFY(find<QLineEdit>("registrationUsername")->isEnabled());
        QCOMPARE(find<QPushButton>("registrationCreate")->text(), QString("Create Administrator Account"));
        QVERIFY(!_loggedIn());
    }
};

KALVO_UI_TEST_MAIN(TestInitialRegistrationScreen)
#include "test_initial_registration_screen.moc"
