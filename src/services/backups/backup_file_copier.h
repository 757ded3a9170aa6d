// How the restore puts a staged file or folder into the live data. A small
// interface so a test can make a switch fail part-way and see the live data
// put back.
#pragma once

#include <QString>

namespace kalvo {

class BackupFileCopier {
public:
    virtual ~BackupFileCopier() = default;
    // Puts the staged file or folder `from` at the live path `to`, where
    // nothing is; `from` may be gone afterwards. Throws KalvoError on
    // failure. Called on the database worker.
    virtual void copy(const QString& from, const QString& to) = 0;
};

// Renames: the restore stages everything on the live files' file system.
class PlainFileCopier : public BackupFileCopier {
public:
    void copy(const QString& from, const QString& to) override;
};

}  // namespace kalvo
