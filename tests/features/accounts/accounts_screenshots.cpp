// Saves PNG screenshots of the first-registration screen, the login screen
// (English, Arabic, with an error, and switched to Arabic while shown) and
// the permission switches card into the folder given as the first argument
// (/tmp/kalvo-accounts by default). Run with QT_QPA_PLATFORM=offscreen, or
// under xvfb-run to see real windows.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common_widgets/expander.h"
#include "common_widgets/theme.h"
#include "common_widgets/widget_seams.h"
#include "core/delivering_application.h"
#include "core/settings/local_settings.h"
#include "features/accounts/initial_registration_screen.h"
#include "features/accounts/login.h"
#include "features/accounts/permissions_settings.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/permissions.h"
#include "services/core_seams.h"
#include "services/localization/localization.h"
#include "support/test_folders.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

void settle() {
    if (!test::runQueued(2000)) qWarning("still busy");
}

bool save(QWidget& widget, const QString& path) {
    widget.show();
    settle();
    const bool ok = widget.grab().save(path);
    qInfo("%s %s", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// As the application does it: the stored choice, the texts, the direction.
void chooseLanguage(int index) {
    localSettings().selectedLocale = index;
    localSettings().notifyAndPersist();
    locale().setCurrentIndex(index);
    QApplication::setLayoutDirection(locale().s().direction() == Direction::rtl ? Qt::RightToLeft
                                                                                : Qt::LeftToRight);
}

}  // namespace

int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installCoreSeams();
    installWidgetSeams();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kalvo-accounts");
    QDir().mkpath(out);
    QTemporaryDir home;
    test::setDocumentsDir(home.path() + "/documents");
    test::setAppSupportDir(home.path() + "/support");
    Theme::apply(ThemeMode::light);
    bool ok = true;

    auto auth = std::make_shared<LocalAuthService>();
    ObservableState<bool> loggedIn{false};
    OfflineSetupService setup(*auth, loggedIn);
    {
        InitialRegistrationScreen registration(setup);
        registration.resize(900, 820);
        ok &= save(registration, out + "/registration.png");
    }
    for (auto [index, name] : {std::pair{0, "login_en"}, std::pair{2, "login_ar"}}) {
        chooseLanguage(index);
        LoginController ctrl([](const QString&, const QString&) {});
        ctrl.username.set(QStringLiteral("anna"));
        Login login(ctrl);
        login.resize(900, 640);
        ok &= save(login, out + "/" + name + ".png");
        ctrl.password.set(QStringLiteral("wrong"));
        ctrl.finishedLoginProcess(QStringLiteral("Invalid username or password"));
        ok &= save(login, out + "/" + name + "_error.png");
        if (index == 0) {
            ctrl.selectTab(LoginController::kResetPasswordTab);
            ok &= save(login, out + "/login_en_reset.png");
        }
    }
    {
        // Shown in English, then switched to Arabic from the language box.
        chooseLanguage(0);
        LoginController ctrl([](const QString&, const QString&) {});
        ctrl.username.set(QStringLiteral("anna"));
        Login login(ctrl);
        login.resize(900, 640);
        ok &= save(login, out + "/login_en_before_switch.png");
        chooseLanguage(2);
        ok &= save(login, out + "/login_ar_switched.png");
        ctrl.finishedLoginProcess(QStringLiteral("Invalid username or password"));
        ok &= save(login, out + "/login_ar_switched_error.png");
    }
    chooseLanguage(0);
    auth->restoreSession(db::Row::parse(R"({"id":"d","username":"d","role":"doctor"})"));
    Permissions switches(*auth);
    PermissionsSettings card(switches);
    card.expander()->setExpanded(true);
    switches.setDraft(4, true);
    card.resize(560, 520);
    ok &= save(card, out + "/permissions_card.png");
    return ok ? 0 : 1;
}
