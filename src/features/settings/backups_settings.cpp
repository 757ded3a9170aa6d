/*
 * Runs the manual backup and restore as chains of asynchronous steps that start at a button and
 * report by dialog. Creating goes from the save dialog to the service, which makes its own
 * archive, and then to a background copy of that archive at the chosen place. Restoring goes from
 * the open dialog through a check of the file to the service. A cancelled file choice ends either
 * chain silently. The card also follows the service's restoreRunning: during a restore it shows a
 * warning and disables both buttons.
 */
#include "features/settings/backups_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/feed_follower.h"
#include "common_widgets/icons.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/file_dialogs.h"
#include "common_widgets/service_item.h"
#include "core/background_work.h"
#include "core/errors.h"
#include "services/backups/local_backup_service.h"
#include "services/localization/localization.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace kalvo {

namespace {

constexpr int kSevere = 1;
constexpr int kInfo = 3;

// Copies the archive over `chosen` through a file beside it, so a failed
// copy leaves whatever was there before. Runs off the user-interface thread.
void copyArchive(const QString& archive, const QString& chosen) {
    // If the user chose the archive itself there is nothing to copy, and removing `chosen` further
    // down would delete the source. canonicalFilePath() resolves links and is empty for a file
    // that does not exist, so a new target never matches an existing archive.
    if (QFileInfo(archive).canonicalFilePath() == QFileInfo(chosen).canonicalFilePath()) return;
    const QString part = chosen + ".part";
    // QFile::copy() does not overwrite, so a part file left by an interrupted run has to go first.
    QFile::remove(part);
    QFile source(archive);
    if (!source.copy(part)) throw KalvoError("Cannot copy " + archive + " to " + chosen + ": " + source.errorString());
    // Asks for access by the owner alone, and does so before the rename, since the copy starts
    // with the archive's permissions.
    QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename() fails when the target exists, so the old file has to go first. By now the
    // full copy lies beside it.
    QFile::remove(chosen);
    QFile copy(part);
    if (!copy.rename(chosen)) {
        const QString reason = copy.errorString();
        QFile::remove(part);
        throw KalvoError("Cannot write " + chosen + ": " + reason);
    }
}

QLabel* textLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

BackupsSettings::BackupsSettings(QWidget* parent) : BackupsSettings(localBackup(), parent) {}

BackupsSettings::BackupsSettings(LocalBackupService& service, QWidget* parent) : QWidget(parent), _service(service) {
    setObjectName(QStringLiteral("backupsSettings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _card = new ServiceItem(Icons::icon(QStringLiteral("backups")), txt(QStringLiteral("backups")), this);
    outer->addWidget(_card);

    auto* information = new InfoBar;
    information->setObjectName(QStringLiteral("backupsInformation"));
    information->setSeverity(InfoBar::Severity::info);
    information->setTitle(QStringLiteral("Backup Information"));
    information->setMessage(
        QStringLiteral("Backups contain all your clinic data including patients, appointments, and settings."));
    _card->addChild(information);

    _restoreRunning = new InfoBar;
    _restoreRunning->setObjectName(QStringLiteral("backupsRestoreRunning"));
    _restoreRunning->setSeverity(InfoBar::Severity::warning);
    _restoreRunning->setTitle(QStringLiteral("Restore in progress"));
    _restoreRunning->setMessage(
        QStringLiteral("The clinic's data is being restored. Nothing can be saved until the restore has finished."));
    _card->addChild(_restoreRunning);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    _create = new QPushButton(Icons::icon(QStringLiteral("save")), txt(QStringLiteral("createNew")), buttons);
    _create->setObjectName(QStringLiteral("backupsCreateNew"));
    applyButtonStyle(_create, accentButtonStyle());
    connect(_create, &QPushButton::clicked, this, &BackupsSettings::createNew);
    _restore =
        new QPushButton(Icons::icon(QStringLiteral("openFolder")), txt(QStringLiteral("restoreBackup")), buttons);
    _restore->setObjectName(QStringLiteral("backupsRestore"));
    connect(_restore, &QPushButton::clicked, this, &BackupsSettings::restoreBackup);
    row->addWidget(_create);
    row->addWidget(_restore);
    row->addStretch(1);
    _card->addChild(buttons);

    auto* heading = textLine(QStringLiteral("Backups are stored as files on your computer. They include:"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    _card->addChild(heading);
    auto* list = new QWidget;
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(16, 0, 0, 0);
    lines->setSpacing(4);
    for (const char* line : {"• Patient data and medical records", "• Appointment history and schedules",
                             "• Clinic settings and preferences", "• User accounts and permissions",
                             "• Images and documents"})
        lines->addWidget(textLine(QString::fromUtf8(line), list));
    _card->addChild(list);
    // Comes last because showRestoreRunning() uses the bar and both buttons, and those pointers
    // have no value until the lines above set them.
    follow(this, {_service.restoreRunning}, [this] { showRestoreRunning(); });
}

// Reads the state from the service instead of keeping a copy, so a restore started elsewhere over
// the same service blocks the buttons here too.
void BackupsSettings::showRestoreRunning() {
    const bool running = _service.restoreRunning();
    _restoreRunning->setVisible(running);
    _create->setEnabled(!running);
    _restore->setEnabled(!running);
}

// Asks for the place first and makes the backup second, so a cancelled choice creates no archive.
// The backup is named after the chosen file without its last ending: "clinic.may.zip" gives
// "clinic.may".
void BackupsSettings::createNew() {
    const QString suggested = "kalvo_backup_" + QString::number(clock::nowMs()) + ".kalvobackup";
    fileDialogs()
        .saveFile(this, QStringLiteral("Save Backup File"), suggested,
                  {QStringLiteral("kalvobackup"), QStringLiteral("zip")})
        .then(this,
              [this](const QString& chosen) {
                  if (chosen.isEmpty()) return;
                  _service.createBackup(QFileInfo(chosen).completeBaseName(), QStringLiteral("Manual backup from settings"))
                      .then(this, [this, chosen](const std::optional<BackupInfo>& made) {
                          // The service reports a failed backup by an empty optional, so this
                          // branch, not an error handler, tells the user.
                          if (!made) {
                              // The cause the service logged, when it gave one.
                              const QString cause = _service.lastBackupError();
                              showDialog(QStringLiteral("Error"),
                                         "Failed to create backup: " +
                                             (cause.isEmpty() ? QStringLiteral("no backup archive was made") : cause));
                              return;
                          }
                          saveCopy(made->filePath, chosen);
                      });
              })
        .catchError(this, [this](std::exception_ptr error) {
            showDialog(QStringLiteral("Error"), "Failed to create backup: " + errorText(error));
        });
}

// The service's own archive exists by now, so a failure here concerns only the copy at the chosen
// place. Both paths are captured by value because the work runs on another thread and can outlast
// this call. The message of an error thrown by copyArchive() ends up in the error dialog.
void BackupsSettings::saveCopy(const QString& archive, const QString& chosen) {
    runInBackground<void>([archive, chosen] { copyArchive(archive, chosen); })
        .subscribe(
            this,
            [this, chosen] { showDialog(QStringLiteral("Backup Created"), "Backup file saved to:\n" + chosen); },
            [this](std::exception_ptr error) {
                showDialog(QStringLiteral("Error"), "Failed to create backup: " + errorText(error));
            });
}

// An empty path means that nothing was chosen. The error handler covers the choice of the file;
// restoreFrom() reports its own failures.
void BackupsSettings::restoreBackup() {
    fileDialogs()
        .openFile(this, QStringLiteral("Select Backup File to Restore"),
                  {QStringLiteral("zip"), QStringLiteral("kalvobackup")})
        .subscribe(
            this,
            [this](const QString& path) {
                if (!path.isEmpty()) restoreFrom(path);
            },
            [this](std::exception_ptr error) {
                logger("Error restoring backup: " + errorText(error), QString(), kSevere);
                showDialog(QStringLiteral("Error"), "Failed to restore backup: " + errorText(error));
            });
}

// isFile() is false for a missing path and for a folder, so neither reaches the service. The
// contents are not examined here: any existing file is passed on, and the service's true or false
// decides which dialog appears.
void BackupsSettings::restoreFrom(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        const QString error = "Cannot read the size of " + path;
        logger("Error restoring backup: " + error, QString(), kSevere);
        showDialog(QStringLiteral("Error"), "Failed to restore backup: " + error);
        return;
    }
    logger("Selected backup file for restore: " + path + " (Size: " + QString::number(file.size()) + " bytes)",
           QString(), kInfo);
    // No confirmation: the restore keeps the old data until the new is in.
    _service.restoreBackup(path).then(this, [this](bool restored) {
        if (restored)
            showDialog(QStringLiteral("Restore Successful"),
                       QStringLiteral("Data has been restored. Please restart the application."));
        else
            showDialog(QStringLiteral("Restore Failed"), QStringLiteral("Failed to restore data from backup."));
    });
}

// Each call makes a new dialog that deletes itself when closed. _dialog is a QPointer, so it turns
// null at that moment and dialog() never returns a dead pointer; a second call while one is open
// makes it point to the newer. open() returns at once, so callers go on while the dialog is still
// up.
void BackupsSettings::showDialog(const QString& title, const QString& text) {
    auto* dialog = new ContentDialog(this);
    dialog->setObjectName(QStringLiteral("backupsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(title);
    dialog->setContentText(text);
    dialog->addAction(txt(QStringLiteral("close")), QDialog::Accepted);
    _dialog = dialog;
    dialog->open();
}

}  // namespace kalvo
