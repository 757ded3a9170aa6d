// The login screen offscreen: the form's rules, Enter per tab, the locked
// form while a log-in runs, the language choice, a real log-in and log-out
// against a database file, the boxes kept (text, caret, focus) across
// changes of state, and where the button and the error bar stand.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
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
#include "support/wait_pending.h"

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
    // Pending layout requests done, so geometry is what the user sees.
    static void layOut() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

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
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
        QCOMPARE(find<QLineEdit>("emailField")->text(), QString("kim"));
        QTest::keyClick(find<QLineEdit>("emailField"), Qt::Key_Return);
        QVERIFY(test::runQueued());
        QCOMPARE(_activations, QStringList());
        QCOMPARE(errorBar()->message(),
                 QString("In offline mode, please contact your system administrator to reset your password."));
        QCOMPARE(errorBar()->severity(), InfoBar::Severity::error);
    }

    void requestResetWithoutAName() {
        clickTab(1);
        QVERIFY(test::runQueued());
        QTest::mouseClick(find<QPushButton>("btnResetPassword"), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QCOMPARE(errorBar()->message(), QString("Please enter your username."));
        QCOMPARE(_ctrl->progressText(), QString());
    }

    void formIsLockedWhileALogInRuns() {
        type("emailField", "kim");
        _ctrl->progressText.set("Authenticating");
        QVERIFY(test::runQueued());
        QCOMPARE(count("btnLogin"), 0);
        QCOMPARE(count("loginProgress"), 1);
        QCOMPARE(find<QLabel>("loginProgressText")->text(), QString("Authenticating"));
        QVERIFY(!find<QLineEdit>("emailField")->isEnabled());
        QVERIFY(!find<QLineEdit>("passwordField")->isEnabled());
        clickTab(1);
        QVERIFY(test::runQueued());
        QCOMPARE(_ctrl->tabIndex(), 0);
        QCOMPARE(find<QTabBar>("loginTabs")->currentIndex(), 0);
        QCOMPARE(count("loginTab"), 1);
        _ctrl->fieldSubmit();
        QCOMPARE(_activations, QStringList());
        _ctrl->finishedLoginProcess("Invalid username or password");
        QVERIFY(test::runQueued());
        QCOMPARE(count("btnLogin"), 1);
        QVERIFY(find<QLineEdit>("emailField")->isEnabled());
        QCOMPARE(errorBar()->message(), QString("Invalid username or password"));
    }

    // The main window drops the screen as soon as the log-in succeeds; the
    // body replaced by that last rebuild must not reach back into it.
    void closingTheScreenRightAfterALogIn() {
        type("passwordField", "secret");
        _ctrl->progressText.set("Authenticating");
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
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
        QVERIFY(test::runQueued());
        QCOMPARE(localSettings().selectedLocale, 3);
        const QString spanish = locale().texts()[3].texts().value("login");
        QVERIFY(!spanish.isEmpty() && spanish != "Login");
        QCOMPARE(find<QPushButton>("btnLogin")->text(), spanish);
        QCOMPARE(find<QTabBar>("loginTabs")->tabText(0), spanish);
        QCOMPARE(find<QComboBox>("loginLangComboBox")->currentIndex(), 3);
        AccountsFixture::await(localSettings().writesDone());
        QVERIFY(AccountsFixture::boxEntry("settings_local").contains("\"selectedLocale\":3"));
    }

    // Widgets are refreshed, not rebuilt: an error, a language and a tab
    // there and back leave the same boxes with their text, caret and focus.
    void aChangeOfStateKeepsTheBoxCaretAndFocus_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("an error appears") << "error";
        QTest::newRow("the language changes") << "language";
        QTest::newRow("the password is shown") << "hidePassword";
    }
    void aChangeOfStateKeepsTheBoxCaretAndFocus() {
        QFETCH(QString, change);
        _screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
        type("passwordField", "secret");
        const QPointer<QLineEdit> edit = find<QLineEdit>("passwordField");
        edit->setCursorPosition(2);
        if (change == "error")
            _ctrl->errorText.set("Invalid username or password");
        else if (change == "language")
            emit find<QComboBox>("loginLangComboBox")->activated(3);
        else
            _ctrl->hidePassword.set(false);
        QVERIFY(test::runQueued());
        QVERIFY(edit);
        QCOMPARE(find<QLineEdit>("passwordField"), edit.data());
        QCOMPARE(edit->text(), QString("secret"));
        QCOMPARE(edit->cursorPosition(), 2);
        QVERIFY(edit->hasFocus());
    }

    void aFailedLogInGivesTheFocusBack() {
        _screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
        type("emailField", "kim");
        type("passwordField", "wrong");
        const QPointer<QLineEdit> edit = find<QLineEdit>("passwordField");
        edit->setCursorPosition(3);
        _ctrl->progressText.set("Authenticating");
        QVERIFY(test::runQueued());
        QVERIFY(edit && !edit->hasFocus());
        _ctrl->finishedLoginProcess("Invalid username or password");
        QVERIFY(test::runQueued());
        QVERIFY(edit);
        QCOMPARE(find<QLineEdit>("passwordField"), edit.data());
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->cursorPosition(), 3);
    }

    void theButtonStandsRightUnderThePasswordBox() {
        layOut();
        auto* password = find<QLineEdit>("passwordField");
        auto* button = find<QPushButton>("btnLogin");
        const int passwordBottom = password->mapTo(_screen.get(), QPoint(0, password->height())).y();
        const int buttonTop = button->mapTo(_screen.get(), QPoint(0, 0)).y();
        QVERIFY2(buttonTop > passwordBottom && buttonTop - passwordBottom <= 24,
                 qPrintable(QString("gap %1").arg(buttonTop - passwordBottom)));
    }

    // The pointer that pressed the button is still over it when the error
    // bar comes, and when it goes.
    void theErrorBarLeavesTheFormInPlace_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Arabic") << 2;
    }
    void theErrorBarLeavesTheFormInPlace() {
        QFETCH(int, language);
        emit find<QComboBox>("loginLangComboBox")->activated(language);
        QVERIFY(test::runQueued());
        const auto buttonAt = [this] {
            layOut();
            auto* button = find<QPushButton>("btnLogin");
            return QRect(button->mapTo(_screen.get(), QPoint(0, 0)), button->size());
        };
        const QRect before = buttonAt();
        _ctrl->errorText.set("Please enter both username and password");
        QVERIFY(test::runQueued());
        QVERIFY(errorBar()->isVisible());
        QCOMPARE(buttonAt(), before);
        // Laid out across the page under the header, above the form.
        QVERIFY(errorBar()->width() > _screen->width() / 2);
        QVERIFY(errorBar()->mapTo(_screen.get(), QPoint(0, errorBar()->height())).y() <= before.top());
        _ctrl->errorText.set("");
        QVERIFY(test::runQueued());
        QVERIFY(!errorBar()->isVisible());
        QCOMPARE(buttonAt(), before);
    }

    // In Arabic the application runs right to left; the button's text
    // stays beside its icon, the two together in the middle.
    void theArabicButtonKeepsItsLabelBesideTheIcon() {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        emit find<QComboBox>("loginLangComboBox")->activated(2);
        QVERIFY(test::runQueued());
        layOut();
        auto* button = find<QPushButton>("btnLogin");
        QCOMPARE(button->text(), locale().texts()[2].texts().value("login"));
        const QImage image = button->grab().toImage();
        // The columns holding the label's colour: the icon's and the text's.
        const QColor label = Theme::colors().accentText;
        const auto isLabel = [&label](const QColor& c) {
            return qAbs(c.red() - label.red()) + qAbs(c.green() - label.green()) + qAbs(c.blue() - label.blue()) < 60;
        };
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (isLabel(image.pixelColor(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        }
        QVERIFY(first >= 0);
        const int middle = (first + last) / 2;
        QVERIFY2(qAbs(middle - image.width() / 2) <= 8,
                 qPrintable(QString("label from %1 to %2 in %3").arg(first).arg(last).arg(image.width())));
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
        QVERIFY(test::runQueued());

        type("emailField", "kim");
        type("passwordField", "wrong");
        QTest::mouseClick(find<QPushButton>("btnLogin"), Qt::LeftButton);
        QTRY_COMPARE(ctrl.errorText(), QString("Invalid username or password"));
        QVERIFY(test::runQueued());
        QVERIFY(errorBar()->isVisible());
        QVERIFY(!loggedIn());
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString("wrong"));

        find<QLineEdit>("passwordField")->clear();
        type("passwordField", "secret1");
        QTest::keyClick(find<QLineEdit>("passwordField"), Qt::Key_Return);
        QTRY_VERIFY(loggedIn());
        QVERIFY(test::runQueued());
        QVERIFY(!errorBar()->isVisible());
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString());

        login.logout();
        QVERIFY(test::runQueued());
        QVERIFY(!loggedIn());
        QCOMPARE(find<QLineEdit>("emailField")->text(), QString("kim"));
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString());
        QTest::mouseClick(find<QPushButton>("btnLogin"), Qt::LeftButton);
        QVERIFY(test::runQueued());
        QCOMPARE(errorBar()->message(), QString("Please enter both username and password"));
        _screen.reset();
        AccountsFixture::await(auth->writesDone());
        AccountsFixture::await(login.writesDone());
    }
};

KALVO_UI_TEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
