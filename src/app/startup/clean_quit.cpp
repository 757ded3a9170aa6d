#include "app/startup/clean_quit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/database/database_helper.h"
#include "core/pending.h"
#include "services/backups/local_backup_service.h"
#include "utils/logger.h"
#include "utils/timers.h"

namespace kalvo {

namespace {

// The signal handler's end [0] and the event loop's end [1] of a socket pair.
int signalSockets[2] = {-1, -1};

void onQuitSignal(int) {
    // A handler may do almost nothing safely: it only wakes the event loop,
    // which quits from there.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = saved;
}

void quitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        logger(QStringLiteral("SIGTERM and SIGINT will not quit cleanly: no socket pair"));
        return;
    }
    // A burst of signals must never block the handler.
    ::fcntl(signalSockets[0], F_SETFL, ::fcntl(signalSockets[0], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], bytes, sizeof bytes);
        logger(QStringLiteral("Asked to end by a signal; quitting"));
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Holds back the application's quit while a backup or restore is under
// way, and quits once it has ended: it still needs the event loop and the
// database worker. Every way of quitting (the last window gone, a signal,
// quit()) reaches the application as a Quit event.
class QuitAfterBackups : public QObject {
public:
    explicit QuitAfterBackups(QCoreApplication& app) : QObject(&app), _app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &_app || event->type() != QEvent::Quit) return false;
        if (_letThrough) {
            _letThrough = false;
            return false;
        }
        if (_waiting) return true;
        const Pending<void> idle = finishLocalBackups();
        if (idle.isSettled()) return false;
        _waiting = true;
        idle.subscribe(this, [this] { quitNow(); }, [this](std::exception_ptr) { quitNow(); });
        // Only against a step whose reply never comes.
        afterInterval(Interval::quitBackupWait, this, [this] {
            if (!_waiting) return;
            logger(QStringLiteral("A backup or restore did not end in time; quitting without it"));
            quitNow();
        });
        return true;
    }

private:
    void quitNow() {
        if (!_waiting) return;
        _waiting = false;
        _letThrough = true;
        QCoreApplication::quit();
    }

    QCoreApplication& _app;
    bool _waiting = false;
    bool _letThrough = false;
};

}  // namespace

void CleanQuit::install(QCoreApplication& app) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    app.installEventFilter(new QuitAfterBackups(app));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &CleanQuit::drainDatabase);
    quitOnSignals(app);
}

void CleanQuit::drainDatabase() { db::DatabaseHelper::shutdown(); }

}  // namespace kalvo
