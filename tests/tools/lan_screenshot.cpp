// Not a test: saves pictures of the LAN views in the language and theme the
// arguments ask for: the LAN mode and diagnostics cards on a Doctor PC (with
// access on and off) and on a receptionist PC, the badge in every state,
// and the receptionist log-in dialog (searching, hosts found, nothing
// found, a failed connection). A Doctor PC of this program's own answers on
// loopback; the receptionist log-in is the real one.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QToolTip>
#include <QUdpSocket>

#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/expander.h"
#include "core/current_user.h"
#include "core/database/database_helper.h"
#include "core/settings/local_settings.h"
#include "features/lan/lan_mode_settings.h"
#include "features/lan/lan_status_indicator.h"
#include "features/lan/recept_diagnostics_card.h"
#include "features/lan/receptionist_login_dialog.h"
#include "features/settings/settings_screen.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/password_digest.h"
#include "services/app_state/launch.h"
#include "services/lan/lan_client_service.h"
#include "services/lan/lan_host_service.h"
#include "support/fake_clock.h"
#include "utils/clock.h"
#include "support/test_lan_mode.h"
#include "support/screenshot_program.h"

using namespace kalvo;
using test::pause;

namespace {

template <class T>
bool done(const Pending<T>& p) {
    return QTest::qWaitFor([&] { return p.isSettled(); }, 15000) && !p.hasError();
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return program.folder.isEmpty() ? 2 : 1;
    program.show();
    QWidget* window = program.window();
    bool ok = true;
    auto grab = [&](const QString& name, QWidget* widget) { ok = widget && program.save(name, widget) && ok; };
    auto shot = [&](const QString& name) { ok = program.save(name) && ok; };
    auto screenShot = [&](const QString& name) { ok = program.screenShot(name) && ok; };

    // The LAN cards sit at the top of the cards; both are grabbed together.
    auto cards = [&](const QString& name) {
        pause(500);
        auto* screen = window->findChild<SettingsScreen*>();
        auto* mode = screen ? screen->findChild<LanModeSettings*>() : nullptr;
        auto* diagnostics = screen ? screen->findChild<ReceptDiagnosticsCard*>() : nullptr;
        if (!mode || !diagnostics) {
            ok = false;
            return;
        }
        if (auto* manual = mode->findChild<Expander*>(QStringLiteral("lanManualConnection"))) manual->setExpanded(true);
        pause(200);
        const QRect area = mode->geometry().united(diagnostics->geometry());
        ok = test::savePicture(mode->parentWidget()->grab(area), program.path(name)) && ok;
    };

    routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
    cards("lan_cards_server");
    localSettings().setLanServerEnabled(false);
    cards("lan_cards_server_disabled");
    localSettings().setLanServerEnabled(true);

    // The log-in dialog, with a scan of its own on a loopback port.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    const quint16 scanPort = probe.localPort();
    probe.close();
    LanClientService scanner(localSettings(), localAuth(), offlineLogin(), launch().loggedIn,
                             {QHostAddress(QHostAddress::LocalHost), scanPort});
    auto* dialog = new ReceptionistLoginDialog(scanner, window);
    dialog->open();
    pause(500);
    screenShot("lan_login_searching");
    QUdpSocket beacons;
    beacons.writeDatagram(R"({"service":"kalvo_lan_host","port":4545})", QHostAddress::LocalHost, scanPort);
    beacons.writeDatagram(R"({"service":"kalvo_lan_host","port":4600})", QHostAddress::LocalHost, scanPort);
    pause(500);
    screenShot("lan_login_found");
    delete dialog;
    dialog = new ReceptionistLoginDialog(scanner, window);
    dialog->open();
    pause(10800);
    screenShot("lan_login_nothing_found");
    dialog->findChild<QLineEdit*>(QStringLiteral("receptionistHostField"))->setText(QStringLiteral("127.0.0.1:1"));
    dialog->findChild<QLineEdit*>(QStringLiteral("receptionistUsernameField"))->setText(QStringLiteral("desk"));
    dialog->findChild<QLineEdit*>(QStringLiteral("receptionistPasswordField"))->setText(QStringLiteral("secret"));
    dialog->findChild<QPushButton*>(QStringLiteral("receptionistConnect"))->click();
    (void)QTest::qWaitFor([&] { return !dialog->isBusy(); }, 15000);
    pause(300);
    screenShot("lan_login_failed");
    delete dialog;

    // The badge of a receptionist PC connected but not yet synchronised,
    // over settings of its own that are never written.
    {
        LocalSettings waiting;
        if (!done(waiting.ready())) return 1;
        waiting.lanMode = QStringLiteral("client");
        waiting.lanDiscoveryStatus = QStringLiteral("connected");
        QWidget frame;
        frame.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&frame);
        auto* alone = new LanStatusIndicator(scanner, waiting, &frame);
        row->addWidget(alone);
        frame.show();
        alone->refresh();
        pause(200);
        grab("lan_badge_waiting", &frame);
    }

