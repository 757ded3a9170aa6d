/*
 * Guards a box with flock on an open descriptor. _fd is the whole state, -1 meaning no lock, and a
 * move hands it over so that one object alone releases it.
 */
#include "core/box/box_file_lock.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace kalvo {

BoxFileLock::~BoxFileLock() { release(); }

BoxFileLock::BoxFileLock(BoxFileLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}

BoxFileLock& BoxFileLock::operator=(BoxFileLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is let go first; overwriting _fd would leave it held with no
        // owner.
        release();
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

BoxFileLock BoxFileLock::acquire(const QString& path, const QString& boxName) {
    const QByteArray native = QFile::encodeName(path);
    // Close-on-exec: a child process must not inherit (and so keep) the lock.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw KalvoError("Could not create the lock file " + path + ": " + QString::fromLocal8Bit(std::strerror(errno)));
    }
    int result;
    do {
        // A signal can interrupt the call without deciding anything, so only that case is retried.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw BoxLockedError("The box \"" + boxName + "\" is already open in another process.");
        throw KalvoError("Could not lock " + path + ": " + QString::fromLocal8Bit(std::strerror(error)));
    }
    BoxFileLock lock;
    lock._fd = fd;
    return lock;
}

void BoxFileLock::release() {
    if (_fd < 0) return;
    ::flock(_fd, LOCK_UN);
    ::close(_fd);
    // Makes a repeated release, such as the destructor's, do nothing.
    _fd = -1;
}

}  // namespace kalvo
