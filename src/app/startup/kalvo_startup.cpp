/*
 * Drives start-up from the service steps to a usable window. A StartupSequence runs the steps,
 * then the window is built around its manager and set-up object, and the first drawn frame
 * triggers the tray icon. A failure in the steps or in building the window goes to one message
 * box, which may lead back into a second run of start(). The notice text is the state that has to
 * survive from one run to the next.
 */
#include "app/startup/kalvo_startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "app/startup/kalvo_window.h"
#include "app/startup/main_window_setup.h"
#include "app/startup/qt_tray_icon_host.h"
#include "app/startup/startup_failure.h"
#include "app/startup/startup_sequence.h"
#include "app/startup/startup_services.h"
#include "app/startup/system_tray_service.h"
#include "app/startup/widget_window_manager.h"
#include "core/settings/local_settings.h"
#include "utils/logger.h"

namespace kalvo {

KalvoStartup::KalvoStartup(Options options, QObject* parent) : QObject(parent), _options(std::move(options)) {
    // These four options get a default here, so later code calls them without testing for empty.
    if (!_options.services) _options.services = std::make_shared<SettingsOnlyStartup>();
    if (!_options.lanMode) _options.lanMode = &StartupSequence::settingsLanMode;
    if (!_options.makeTrayHost) _options.makeTrayHost = [] { return std::make_unique<QtTrayIconHost>(); };
    if (!_options.exit) _options.exit = [](int code) { QCoreApplication::exit(code); };
}

// The pointer reads as null when the window is already gone, and deleting null does nothing.
// Deleting in the body removes the window before the manager and tray members built around it.
KalvoStartup::~KalvoStartup() {
    // The window is a top-level widget without a parent.
    delete _window.data();
}

KalvoWindow* KalvoStartup::window() const { return _window.data(); }

Pending<void> KalvoStartup::start() {
    // A run that stopped after putting things right still owes its notice.
    if (_sequence && !_sequence->notice().isEmpty()) _notice = _sequence->notice();
    // Replacing the sequence destroys the earlier one with its notice and permission subscription,
    // which is why the notice is copied first.
    _sequence = std::make_unique<StartupSequence>(_options.services, _options.lanMode, _options.onPermissionsChanged);
    return _sequence->run()
        .then(this, [this] { openWindow(); })
        .catchError(this, [this](std::exception_ptr error) {
            // This handler follows the window step, so an exception from openWindow() is reported
            // too. The rethrow keeps the returned result failed; without it the caller would take
            // the handled error for success.
            fail(error);
            std::rethrow_exception(error);
        });
}

void KalvoStartup::openWindow() {
    _window = new KalvoWindow();
    _windowManager = std::make_unique<WidgetWindowManager>(_window.data());
    _windowSetup = new MainWindowSetup(*_windowManager, this);
    _windowSetup->prepare();

    // The ready step runs from the event loop; the root view is built now.
    _window->setContent(_options.makeRootView ? _options.makeRootView() : new QWidget());
    // A notice from this run replaces one carried over from a stopped run; an empty one leaves the
    // carried text in place.
    if (!_sequence->notice().isEmpty()) _notice = _sequence->notice();
    if (!_notice.isEmpty()) showNotice(_notice);

    connect(_window.data(), &KalvoWindow::firstFrame, this, [this] {
        _windowSetup->afterFirstFrame(
            [this] {
                std::unique_ptr<TrayIconHost> host = _options.makeTrayHost();
                _tray = std::make_unique<SystemTrayService>(*_windowManager, std::move(host), _options.selectScreen);
                _tray->initialize();
            },
            [promise = _afterFirstFrame] { promise.resolve(); });
    });
}

void KalvoStartup::showNotice(const QString& notice) {
    auto* box = new QMessageBox(QMessageBox::Information, MainWindowSetup::kTitle, notice, QMessageBox::Ok,
                                _window.data());
    box->setObjectName(QStringLiteral("startupNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec(), open() returns at once, so start-up goes on while the notice is showing.
    box->open();
}

void KalvoStartup::fail(std::exception_ptr error) {
    StartupFailure::report(error, _options.exit, [this] { startWithDefaultSettings(); });
}

void KalvoStartup::startWithDefaultSettings() {
    localSettings().startAfresh().subscribe(
        this,
        [this](const QString& kept) {
            logger("Starting with default settings for this computer; the unreadable file is kept as " + kept);
            // The message box held the program open; the window does again.
            QGuiApplication::setQuitOnLastWindowClosed(true);
            // A later failure tells the user again.
            start().subscribe([] {}, [](std::exception_ptr) {});
        },
        [this](std::exception_ptr error) { fail(error); });
}

}  // namespace kalvo
