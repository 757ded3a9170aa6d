// Not a test: saves pictures of the settings screen with every card it has
// (its rows opened) and of each dialog of the users card, in the language
// and theme the arguments ask for. The administrator is a real account
// here, so that the users card lists the clinic's users.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "core/current_user.h"
#include "features/accounts/offline_users_settings.h"
#include "features/doctors/doctors.h"
#include "features/settings/my_profile_settings_item.h"
#include "features/settings/settings_item.h"
#include "features/settings/settings_screen.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_user_service.h"
#include "support/screenshot_program.h"

using namespace kalvo;
using test::pause;

namespace {

// Waits up to 10 seconds with the event loop running, so that the pending work can finish. A
// timeout gives false, and so does an error; the error is asked for only once the work has
// settled. The value stays in the Pending for the caller.
template <class T>
bool done(const Pending<T>& p) {
    return QTest::qWaitFor([&] { return p.isSettled(); }, 10000) && !p.hasError();
}

// The order matters: doctor d1 exists before the account linked to it, and the owner is created
// and logged in before the other users are made.
bool seed(bool arabic) {
    Doctor doctor;
    doctor.id = QStringLiteral("d1");
    doctor.setTitle(arabic ? QStringLiteral("د. سليم") : QStringLiteral("Dr Salim"));
    if (!test::settled(doctors().set(doctor))) return false;
    auto owner = localAuth().createUser("owner", "owner-password", "admin", QString("owner@clinic.test"));
    // The || keeps the log-in from starting until the owner's account has been created without
    // error.
    if (!done(owner) || !done(localAuth().authenticate("owner", "owner-password"))) return false;
    // Placed after the log-in, so that the current user the program sees from here on is the
    // owner's session.
    currentUserSeam().install(sharedLocalAuth());
    auto salim = offlineUsers().createUser("salim", "salim-password", "doctor", QString("salim@clinic.test"),
                                           QString("d1"));
    auto desk = offlineUsers().createUser("desk", "desk-password", "secretary", std::nullopt, std::nullopt);
    // Both creations were started above and are awaited here. The list is loaded last, so that it
    // includes salim and desk; if either creation failed, it is not loaded at all.
    return done(salim) && done(desk) && done(offlineUsers().loadUsers());
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return program.folder.isEmpty() ? 2 : 1;
    // Seeded before the window is shown, so the screen is opened with the accounts in place and
    // the owner logged in.
    if (!seed(program.arabic)) return 1;
    program.show();
    QWidget* window = program.window();
    bool ok = true;
    // Both helpers save first and combine with ok afterwards, so one failed picture does not stop
    // the later ones.
    auto shot = [&](const QString& name) { ok = program.save(name) && ok; };
    auto screenShot = [&](const QString& name) { ok = program.screenShot(name) && ok; };

    routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
    pause(800);
    shot("settings_closed");
    auto* screen = window->findChild<SettingsScreen*>();
    if (!screen) return 1;
    // Rows are reached in three ways: by the SettingsItem type, through the profile item, and by
    // object name for the remaining expanders. findChildren searches all levels below the screen,
    // so nesting does not matter.
    for (auto* item : screen->findChildren<SettingsItem*>()) item->expander()->setExpanded(true);
    if (auto* profile = screen->findChild<MyProfileSettingsItem*>()) profile->expander()->setExpanded(true);
    for (auto* expander : screen->findChildren<Expander*>(QStringLiteral("expander"))) expander->setExpanded(true);
    pause(400);
    // The long column, drawn whole.
    auto* list = screen->findChild<QWidget*>(QStringLiteral("settingsList"));
    // A missing list counts as a failure, but the pictures after it are still taken.
    ok = list && program.save("settings_open_all", list) && ok;
    // A typed currency shows Save and Cancel.
    if (auto* currency = screen->findChild<QWidget*>(QStringLiteral("currency_text_field"))) {
        // Sent as single key presses, so the field handles them as typing by a user rather than as
        // text set by the program.
        currency->setFocus();
        QTest::keyClicks(currency, "EUR");
    }
    pause(300);
    shot("settings_currency_typed");

    auto* users = screen->findChild<OfflineUsersSettings*>();
    if (!users) return 1;
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
    // Scrolls just far enough to bring the card into view; zero margins add no extra space around
    // it.
    if (scroll) scroll->ensureWidgetVisible(users, 0, 0);
    pause(300);
    shot("settings_users_card");
    // Takes the picture, then closes the dialog as rejected, so that nothing is created, changed
    // or deleted and the next dialog starts with none open. The pauses let the dialog draw and
    // then go away.
    auto dialogShot = [&](const QString& name) {
        pause(500);
        screenShot(name);
        if (ContentDialog* dialog = users->dialog()) dialog->closeWith(QDialog::Rejected);
        pause(300);
    };
    if (auto* button = users->findChild<QPushButton*>(QStringLiteral("newUserButton"))) button->click();
    // The click has to return while the dialog is still open, because the permissions are expanded
    // from here before the picture is taken.
    if (ContentDialog* dialog = users->dialog()) {
        if (auto* permissions = dialog->findChild<Expander*>(QStringLiteral("userPermissions")))
            permissions->setExpanded(true);
    }
    dialogShot("users_new_user");
    QWidget* firstUser = nullptr;
    // The rows' object names share a prefix and differ after it, so they are matched by their
    // beginning. The first match is enough, as one row offers all three dialogs.
    for (auto* w : users->findChildren<QWidget*>()) {
        if (w->objectName().startsWith(QStringLiteral("userItem_"))) {
            firstUser = w;
            break;
        }
    }
    if (firstUser) {
        firstUser->findChild<QToolButton*>(QStringLiteral("userEdit"))->click();
        dialogShot("users_edit_user");
        firstUser->findChild<QToolButton*>(QStringLiteral("userResetPassword"))->click();
        dialogShot("users_reset_password");
        // The row is still there after this one too, because dialogShot rejects the deletion.
        firstUser->findChild<QToolButton*>(QStringLiteral("userDelete"))->click();
        dialogShot("users_delete_user");
    }
    if (auto* button = users->findChild<QPushButton*>(QStringLiteral("resetUserPasswordButton"))) button->click();
    if (ContentDialog* dialog = users->dialog()) {
        // "desk" is a username seeded above, so the search has an account to find. The text must
        // be in the field before the button is clicked; the pause in dialogShot leaves time for
        // the answer to appear.
        if (auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("findUserField"))) search->setText("desk");
        if (auto* find = dialog->findChild<QPushButton*>(QStringLiteral("findUserButton"))) find->click();
    }
    dialogShot("users_find_user");
    // A failed check writes into the card's error bar.
    offlineUsers().errorMessage.set(QStringLiteral("Username is required"));
    pause(300);
    shot("settings_users_error");
    return ok ? 0 : 1;
}
