// The whole program over a temporary home: the real start-up, the real
// services and database file, the real root view. First start asks for the
// administrator; after that the pane shows every screen; log-out brings the
// login screen; a secretary sees only what its permissions allow; a wrong
// password changes nothing.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/kalvo_app.h"
#include "app/kalvo_services.h"
#include "app/kalvo_startup.h"
#include "app/kalvo_window.h"
#include "app/navigation_pane.h"
#include "app/routes.h"
#include "common_widgets/info_bar.h"
#include "core/current_user.h"
#include "recording_tray_host.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/app_state/launch.h"
#include "services/accounts/accounts_fixture.h"
#include "support/ui_test_main.h"

using namespace kalvo;

namespace {

QStringList screenButtons(QWidget* root, bool enabledOnly) {
    QStringList names;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->objectName().endsWith(QLatin1String("_screen_button"))) continue;
        if (!enabledOnly || w->isEnabled()) names << w->objectName().chopped(int(qstrlen("_screen_button")));
    }
    names.sort();
    return names;
}

void typeInto(QWidget* root, const char* name, const QString& text) {
    // Screens may rebuild their fields; the ones on their way out go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    edit->setText(text);
    // As typing does: the screens follow what the user edits.
    emit edit->textEdited(text);
    QTest::qWait(20);
}

void click(QWidget* root, const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

}  // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT

    test::AccountsFixture _clinic;

private slots:
    void firstStartRegistrationLogoutAndASecretary() {
        installKalvoServices();
        KalvoStartup::Options options;
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(&offlineSetup().hasUsers); };
        options.makeTrayHost = [] {
            return std::make_unique<test::RecordingTrayHost>(std::make_shared<test::RecordingTrayHost::Log>());
        };
        KalvoStartup startup(options);
        test::AccountsFixture::await(startup.start());
        KalvoApp* root = startup.window()->findChild<KalvoApp*>();
        QVERIFY(root);

        // First start: nobody exists yet, so the registration screen stands.
        QTRY_VERIFY(root->findChild<QWidget*>("initialRegistrationScreen"));
        QVERIFY(!root->navigationPane());
        typeInto(root, "registrationUsername", "owner");
        typeInto(root, "registrationPassword", "secret1");
        typeInto(root, "registrationConfirmPassword", "secret1");
        click(root, "registrationCreate");
        QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
        QVERIFY(!root->findChild<QWidget*>("initialRegistrationScreen"));
        const QStringList everyScreen{"calendar", "dashboard", "doctors",  "expenses",
                                      "labworks", "patients",  "settings", "statistics"};
        QTRY_COMPARE(screenButtons(root, true), everyScreen);

        // The administrator makes a secretary with the role's defaults.
        QVERIFY(test::AccountsFixture::await(
            offlineUsers().createUser("desk", "desk123", "secretary", std::nullopt, std::nullopt)));

        click(root, "btnLogout");
        QTRY_VERIFY(root->findChild<QWidget*>("loginScreen"));
        QVERIFY(!root->navigationPane());
        QVERIFY(!launch().loggedIn());

        // A wrong password: the error shows, nobody is logged in.
        typeInto(root, "emailField", "desk");
        typeInto(root, "passwordField", "wrong-one");
        click(root, "btnLogin");
        QTRY_VERIFY(root->findChild<InfoBar*>("loginErr") && root->findChild<InfoBar*>("loginErr")->isVisible());
        QVERIFY(!launch().loggedIn());
        QCOMPARE(currentUserInfo().currentUserRole(), QString());
        QVERIFY(root->findChild<QWidget*>("loginScreen"));

        typeInto(root, "emailField", "desk");
        typeInto(root, "passwordField", "desk123");
        click(root, "btnLogin");
        QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
        QCOMPARE(currentUserInfo().currentUserRole(), QString("secretary"));
        // Patients and appointments, and the dashboard everyone has.
        QTRY_COMPARE(screenButtons(root, true), (QStringList{"calendar", "dashboard", "patients"}));
        QCOMPARE(screenButtons(root, false).size(), everyScreen.size());
    }
};

KALVO_UI_TEST_MAIN(TestWholeProgram)
#include "test_whole_program.moc"
