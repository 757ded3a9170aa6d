// The whole program as main() starts it on a Doctor PC, with a tray that
// only records: the options start-up is given, and a start that waits
// until the window is shown and exposed.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <utility>

#include "app/shell/kalvo_app.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "recording_tray_host.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_setup_service.h"

namespace kalvo::test {

// The tray records into `trayLog`; with `trayFailure` it cannot be made.
inline KalvoStartup::Options programOptions(
    std::shared_ptr<RecordingTrayHost::Log> trayLog = std::make_shared<RecordingTrayHost::Log>(),
    QString trayFailure = QString()) {
    KalvoStartup::Options options;
    options.lanMode = [] { return QStringLiteral("server"); };
    options.makeRootView = [] { return new KalvoApp(&offlineSetup().hasUsers); };
    options.makeTrayHost = [trayLog, trayFailure] { return std::make_unique<RecordingTrayHost>(trayLog, trayFailure); };
    return options;
}

// A left click at the middle of a control, delivered to its window as the
// desktop would.
inline void clickInWindow(QWidget* target) {
    QVERIFY(target);
    // A pane item made anew is shown by a queued call.
    const QPointer<QWidget> shown(target);
    QTRY_VERIFY(shown && shown->isVisible());
    QWidget* window = target->window();
    QVERIFY(window->windowHandle());
    // Laid out first, so the click lands where the target is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
}

// The program bound as main() binds it: once for the test program, and kept
// to the end of its process as main()'s is kept to the end of main().
inline KalvoProgram& program() {
    static KalvoProgram* bound = new KalvoProgram();
    return *bound;
}

// A failed check returns early; callers test QTest::currentTestFailed().
inline void startProgramWindow(std::unique_ptr<KalvoStartup>& startup, KalvoApp*& root) {
    KalvoStartup::Options options = programOptions();
    options.services = program().startupServices();
    startup = std::make_unique<KalvoStartup>(options);
    AccountsFixture::await(startup->start());
    root = startup->window()->findChild<KalvoApp*>();
    QVERIFY(root);
    // The ready step shows the window from the event loop.
    QTRY_VERIFY(startup->window()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(startup->window()));
}

// Logs in through the log-in screen's own fields and button, as a user
// does, and waits for the navigation pane. A failed check returns early.
inline void logInThroughWindow(KalvoApp* root, const char* email, const char* password) {
    QTRY_VERIFY_WITH_TIMEOUT(root->findChild<QLineEdit*>("emailField"), 10000);
    for (const auto& [field, text] : {std::pair{"emailField", email}, std::pair{"passwordField", password}}) {
        auto* edit = root->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    auto* logIn = root->findChild<QPushButton*>("btnLogin");
    QVERIFY(logIn);
    logIn->click();
    QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
}

}  // namespace kalvo::test
