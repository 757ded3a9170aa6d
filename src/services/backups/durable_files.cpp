/*
 * Wraps POSIX file calls so that a replaced file shows either its old content or the complete new
 * one. In writeFile the bytes go through writeAll into a neighbouring partial file, are flushed,
 * take the final name by rename, and then the folder is flushed so that the new name lasts too.
 * Writes pass through a replaceable seam, while opens, flushes and renames call the system
 * directly. Failures there mostly throw KalvoError with the errno text, but sync stays silent and
 * removeAll and sameFileSystem answer with a bool.
 */
#include "services/backups/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"

namespace kalvo {

ssize_t SystemFileWrites::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

namespace {
Seam<FileWrites> writesSlot(QStringLiteral("file writes"),
                            [] { return std::shared_ptr<FileWrites>(std::make_shared<SystemFileWrites>()); });
}  // namespace

Seam<FileWrites>& fileWritesSeam() { return writesSlot; }

}  // namespace kalvo

namespace kalvo::durable {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

// If 4 of 10 bytes are taken, the next call starts at data + 4 and asks for 6. A result of 0 sets
// no errno, so it gets its own message, and treating it as a failure keeps the loop from spinning
// forever.
void writeAll(int fd, const char* data, qint64 size, const QString& path) {
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = writesSlot().write(fd, data + written, size_t(size - written));
        // A signal interrupted the call before it wrote anything, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // A short write tells no reason; the next one gives it.
        if (n <= 0) throw KalvoError("Cannot write " + path + ": " + (n < 0 ? reason() : QStringLiteral("nothing written")));
        written += n;
    }
}

QString partialPath(const QString& path) { return path + QStringLiteral(".part"); }

void writeFile(const QString& path, const QByteArray& bytes) {
    const QString part = partialPath(path);
    // O_TRUNC discards what a killed run may have left under the partial name.
    const int fd = ::open(native(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw KalvoError("Cannot write " + part + ": " + reason());
    try {
        writeAll(fd, bytes.constData(), bytes.size(), part);
    } catch (...) {
        ::close(fd);
        ::unlink(native(part).constData());
        throw;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        // Taken before unlink, which may overwrite errno.
        const QString why = reason();
        ::unlink(native(part).constData());
        throw KalvoError("Cannot write " + part + ": " + why);
    }
    // Must follow the fsync: renamed earlier, the file could have its final name after a power cut
    // but not its content.
    rename(part, path);
    sync(QFileInfo(path).absolutePath());
}

void removeFile(const QString& path) {
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw KalvoError("Cannot remove " + path + ": " + reason());
    sync(QFileInfo(path).absolutePath());
}

void sync(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void syncTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        const auto entries =
            QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
        // Entries are synced before the folder that lists them.
        for (const QFileInfo& entry : entries) syncTree(entry.filePath());
    }
    sync(path);
}

void rename(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw KalvoError("Cannot move " + from + " to " + to + ": " + reason());
}

bool sameFileSystem(const QString& a, const QString& b) {
    struct stat first = {}, second = {};
    if (::stat(native(a).constData(), &first) != 0 || ::stat(native(b).constData(), &second) != 0) return false;
    return first.st_dev == second.st_dev;
}

void createPrivateFile(const QString& path) {
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // opened or emptied.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw KalvoError("Cannot create " + path + ": " + reason());
    ::close(fd);
}

bool removeAll(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself has to be asked
    // about separately.
    if (!info.exists() && !info.isSymLink()) return true;
    // A link to a folder falls through to the plain remove, which takes the link and leaves its
    // target alone.
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

}  // namespace kalvo::durable
