// How the restore puts an extracted file into the live data. A small
// interface so a test can make a copy fail part-way and see the live data
// put back.
#pragma once

#include <QString>

namespace kalvo {

class BackupFileCopier {
public:
    virtual ~BackupFileCopier() = default;
    // Puts the extracted file `from` at the new path `to` (readable by this
    // user alone); `from` may be gone afterwards. Throws KalvoError on
    // failure. Called on the database worker.
    virtual void copy(const QString& from, const QString& to) = 0;
};

// Moves the file when both lie on one volume, else copies it.
class PlainFileCopier : public BackupFileCopier {
public:
    void copy(const QString& from, const QString& to) override;
};

}  // namespace kalvo
