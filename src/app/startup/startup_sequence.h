// The service half of start-up, each step finishing before the next: the
// SQLite library check, the console log, what an interrupted restore or
// backup left (before the database opens), the record stores, the Doctor PC's
// set-up check and backup (skipped on a receptionist PC), the user, LAN and
// log-in services, and then following the permission switches. The steps
// are those of the start-up services it is given. The window comes after it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/pending.h"
#include "core/stream.h"

namespace kalvo {

class StartupServices;

class StartupSequence {
public:
    // Runs the steps of `services`. `lanMode` is read once the stores have started, when the settings
    // are known to be loaded. `onPermissionsChanged` runs after each save
    // or refresh of the permission switches once start-up is through, for
    // as long as the sequence lives.
    StartupSequence(std::shared_ptr<StartupServices> services, std::function<QString()> lanMode,
                    std::function<void()> onPermissionsChanged);

    // Fails at the first step that fails; the later steps do not run.
    Pending<void> run();
    // What the window is to tell the user once it is open; "" for nothing.
    const QString& notice() const { return _notice; }

    // Opens an in-memory database once on the database worker and closes it.
    static Pending<void> loadSqliteLibrary();
    // The default lanMode source: localSettings().lanMode.
    static QString settingsLanMode();

private:
    using Step = Pending<void> (StartupServices::*)();
    // Runs one step of `services`; a throwing one fails.
    static Pending<void> runStep(const std::shared_ptr<StartupServices>& services, Step step);

    std::shared_ptr<StartupServices> _services;
    std::function<QString()> _lanMode;
    std::function<void()> _onPermissionsChanged;
    Subscription _permissions;
    QString _notice;
    // What the steps that touch the sequence are tied to: once it is
    // destroyed, the steps left are not run. Last, so it goes first.
    QObject _lifetime;
};

}  // namespace kalvo
