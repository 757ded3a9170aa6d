/*
 * Puts the clinic's folders in order at start-up after a run that ended in the middle of a restore
 * or a backup. The entry point collects the folder paths, runs recover on the database worker,
 * then writes the log lines and hands back the notice for the user. recover works in a fixed
 * order: a half-written marker, a swap recorded by a complete marker, restore staging folders, and
 * last the partial backups. The swap comes before the staging folders because those may hold the
 * clinic's old data until it is settled.
 */
#include "services/backups/interrupted_work.h"

#include <QDir>
#include <QFileInfo>

#include "core/database/db_schema.h"
#include "core/database/db_worker.h"
#include "core/errors.h"
#include "services/backups/backup_file_copier.h"
#include "services/backups/durable_files.h"
#include "services/backups/local_backup_service.h"
#include "services/backups/restore_swap.h"
#include "services/photos/local_file_storage.h"
#include "utils/logger.h"
#include "utils/paths.h"

namespace kalvo {

namespace {

QFileInfoList foldersNamed(const QString& parent, const QString& prefix) {
    // QDir takes an empty path as the current directory, so without this test the search would run
    // in whatever folder the program was started from.
    if (parent.isEmpty()) return {};
    return QDir(parent).entryInfoList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
}

QString archiveName(const SwapMarker& marker) { return QFileInfo(marker.archive).fileName(); }

// Finishes the swap when the backup's files are all at hand, else puts the
// old data back. Either way the swap's folders and the marker go.
QString settleSwap(const SwapMarker& marker, QStringList& log) {
    const QString stopped = "Kalvo stopped while it was restoring the backup \"" + archiveName(marker) + "\".";
    PlainFileCopier mover;
    QString finishFailure;
    // When the files are not all there, finishing is not attempted and control goes straight to
    // the undo below.
    if (swap_steps::canFinish(marker)) {
        try {
            swap_steps::finishDatabase(marker, mover);
            swap_steps::finishPhotos(marker, mover);
            // Clearing up comes last because it drops the marker. If the program stops during the
            // two moves, the next start still finds the marker and can settle the swap again.
            swap_steps::clearUp(marker);
            log << "Finished the restore of " + marker.archive + " that was under way when the program stopped";
            return stopped + " The restore has now been completed: the clinic's data is that of the backup.";
        } catch (const std::exception& e) {
            // The error is not passed on: it is logged, and control falls through to the undo.
            finishFailure = QString::fromUtf8(e.what());
            log << "Could not finish the interrupted restore of " + marker.archive + ": " + finishFailure;
        }
    }
    try {
        swap_steps::undo(marker);
        swap_steps::clearUp(marker);
    } catch (const std::exception& e) {
        // This leaves recover as well, so none of the folder removals after the swap step run and
        // the restore's files stay where the marker lists them.
        throw KalvoError("A restore of the backup \"" + archiveName(marker) +
                         "\" was interrupted, and the clinic's data could not be put in order: " +
                         QString::fromUtf8(e.what()) + ". Nothing was deleted; the files of the restore are listed in " +
                         SwapMarker::pathIn(marker.databaseFolder) + ".");
    }
    log << "Undid the restore of " + marker.archive + " that was under way when the program stopped";
    return stopped +
           " It could not be completed, so the clinic's data was put back as it was before the restore. You can "
           "restore the backup again from the settings.";
}

}  // namespace

InterruptedWorkFolders InterruptedWork::programFolders() {
    const QString documents = paths::documentsDir();
    const QString support = paths::appSupportDir();
    // An unknown root stays an empty string. Joined with a folder name it would become a relative
    // path, which the emptiness checks in recover would let through.
    return {support.isEmpty() ? QString() : QDir(support).filePath(db::schema::kFolderName),
            documents.isEmpty() ? QString() : QDir(documents).filePath(LocalFileStorage::kFolderName),
            documents.isEmpty() ? QString() : QDir(documents).filePath(LocalBackupService::kFolderName)};
}

InterruptedWorkOutcome InterruptedWork::recover(const InterruptedWorkFolders& folders) {
    InterruptedWorkOutcome outcome;
    // Without a database folder there is no place to look for a marker, so the photo and backup
    // folders are left untouched too.
    if (folders.databaseFolder.isEmpty()) return outcome;
    // A marker whose writing was cut short never took its name, so no swap
    // relied on it.
    const QString halfWrittenMarker = durable::partialPath(SwapMarker::pathIn(folders.databaseFolder));
    if (QFileInfo::exists(halfWrittenMarker)) {
        try {
            durable::removeFile(halfWrittenMarker);
            outcome.log << "Removed the half-written restore marker " + halfWrittenMarker;
        } catch (const std::exception& e) {
            // Harmless where it is: the next start tries again.
            outcome.log << QString::fromUtf8(e.what());
        }
    }
    // Must run before the staging folders are removed. If settling throws, their removal is never
    // reached.
    if (const auto marker = SwapMarker::read(folders.databaseFolder)) outcome.notice = settleSwap(*marker, outcome.log);

    // Without a marker nothing live was moved yet: what a restore staged is
    // only a copy of its archive.
    bool unfinishedRestore = false;
    for (const QFileInfo& folder : foldersNamed(folders.databaseFolder, LocalBackupService::kRestoreStagingPrefix)) {
        durable::removeAll(folder.filePath());
        outcome.log << "Removed the unfinished restore folder " + folder.filePath();
        unfinishedRestore = true;
    }
    if (!folders.photoFolder.isEmpty()) {
        // Photo staging folders are looked for beside the photo folder, not in it: for a resolved
        // folder /data/photos the search runs in /data.
        const QString parent = QFileInfo(resolvedPhotoFolder(folders.photoFolder)).absolutePath();
        for (const QFileInfo& folder : foldersNamed(parent, QStringLiteral("kalvo_files_staging_"))) {
            durable::removeAll(folder.filePath());
            outcome.log << "Removed the unfinished restore folder " + folder.filePath();
            unfinishedRestore = true;
        }
        // Only when empty: such a folder may hold photos of an older version.
        for (const QFileInfo& folder : foldersNamed(parent, QStringLiteral("kalvo_files_previous_")))
            QDir().rmdir(folder.filePath());
    }
    // A notice from a settled swap is kept, since this text says that no data was replaced, which
    // would be wrong after a completed restore.
    if (unfinishedRestore && outcome.notice.isEmpty())
        outcome.notice = QStringLiteral(
            "Kalvo stopped while it was restoring a backup, before any of the clinic's data was replaced. The "
            "clinic's data is as it was before the restore, and the restore's unfinished files were removed.");

    // These leftovers go into the log but not the notice, because an unfinished backup changed
    // none of the clinic's data.
    for (const QFileInfo& folder : foldersNamed(folders.backupsFolder, LocalBackupService::kPartialPrefix)) {
        durable::removeAll(folder.filePath());
        outcome.log << "Removed what an unfinished backup left: " + folder.filePath();
    }
    return outcome;
}

Pending<QString> InterruptedWork::recoverBeforeTheDatabaseOpens() {
    // The paths are worked out on the calling thread and copied into the job, so the worker needs
    // nothing from the caller.
    const InterruptedWorkFolders folders = programFolders();
    return db::DbWorker::submit<InterruptedWorkOutcome>(
               [folders](db::SqliteConnection&) { return recover(folders); })
        .then([](const InterruptedWorkOutcome& outcome) {
            for (const QString& line : outcome.log) logger(line, QString(), 3);
            // The notice is logged as well as returned, so the log keeps what the user was told.
            if (!outcome.notice.isEmpty()) logger(outcome.notice, QString(), 3);
            return outcome.notice;
        });
}

}  // namespace kalvo
