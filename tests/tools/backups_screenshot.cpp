// Not a test: saves pictures of the settings screen's backups card and of
// each dialog it ends in (backup created, its error, restore successful,
// restore failed), in the language and theme the arguments ask for. The
// file dialogs answer with paths of the program's own temporary folder.
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include "app/shell/routes.h"
#include "app/startup/kalvo_application.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/inputs/file_dialogs.h"
#include "core/current_user.h"
#include "features/settings/backups_settings.h"
#include "features/settings/settings_screen.h"
#include "services/accounts/local_auth_service.h"
#include "services/backups/local_backup_service.h"
#include "support/screenshot_program.h"

using namespace kalvo;
using test::pause;

namespace {

// Both pickers ignore the parent, titles and filters and hand back a Pending that is already
// resolved with the current answer, so no native file window opens and waits for a person.
class PresetDialogs : public FileDialogs {
public:
    // Read at the moment a picker is asked, so one installed object serves every press with a
    // different path.
    QString answer;
    Pending<QString> saveFile(QWidget*, const QString&, const QString&, const QStringList&) override {
        return Pending<QString>::resolved(answer);
    }
    Pending<QString> openFile(QWidget*, const QString&, const QStringList&) override {
        return Pending<QString>::resolved(answer);
    }
};

// Keeps events running for up to ten seconds while the operation settles; a timeout and a settled
// error both give false.
template <class T>
bool done(const Pending<T>& p) {
    return QTest::qWaitFor([&] { return p.isSettled(); }, 10000) && !p.hasError();
}

}  // namespace

int main(int argc, char** argv) {
    KalvoApplication app(argc, argv);
    test::ScreenshotProgram program(app.arguments());
    if (!program.start()) return program.folder.isEmpty() ? 2 : 1;
    auto owner = localAuth().createUser("owner", "owner-password", "admin", QString("owner@clinic.test"));
    // The login is only attempted once the account was created without error, because || stops at
    // the first failure.
    if (!done(owner) || !done(localAuth().authenticate("owner", "owner-password"))) return 1;
    currentUserSeam().install(sharedLocalAuth());
    auto dialogs = std::make_shared<PresetDialogs>();
    fileDialogsSeam().install(dialogs);
    QTemporaryDir chosen;

    program.show();
    QWidget* window = program.window();
    routes().navigate(*routes().getByIdentifier(QStringLiteral("settings")));
    pause(800);
    auto* screen = window->findChild<SettingsScreen*>();
    auto* card = screen ? screen->findChild<BackupsSettings*>() : nullptr;
    if (!card) return 1;
    // Scrolling is optional: without the scroll area the pictures are still taken.
    if (auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("settingsScroll")))
        scroll->ensureWidgetVisible(card, 0, 0);
    pause(400);
    bool ok = program.save(QStringLiteral("backups_card"));
    ok = program.save(QStringLiteral("backups_card_alone"), card) && ok;

    // Runs one round: set the path, click, wait for the result dialog, picture it, close it. If no
    // dialog shows within 20 seconds the run is marked failed, but the later rounds still go
    // ahead.
    auto press = [&](const char* button, const QString& answer, const QString& name) {
        dialogs->answer = answer;
        card->findChild<QPushButton*>(button)->click();
        if (!QTest::qWaitFor([&] { return card->dialog() && card->dialog()->isVisible(); }, 20000)) {
            ok = false;
            return;
        }
        pause(500);
        ok = program.screenShot(name) && ok;
        // Without this the next round's wait would be met at once by the old dialog, and its
        // picture would show the wrong result.
        card->dialog()->closeWith(QDialog::Accepted);
        pause(300);
    };
    // The first press names this path for the new backup and the third restores from it, so their
    // order matters.
    const QString copy = chosen.path() + "/friday.kalvobackup";
    press("backupsCreateNew", copy, QStringLiteral("backups_created"));
    // The folders in this path are not made, so no file can be opened there.
    press("backupsCreateNew", chosen.path() + "/no/such/folder/x.zip", QStringLiteral("backups_create_error"));
    press("backupsRestore", copy, QStringLiteral("backups_restored"));
    const QString notes = chosen.path() + "/notes.zip";
    QFile file(notes);
    ok = file.open(QIODevice::WriteOnly) && file.write("not an archive") > 0 && ok;
    // QFile buffers what it writes; closing puts the text on disk before the restore reads it.
    file.close();
    press("backupsRestore", notes, QStringLiteral("backups_restore_failed"));
    return ok ? 0 : 1;
}
