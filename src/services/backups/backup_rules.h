// The backup service's pure rules: when an automatic backup is due, which
// archives the clean-up deletes, and which files count as our own archives.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "services/backups/backup_info.h"

namespace kalvo::backup_rules {

inline constexpr qint64 kDayMs = 86'400'000;
inline const QString kArchiveExtension = QStringLiteral(".kalvobackup");

// Due when there was no backup yet (lastBackupTime <= 0) or when at least
// `frequencyDays` whole days have passed; a clock set back before the last
// backup is not due.
bool isDue(qint64 lastBackupTime, qint64 nowMs, int frequencyDays);

// The archive paths the clean-up deletes, newest of each kind first: the
// automatic archives after the newest keepAuto and the manual ones after
// the newest keepManual, where keepAuto is `maxBackups` without manual
// archives and floor(0.7 x maxBackups) with them. Nothing while the
// history holds no more than `maxBackups` entries.
QStringList pathsToCleanUp(std::vector<BackupInfo> history, int maxBackups);

// Whether the backup service may delete the file at `path`: a file directly
// inside `backupsFolder` whose name ends in ".kalvobackup". The history
// file can be edited by hand, so its paths are not trusted.
bool isOwnArchive(const QString& path, const QString& backupsFolder);

}  // namespace kalvo::backup_rules
