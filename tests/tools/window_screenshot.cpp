// Starts the program's real start-up with a fake administrator logged in,
// sizes the window and saves a picture of it, for a person to look at (not
// a test). Arguments: out.png width height [ar] [dark] [panel] [loggedout]
// [menu]; "menu" opens the navigation pane's menu (compact and minimal
// widths) and takes the picture from the screen, popup included.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/panels/panel.h"
#include "app/shell/app_bar.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/clean_quit.h"
#include "app/startup/kalvo_application.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "app/startup/startup_services.h"
#include "common_widgets/widget_seams.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "services/core_seams.h"
#include "support/fake_current_user.h"
#include "support/fake_panel_store.h"
#include "support/screenshot_files.h"
#include "support/test_folders.h"
#include "utils/paths.h"

using namespace kalvo;

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        test::sayWhy(QStringLiteral("Arguments: out.png width height [ar] [dark] [panel] [loggedout] [menu]"));
        return 2;
    }
    const QString out = args.at(1);
    if (!test::makeScreenshotFolder(QFileInfo(out).absolutePath())) return 1;
    const QSize size(args.at(2).toInt(), args.at(3).toInt());
    const bool arabic = args.contains("ar");
    const bool dark = args.contains("dark");
    const bool panel = args.contains("panel");
    const bool loggedOut = args.contains("loggedout");
    const bool menu = args.contains("menu");
    CleanQuit::install(app);
    installCoreSeams();
    installWidgetSeams();
    // Its settings and database live in a folder of its own, never the user's.
    QTemporaryDir home;
    test::setDocumentsDir(home.filePath(QStringLiteral("Documents")));
    test::setAppSupportDir(home.filePath(QStringLiteral("Support")));

    static test::FakeStore store(QStringLiteral("patients"));
    // Start-up brings up this computer's settings and nothing else.
    KalvoStartup::Options options;
    options.services = std::make_shared<SettingsOnlyStartup>();
    options.makeRootView = [] { return new KalvoApp(); };
    options.selectScreen = [](const QString& identifier) { routes().showScreen(identifier); };
    KalvoStartup startup(options);
    startup.start().subscribe(
        [&] {
            localSettings().selectedLocale = arabic ? 2 : 0;
            localSettings().selectedTheme = dark ? ThemeMode::dark : ThemeMode::light;
            localSettings().notifyAndPersist();
            if (!loggedOut) {
                currentUserSeam().install(std::make_shared<test::FakeAdministrator>());
                launch().loggedIn.set(true);
            }
            QTimer::singleShot(300, &app, [&] {
                routes().updateRoutes();
                if (panel) {
                    test::FakeRecord record;
                    record.title = QStringLiteral("Ada Lovelace");
                    routes().currentIndex.set(2);
                    routes().openPanel(Panel::create(QStringLiteral("patients"), record, store));
                }
                // The desktop window keeps to its minimum size; the narrow
                // layouts are shown by lifting it for the picture only.
                if (size.width() < startup.window()->minimumWidth()) startup.window()->setMinimumSize(0, 0);
                startup.window()->resize(size);
            });
            if (menu) {
                QTimer::singleShot(1000, &app, [&] {
                    auto* root = startup.window()->findChild<KalvoApp*>();
                    NavigationPane* pane = root ? root->navigationPane() : nullptr;
                    if (!pane) return;
                    QToolButton* button =
                        pane->mode() == PaneMode::minimal ? root->appBar()->menuButton() : pane->menuButton();
                    button->click();
                });
            }
            QTimer::singleShot(1500, &app, [&] {
                QWidget* window = startup.window();
                // The menu is a window of its own: take what the screen shows.
                const QPixmap shot = menu ? window->screen()->grabWindow(0, window->x(), window->y(), window->width(),
                                                                         window->height())
                                          : window->grab();
                const bool saved = test::savePicture(shot, out);
                QCoreApplication::exit(saved ? 0 : 1);
            });
        },
        [](std::exception_ptr) { QCoreApplication::exit(1); });
    return app.exec();
}
