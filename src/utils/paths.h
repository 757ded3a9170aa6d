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

// Overrides for tests; an empty text restores the system folder.
void setDocumentsDir(const QString& dir);
void setAppSupportDir(const QString& dir);

}  // namespace kalvo::paths
