// The whole program for the screenshot tools: started over folders of its
// own, in English or Arabic and the light or dark theme as the arguments
// ask ("ar", "dark"), with a fake administrator logged in. Not for tests:
// the tools wait by the clock for the screen to settle.
#pragma once

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_services.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "support/test_main.h"
#include "services/app_state/launch.h"
#include "support/fake_current_user.h"
#include "support/test_folders.h"
#include "support/wait_pending.h"

namespace kalvo::test {

inline bool settled(const Pending<void>& p) {
    return waitSettled(p, 10000) && !p.hasError();
}

inline void pause(int ms) { (void)QTest::qWaitFor([] { return false; }, ms); }

class ScreenshotProgram {
public:
    // Arguments: the folder for the pictures, then "ar" and "dark" as wanted.
    explicit ScreenshotProgram(const QStringList& args)
        : folder(args.value(1)), arabic(args.contains("ar")), dark(args.contains("dark")) {
        suffix = QString(arabic ? "_ar" : "_en") + (dark ? "_dark" : "");
        setDocumentsDir(home.filePath(QStringLiteral("Documents")));
        setAppSupportDir(home.filePath(QStringLiteral("Support")));
        installLoopbackLanHost();
        installKalvoServices();
        KalvoStartup::Options options;
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(); };
        startup = std::make_unique<KalvoStartup>(options);
    }

    // Starts it and logs the administrator in; false when start-up failed.
    bool start() {
        if (folder.isEmpty() || !settled(startup->start())) return false;
        localSettings().selectedLocale = arabic ? 2 : 0;
        localSettings().selectedTheme = dark ? ThemeMode::dark : ThemeMode::light;
        localSettings().notifyAndPersist();
        setCurrentUserInfo(std::make_shared<FakeAdministrator>());
        launch().loggedIn.set(true);
        return true;
    }

    // Once the records are in: the window at its size (after start-up's own
    // nudge of the size, which would undo it), the routes for the user.
    void show() {
        pause(400);
        window()->resize(1400, 900);
        window()->move(0, 0);
        pause(400);
        routes().updateRoutes();
    }

    QWidget* window() const { return startup->window(); }
    // Saves a picture of `widget` (the window when none) as name + suffix.
    bool save(const QString& name, QWidget* widget = nullptr) const {
        return (widget ? widget : window())->grab().save(path(name));
    }
    // The whole screen: popups and dialogs are windows of their own.
    bool screenShot(const QString& name) const { return window()->screen()->grabWindow(0).save(path(name)); }
    QString path(const QString& name) const { return folder + "/" + name + suffix + ".png"; }

    QTemporaryDir home;
    QString folder;
    bool arabic;
    bool dark;
    QString suffix;
    std::unique_ptr<KalvoStartup> startup;
};

}  // namespace kalvo::test
