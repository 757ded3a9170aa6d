// How the restore copies a file into the live data. A small interface so a
// test can make a copy fail part-way and see the live data put back.
#pragma once

#include <QString>

namespace kalvo {

class BackupFileCopier {
public:
    virtual ~BackupFileCopier() = default;
    // Copies `from` to the new file `to` (readable by this user alone);
    // throws KalvoError on failure. Called on the database worker.
    virtual void copy(const QString& from, const QString& to) = 0;
};

// The real copy.
class PlainFileCopier : public BackupFileCopier {
public:
    void copy(const QString& from, const QString& to) override;
};

}  // namespace kalvo
