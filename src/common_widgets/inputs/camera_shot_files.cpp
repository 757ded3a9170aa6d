/*
 * Saves camera pictures as numbered JPEGs in a temporary folder created on first use, keeping the
 * latest one that was written successfully.
 */
#include "common_widgets/inputs/camera_shot_files.h"

#include <QFile>

#include "utils/logger.h"
#include "utils/paths.h"

namespace kalvo {

namespace {

constexpr int kJpegQuality = 92;

}  // namespace

QString CameraShotFiles::write(const QImage& picture) {
    if (picture.isNull()) return QString();
    if (!_folder) {
        _folder = std::make_unique<QTemporaryDir>(paths::tempDir() + QStringLiteral("/kalvo-camera-XXXXXX"));
        // Dropping the invalid folder lets the next call try to create one again.
        if (!_folder->isValid()) {
            logger(QStringLiteral("Error saving camera capture: ") + _folder->errorString());
            _folder.reset();
            return QString();
        }
    }
    // A name of its own for each picture: the stored name is made from it.
    const QString path = _folder->filePath(QStringLiteral("camera-%1.jpg").arg(++_count));
    if (!picture.save(path, "JPG", kJpegQuality)) {
        logger(QStringLiteral("Error saving camera capture: cannot write ") + path);
        // Clears away whatever a failed save left. Its number stays used: if camera-1.jpg fails,
        // the next attempt is camera-2.jpg.
        QFile::remove(path);
        return QString();
    }
    // Runs after the new file is complete, so a failed write leaves the previous picture in place.
    if (!_last.isEmpty()) QFile::remove(_last);
    _last = path;
    return path;
}

}  // namespace kalvo
