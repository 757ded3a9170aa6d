// The whole program for the screenshot tools: started over folders of its
// own, in English or the language the arguments name ("fr", "ar", "es",
// "de") and the light or dark theme ("dark"), with a fake administrator
// logged in. Not for tests: the tools wait by the clock for the screen to
// settle.
#pragma once

#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/shell/kalvo_app.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "support/test_main.h"
#include "services/app_state/launch.h"
#include "support/fake_current_user.h"
#include "support/screenshot_files.h"
#include "support/test_folders.h"
#include "support/wait_pending.h"

namespace kalvo::test {

inline bool settled(const Pending<void>& p) {
    return waitSettled(p, 10000) && !p.hasError();
}

inline void pause(int ms) { (void)QTest::qWaitFor([] { return false; }, ms); }

class ScreenshotProgram {
public:
    // Arguments: the folder for the pictures, then a language and "dark" as
    // wanted.
    explicit ScreenshotProgram(const QStringList& args)
        : folder(args.value(1)), language(languageOf(args)), arabic(language == 2), dark(args.contains("dark")) {
        suffix = QStringLiteral("_") + kCodes[language] + (dark ? "_dark" : "");
        setDocumentsDir(home.filePath(QStringLiteral("Documents")));
        setAppSupportDir(home.filePath(QStringLiteral("Support")));
        installLoopbackLanHost();
        program = std::make_unique<KalvoProgram>();
        KalvoStartup::Options options;
        // The program's own start-up, so that records find their patients
        // and doctors as they do in the program.
        options.services = program->startupServices();
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(); };
        startup = std::make_unique<KalvoStartup>(options);
    }

    // Makes the folder, starts the program and logs the administrator in;
    // false, said on standard error, when either fails.
    bool start() {
        if (!makeScreenshotFolder(folder)) return false;
        if (!settled(startup->start())) {
            sayWhy(QStringLiteral("The program did not start."));
            return false;
        }
        localSettings().selectedLocale = language;
        localSettings().selectedTheme = dark ? ThemeMode::dark : ThemeMode::light;
        localSettings().notifyAndPersist();
        currentUserSeam().install(std::make_shared<FakeAdministrator>());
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
        return savePicture((widget ? widget : window())->grab(), path(name));
    }
    // The whole screen: popups and dialogs are windows of their own.
    bool screenShot(const QString& name) const { return savePicture(window()->screen()->grabWindow(0), path(name)); }
    QString path(const QString& name) const { return folder + "/" + name + suffix + ".png"; }

    QTemporaryDir home;
    QString folder;
    // The position of the language in the program's list.
    int language;
    bool arabic;
    bool dark;
    QString suffix;
    std::unique_ptr<KalvoProgram> program;
    std::unique_ptr<KalvoStartup> startup;

private:
    // The program's languages in the order of its list.
    static constexpr const char* kCodes[] = {"en", "fr", "ar", "es", "de"};
    static int languageOf(const QStringList& args) {
        for (int i = 1; i < 5; ++i)
            if (args.contains(QLatin1String(kCodes[i]))) return i;
        return 0;
    }
};

}  // namespace kalvo::test
