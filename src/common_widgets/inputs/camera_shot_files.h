// Where a picture taken with the camera waits until the record's photo
// folder has copied it, like a file picked on the computer: a folder of its
// own, open to this user alone and removed with this object. Each picture
// written replaces the one before it, long copied by then.
#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kalvo {

class CameraShotFiles {
public:
    // The path of `picture` written as a JPEG; "" (logged) when it cannot be.
    QString write(const QImage& picture);
    // The folder; "" until the first picture is written.
    QString folder() const { return _folder ? _folder->path() : QString(); }

private:
    std::unique_ptr<QTemporaryDir> _folder;
    QString _last;
    int _count = 0;
};

}  // namespace kalvo
