/*
 * Answers the backup service's timing and clean-up questions without changing anything on disk.
 * The due check and the clean-up list work from their arguments alone, while the archive check
 * also looks at the file system. The list is only a proposal: the service passes its paths through
 * the archive check before it deletes.
 */
#include "services/backups/backup_rules.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace kalvo::backup_rules {

bool isDue(qint64 lastBackupTime, qint64 nowMs, int frequencyDays) {
    if (lastBackupTime <= 0) return true;
    // Integer division drops the fraction toward zero, as the rule says.
    const qint64 days = (nowMs - lastBackupTime) / kDayMs;
    // With a frequency of 2, 47 hours give 1 day and 48 hours give 2, which is due. A clock
    // slightly behind also divides to 0 days, so the second test is needed when the frequency is
    // 0.
    return days >= frequencyDays && nowMs >= lastBackupTime;
}

QStringList pathsToCleanUp(std::vector<BackupInfo> history, int maxBackups) {
    if (qsizetype(history.size()) <= maxBackups) return {};
    backup_history::sortNewestFirst(history);
    // These point into history, so it must be sorted before they are filled and left unchanged
    // afterwards.
    std::vector<const BackupInfo*> automatic, manual;
    for (const BackupInfo& info : history) (info.isAutomatic ? automatic : manual).push_back(&info);
    // With maxBackups 10 and a manual archive present, 7 automatic and 3 manual ones stay. A share
    // one kind leaves unused does not pass to the other: 9 automatic and 2 manual lose 2
    // automatic.
    const int keepAuto = manual.empty() ? maxBackups : int(std::floor(maxBackups * 0.7));
    const int keepManual = maxBackups - keepAuto;
    QStringList doomed;
    for (size_t i = size_t(std::max(keepAuto, 0)); i < automatic.size(); ++i) doomed << automatic[i]->filePath;
    for (size_t i = size_t(std::max(keepManual, 0)); i < manual.size(); ++i) doomed << manual[i]->filePath;
    return doomed;
}

bool isOwnArchive(const QString& path, const QString& backupsFolder) {
    const QFileInfo file(path);
    if (!file.fileName().endsWith(kArchiveExtension) || file.fileName() == kArchiveExtension) return false;
    const QString folder = QFileInfo(backupsFolder).canonicalFilePath();
    const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || parent != folder) return false;
    // A link that points elsewhere is not one of our files.
    return !file.isSymLink() && (!file.exists() || file.isFile());
}

}  // namespace kalvo::backup_rules
