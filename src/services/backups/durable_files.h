// File steps that must survive a crash or a power cut: a file written and
// synced before it takes its name, folders synced after names in them
// changed, renames that never fall back to copying.
#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

#include "utils/seam.h"

namespace kalvo {

// The system's write(2) on an open file, behind a seam so that a test can
// make a disk fill up part-way through a write, as a nearly full one does.
class FileWrites {
public:
    virtual ~FileWrites() = default;
    // As write(2): the bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
};

class SystemFileWrites : public FileWrites {
public:
    ssize_t write(int fd, const void* data, size_t size) override;
};

// The file writes slot; start-up installs the system's.
Seam<FileWrites>& fileWritesSeam();

}  // namespace kalvo

namespace kalvo::durable {

// Writes all `size` bytes to the open file `fd`, going on after a short
// write; throws KalvoError "Cannot write " + path + ": " + the system's
// reason for the write that failed.
void writeAll(int fd, const char* data, qint64 size, const QString& path);

// Writes `bytes` to a file beside `path` (partialPath), syncs it and
// renames it over `path`, then syncs the folder. The file is readable by
// this user alone. Throws KalvoError.
void writeFile(const QString& path, const QByteArray& bytes);
// Where writeFile writes before the file takes its name; a process killed
// meanwhile leaves it behind.
QString partialPath(const QString& path);
// Removes the file (when present) and syncs its folder.
void removeFile(const QString& path);
// Syncs a file or folder to disk; failures are ignored (a folder on a file
// system that cannot sync folders still holds its entries).
void sync(const QString& path);
// Syncs a folder and everything in it, or a single file.
void syncTree(const QString& path);
// Renames a file or folder, replacing a file at `to`; never copies. Throws
// KalvoError with the system's reason.
void rename(const QString& from, const QString& to);
// Whether both existing paths lie on one file system, so a rename between
// them cannot fail for that reason.
bool sameFileSystem(const QString& a, const QString& b);
// Creates an empty file readable by this user alone; throws when it exists.
void createPrivateFile(const QString& path);
// Removes a file or a folder with everything in it; true when nothing is
// left at `path`.
bool removeAll(const QString& path);

}  // namespace kalvo::durable