    // A Doctor PC on loopback that stays a Doctor PC whatever this
    // computer becomes, and a receptionist account on it. Both sides share
    // this process's database, which stays the file for the Doctor PC.
    lanModeSeam().install(std::make_shared<test::TestLanMode>([] { return QStringLiteral("server"); }));
    LocalSettings doctorSettings;
    if (!done(doctorSettings.ready())) return 1;
    // On a port of its own that stays the same when it starts again, as
    // 4545 would: the receptionist PC looks for it at that address.
    LanHostService::Endpoints doctorEndpoints = LoopbackLanEndpoints().endpoints();
    {
        QTcpServer free;
        if (!free.listen(QHostAddress::LocalHost, 0)) return 1;
        doctorEndpoints.port = free.serverPort();
    }
    LanHostService doctorPc(doctorSettings, localAuth(), doctorEndpoints);
    if (!done(doctorPc.initialize()) || !QTest::qWaitFor([&] { return doctorPc.isRunning(); }, 5000)) return 1;
    if (!done(localAuth().createUser("desk", "desk-password", "secretary", QString()))) return 1;
    const QString address = QStringLiteral("127.0.0.1:%1").arg(doctorPc.serverPort());
    if (!done(lanClientService().connectAsReceptionist(address, QStringLiteral("desk"),
                                                       QStringLiteral("desk-password"))))
        return 1;
    // The screenshot program's administrator stays the one the screens see.
    currentUserSeam().install(std::make_shared<test::FakeAdministrator>());
    routes().updateRoutes();
    (void)QTest::qWaitFor([] { return lanClientService().lastSyncAt().has_value(); }, 10000);
    routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
    cards("lan_cards_client_connected");

    auto* badge = window->findChild<LanStatusIndicator*>();
    auto badgeShot = [&](const QString& name) {
        pause(300);
        if (!badge) badge = window->findChild<LanStatusIndicator*>();
        if (!badge) {
            ok = false;
            return;
        }
        badge->refresh();
        pause(100);
        grab(name, badge->parentWidget());
        // With its tooltip, on the whole screen.
        QToolTip::showText(badge->mapToGlobal(QPoint(badge->width() / 2, 0)), badge->toolTip(), badge);
        pause(300);
        screenShot(name + QStringLiteral("_tooltip"));
        QToolTip::hideText();
    };
    badgeShot("lan_badge_synced");
    shot("lan_window_client");
    // Three minutes later, with no list stored since.
    auto later = std::make_shared<test::FakeClock>(QDateTime::currentDateTime().addSecs(180));
    clockSeam().install(later);
    badgeShot("lan_badge_delayed");
    clockSeam().install(std::make_shared<SystemClock>());
    // The Doctor PC goes away: the next check of its address fails.
    done(doctorPc.stopHost());
    localSettings().setLanDiscoveryStatus(QStringLiteral("failed"));
    (void)QTest::qWaitFor([] { return lanClientService().diagnosticLog().last().contains("unreachable"); }, 10000);
    badgeShot("lan_badge_offline");
    cards("lan_cards_client_failed");
    // The compact pane (narrow window) keeps the badge alone.
    window->resize(900, 700);
    pause(600);
    shot("lan_window_client_narrow");
    window->resize(1280, 800);

    // Back again, but the receptionist's password was reset there: the
    // badge asks to log in again, and pressed it opens the log-in.
    if (!done(doctorPc.startHost()) || doctorPc.serverPort() != doctorEndpoints.port) return 1;
    if (!QTest::qWaitFor([] { return lanClientService().isConnected(); }, 40000)) return 1;
    // This computer's session is the receptionist's now, which may not
    // reset passwords: the Doctor PC's administrator does it on its side.
    const auto desk = localAuth().getUserForLan(QStringLiteral("desk"));
    if (!done(desk) || !desk.value()) return 1;
    const auto database = db::DatabaseHelper::database();
    if (!done(database)) return 1;
    const db::Row newPassword{{"password", hashPassword(QStringLiteral("new-password")).toStdString()},
                              {"updated_at", clock::nowMs()}};
    const auto reset = database.value().update(QStringLiteral("users"), newPassword, QStringLiteral("id = ?"),
                                               {(*desk.value())["id"].get<std::string>()});
    if (!done(reset) || reset.value() != 1) return 1;
    lanClientService().syncNow();
    if (!QTest::qWaitFor([] { return lanClientService().needsLogIn(); }, 15000)) return 1;
    badgeShot("lan_badge_log_in_again");
    if (badge) badge->activate();
    pause(500);
    screenShot("lan_login_again");
    return ok ? 0 : 1;
}
