// The login screen offscreen: the form's rules, Enter per tab, the locked
// form while a log-in runs, the language choice, and a real log-in and
// log-out against a database file.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>

#include "common_widgets/info_bar.h"
#include "common_widgets/theme.h"
#include "core/delivery_queue.h"
#include "core/settings/local_settings.h"
#include "features/accounts/login.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/localization/localization.h"
#include "support/ui_test_main.h"

using namespace kalvo;
using test::AccountsFixture;

class TestLoginScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    QStringList _activations;
    std::unique_ptr<LoginController> _ctrl;
    std::unique_ptr<Login> _screen;
    Subscription _languageBinding;

    template <class W>
    W* find(const QString& key) const {
        const auto all = _screen->findChildren<W*>(key);
        return all.size() == 1 ? all.front() : nullptr;
    }
    int count(const QString& key) const { return int(_screen->findChildren<QWidget*>(key).size()); }
    InfoBar* errorBar() const { return find<InfoBar>("loginErr"); }
    void type(const QString& key, const QString& text) {
        auto* edit = find<QLineEdit>(key);
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void clickTab(int index) {
        auto* tabs = find<QTabBar>("loginTabs");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // Rebuilds run from the delivery queue.
    static void settle() { AccountsFixture::drainDeliveries(); }

private slots:
    // One clinic for the whole run: the per-computer settings are one
    // object for the process and keep the box they opened first.
    void initTestCase() {
        Theme::apply(ThemeMode::light);
        _clinic = std::make_unique<AccountsFixture>();
    }
    void cleanupTestCase() { _clinic.reset(); }
    void init() {
        // The application object follows the stored language; this stands in for it.
        _languageBinding = localSettings().stream().listen(
            [](LocalSettings* const& s) { locale().setCurrentIndex(s->selectedLocale); });
        localSettings().selectedLocale = 0;
        localSettings().notifyAndPersist();
        locale().setCurrentIndex(0);
        _activations.clear();
        _ctrl = std::make_unique<LoginController>(
            [this](const QString& u, const QString& p) { _activations << u + "/" + p; });
        _screen = std::make_unique<Login>(*_ctrl);
        _screen->resize(900, 700);
        _screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(_screen.get()));
        settle();
    }
    void cleanup() {
        _screen.reset();
        _ctrl.reset();
        _languageBinding = Subscription();
        localSettings().selectedLocale = 0;
        localSettings().notifyAndPersist();
        locale().setCurrentIndex(0);
        AccountsFixture::await(localSettings().writesDone());
    }

    void keysOccurOnceForTheSelectedTab() {
        QCOMPARE(_screen->objectName(), QString("loginScreen"));
        QCOMPARE(count("loginTab"), 1);
        QCOMPARE(count("forgotPasswordTab"), 0);
        QCOMPARE(count("btnLogin"), 1);
        QCOMPARE(count("passwordField"), 1);
        QCOMPARE(count("btnResetPassword"), 0);
        QVERIFY(!errorBar()->isVisible());
        clickTab(1);
        settle();
        QCOMPARE(_ctrl->tabIndex(), 1);
        QCOMPARE(count("loginTab"), 0);
        QCOMPARE(count("forgotPasswordTab"), 1);
        QCOMPARE(count("emailField"), 1);
        QCOMPARE(count("passwordField"), 0);
        QCOMPARE(count("btnResetPassword"), 1);
        QCOMPARE(find<QPushButton>("btnResetPassword")->text(), QString("Request Reset"));
        QCOMPARE(find<QLineEdit>("emailField")->placeholderText(), QString("username"));
    }

    void emptyFieldsStartNothing_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("no password") << "kim" << "";
        QTest::newRow("no name") << "" << "pw";
        QTest::newRow("neither") << "" << "";
    }
    void emptyFieldsStartNothing() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        type("emailField", username);
        type("passwordField", password);
        QTest::mouseClick(find<QPushButton>("btnLogin"), Qt::LeftButton);
        settle();
        QCOMPARE(_activations, QStringList());
        QVERIFY(errorBar()->isVisible());
        QCOMPARE(errorBar()->message(), QString("Please enter both username and password"));
        QCOMPARE(errorBar()->title(), QString("Error"));
    }

    void blanksCountAsTyped() {
        type("emailField", "   ");
        type("passwordField", "x");
        QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
        QCOMPARE(_activations, QStringList{"   /x"});
    }

    void enterOnTheResetTabDoesNotLogIn() {
        type("emailField", "kim");
        type("passwordField", "pw");
        clickTab(1);
        settle();
        QCOMPARE(find<QLineEdit>("emailField")->text(), QString("kim"));
        QTest::keyClick(find<QLineEdit>("emailField"), Qt::Key_Return);
        settle();
        QCOMPARE(_activations, QStringList());
        QCOMPARE(errorBar()->message(),
                 QString("In offline mode, please contact your system administrator to reset your password."));
        QCOMPARE(errorBar()->severity(), InfoBar::Severity::error);
    }

    void requestResetWithoutAName() {
        clickTab(1);
        settle();
        QTest::mouseClick(find<QPushButton>("btnResetPassword"), Qt::LeftButton);
        settle();
        QCOMPARE(errorBar()->message(), QString("Please enter your username."));
        QCOMPARE(_ctrl->progressText(), QString());
    }

    void formIsLockedWhileALogInRuns() {
        type("emailField", "kim");
        _ctrl->progressText.set("Authenticating");
        settle();
        QCOMPARE(count("btnLogin"), 0);
        QCOMPARE(count("loginProgress"), 1);
        QCOMPARE(find<QLabel>("loginProgressText")->text(), QString("Authenticating"));
        QVERIFY(!find<QLineEdit>("emailField")->isEnabled());
        QVERIFY(!find<QLineEdit>("passwordField")->isEnabled());
        clickTab(1);
        settle();
        QCOMPARE(_ctrl->tabIndex(), 0);
        QCOMPARE(find<QTabBar>("loginTabs")->currentIndex(), 0);
        QCOMPARE(count("loginTab"), 1);
        _ctrl->fieldSubmit();
        QCOMPARE(_activations, QStringList());
        _ctrl->finishedLoginProcess("Invalid username or password");
        settle();
        QCOMPARE(count("btnLogin"), 1);
        QVERIFY(find<QLineEdit>("emailField")->isEnabled());
        QCOMPARE(errorBar()->message(), QString("Invalid username or password"));
    }

    // The main window drops the screen as soon as the log-in succeeds; the
    // body replaced by that last rebuild must not reach back into it.
    void closingTheScreenRightAfterALogIn() {
        type("passwordField", "secret");
        _ctrl->progressText.set("Authenticating");
        settle();
        int boxesLeft = -1;
        const Subscription closer = _ctrl->progressText.stream().listen([&](const QString& text) {
            if (!text.isEmpty()) return;
            DeliveryQueue::instance().post([&] {
                _screen.reset();
                // Before any deferred deletion: what is still alive now still
                // receives the emptied password in this same drain.
                const QWidgetList all = QApplication::allWidgets();
                boxesLeft = int(std::count_if(all.begin(), all.end(), [](const QWidget* w) {
                    return w->objectName() == QLatin1String("passwordField");
                }));
            });
        });
        _ctrl->finishedLoginProcess(QString());
        settle();
        QVERIFY(!_screen);
        QCOMPARE(boxesLeft, 0);
        QCOMPARE(_ctrl->password(), QString());
    }

    void hidePasswordSwitch() {
        type("passwordField", "secret");
        auto* edit = find<QLineEdit>("passwordField");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        auto* eye = edit->findChild<QAction*>("passwordVisibilityButton");
        QVERIFY(eye);
        eye->trigger();
        settle();
        QCOMPARE(find<QLineEdit>("passwordField")->echoMode(), QLineEdit::Normal);
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString("secret"));
    }

    void languageChoiceIsStoredAndShown() {
        auto* box = find<QComboBox>("loginLangComboBox");
        QCOMPARE(box->count(), 5);
        QCOMPARE(box->itemText(2), QString("العربية"));
        QCOMPARE(box->itemData(3).toString(), QString("3"));
        QCOMPARE(box->itemData(3, Qt::UserRole + 1).toString(), QString("es"));
        QCOMPARE(box->currentIndex(), 0);
        box->setCurrentIndex(3);
        emit box->activated(3);
        settle();
        QCOMPARE(localSettings().selectedLocale, 3);
        const QString spanish = locale().texts()[3].texts().value("login");
        QVERIFY(!spanish.isEmpty() && spanish != "Login");
        QCOMPARE(find<QPushButton>("btnLogin")->text(), spanish);
        QCOMPARE(find<QTabBar>("loginTabs")->tabText(0), spanish);
        QCOMPARE(find<QComboBox>("loginLangComboBox")->currentIndex(), 3);
        AccountsFixture::await(localSettings().writesDone());
        QVERIFY(AccountsFixture::boxEntry("settings_local").contains("\"selectedLocale\":3"));
    }

    void realLogInAndLogOut() {
        AccountsFixture::insertUser("u1", "kim", "secret1", "admin");
        ObservableState<bool> loggedIn{false};
        auto auth = std::make_shared<LocalAuthService>();
        OfflineLoginService* service = nullptr;
        LoginController ctrl([&](const QString& u, const QString& p) { service->activate(u, p); });
        OfflineLoginService login(*auth, ctrl, loggedIn);
        service = &login;
        _screen = std::make_unique<Login>(ctrl);
        _screen->show();
        settle();

        type("emailField", "kim");
        type("passwordField", "wrong");
        QTest::mouseClick(find<QPushButton>("btnLogin"), Qt::LeftButton);
        QTRY_COMPARE(ctrl.errorText(), QString("Invalid username or password"));
        settle();
        QVERIFY(errorBar()->isVisible());
        QVERIFY(!loggedIn());
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString("wrong"));

        find<QLineEdit>("passwordField")->clear();
        type("passwordField", "secret1");
        QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
        QTRY_VERIFY(loggedIn());
        settle();
        QVERIFY(!errorBar()->isVisible());
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString());

        login.logout();
        settle();
        QVERIFY(!loggedIn());
        QCOMPARE(find<QLineEdit>("emailField")->text(), QString("kim"));
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString());
        QTest::mouseClick(find<QPushButton>("btnLogin"), Qt::LeftButton);
        settle();
        QCOMPARE(errorBar()->message(), QString("Please enter both username and password"));
        _screen.reset();
        AccountsFixture::await(auth->writesDone());
        AccountsFixture::await(login.writesDone());
    }
};

KALVO_UI_TEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
