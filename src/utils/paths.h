// Well-known folders of this computer. Tests point them at temporary folders.
#pragma once

#include <QString>

namespace kalvo::paths {

// The user's documents folder, "" when it cannot be determined.
QString documentsDir();
// The operating system's application-support folder for Kalvo.
QString appSupportDir();
// The temporary folder.
QString tempDir();

// Creates `dir` with every missing parent; each folder it creates is open
// to this user alone (0700), since they hold the clinic's data. Folders
// that exist are left as they are. True when `dir` exists afterwards.
bool makePrivatePath(const QString& dir);

// Overrides for tests; an empty text restores the system folder.
void setDocumentsDir(const QString& dir);
void setAppSupportDir(const QString& dir);

}  // namespace kalvo::paths
