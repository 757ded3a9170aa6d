// The exclusive, non-blocking lock on a box's ".lock" file. Held while the
// box is open, so a second process cannot open the same box.
#pragma once

#include <QString>

#include "core/errors.h"

namespace kalvo {

// The lock is held by another process (for example a second running copy).
class BoxLockedError : public KalvoError {
public:
    using KalvoError::KalvoError;
};

class BoxFileLock {
public:
    BoxFileLock() = default;
    ~BoxFileLock();
    BoxFileLock(BoxFileLock&& other) noexcept;
    BoxFileLock& operator=(BoxFileLock&& other) noexcept;
    BoxFileLock(const BoxFileLock&) = delete;
    BoxFileLock& operator=(const BoxFileLock&) = delete;

    // Creates or truncates the file and locks it without waiting. Throws
    // BoxLockedError when another holder has it, KalvoError on other failures.
    static BoxFileLock acquire(const QString& path, const QString& boxName);

    bool isHeld() const { return _fd >= 0; }
    void release();

private:
    int _fd = -1;
};

}  // namespace kalvo
