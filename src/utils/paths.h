// Well-known folders of this computer, behind the folders seam so tests can
// point them at temporary folders.
#pragma once

#include <QString>

#include "utils/seam.h"

namespace kalvo {

class Folders {
public:
    virtual ~Folders() = default;
    // The user's documents folder, "" when it cannot be determined.
    virtual QString documentsDir() const = 0;
    // The operating system's application-support folder for Kalvo.
    virtual QString appSupportDir() const = 0;
};

// The folders the operating system names.
class SystemFolders : public Folders {
public:
    QString documentsDir() const override;
    QString appSupportDir() const override;
};

// The folders slot; start-up installs the system folders.
Seam<Folders>& foldersSeam();

namespace paths {

// From the installed folders.
QString documentsDir();
QString appSupportDir();
// The temporary folder.
QString tempDir();

// Creates `dir` with every missing parent; each folder it creates is open
// to this user alone (0700), since they hold the clinic's data. Folders
// that exist are left as they are. True when `dir` exists afterwards.
bool makePrivatePath(const QString& dir);

}  // namespace paths

}  // namespace kalvo
