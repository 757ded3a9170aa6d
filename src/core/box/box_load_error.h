// The failure of loading an object's stored state from its box: the file
// could not be opened or read, or what it holds is not what the object
// stores. The message is the failure's own; the box and its file come
// beside it, so the user can be told which file.
#pragma once

#include "core/errors.h"

namespace kalvo {

class BoxLoadError : public KalvoError {
public:
    BoxLoadError(const QString& boxName, const QString& path, const QString& reason)
        : KalvoError(reason), _boxName(boxName), _path(path) {}

    const QString& boxName() const { return _boxName; }
    const QString& path() const { return _path; }

private:
    QString _boxName;
    QString _path;
};

}  // namespace kalvo
