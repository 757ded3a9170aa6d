// What the screenshot tools over the whole program share: the program's
// real start-up over a folder of its own, the language and theme of the
// arguments (folder [ar] [dark]), a fake administrator logged in, and
// pictures of the window saved into the folder.
#pragma once

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_services.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "support/fake_current_user.h"
#include "support/test_folders.h"

namespace kalvo::shots {

inline bool settled(const Pending<void>& p) {
    return QTest::qWaitFor([&] { return p.isSettled(); }, 10000) && !p.hasError();
}

// Lets the window draw what it was just told to show.
inline void pause(int ms) { (void)QTest::qWaitFor([] { return false; }, ms); }

class ProgramShots {
public:
    explicit ProgramShots(const QStringList& args)
        : folder(args.value(1)), arabic(args.contains("ar")), dark(args.contains("dark")),
          suffix(QString(arabic ? "_ar" : "_en") + (dark ? "_dark" : "")) {}

    // Starts the program and logs the administrator in; false when it failed.
    bool start() {
        if (folder.isEmpty()) return false;
        test::setDocumentsDir(_home.filePath(QStringLiteral("Documents")));
        test::setAppSupportDir(_home.filePath(QStringLiteral("Support")));
        installKalvoServices();
        KalvoStartup::Options options;
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(); };
        _startup = std::make_unique<KalvoStartup>(options);
        if (!settled(_startup->start())) return false;
        localSettings().selectedLocale = arabic ? 2 : 0;
        localSettings().selectedTheme = dark ? ThemeMode::dark : ThemeMode::light;
        localSettings().notifyAndPersist();
        setCurrentUserInfo(std::make_shared<test::FakeAdministrator>());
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

    QWidget* window() const { return _startup->window(); }

    // The window as folder/name + suffix + ".png".
    bool shot(const QString& name) const { return window()->grab().save(path(name)); }
    // The whole screen: popups and dialogs are windows of their own.
    bool screenShot(const QString& name) const { return window()->screen()->grabWindow(0).save(path(name)); }

    const QString folder;
    const bool arabic;
    const bool dark;
    const QString suffix;

private:
    QString path(const QString& name) const { return folder + "/" + name + suffix + ".png"; }

    QTemporaryDir _home;
    std::unique_ptr<KalvoStartup> _startup;
};

}  // namespace kalvo::shots
