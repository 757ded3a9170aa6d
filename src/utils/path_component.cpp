/*
 * Judges from the text alone whether a name or path stays within its folder.
 */
#include "utils/path_component.h"

#include <QDir>

namespace kalvo {

bool isPlainPathComponent(const QString& component) {
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    for (const QChar c : component) {
        if (c == u'/' || c == u'\\' || c == u':' || c == QChar(u'\0')) return false;
    }
    return true;
}

bool isPathInside(const QString& path, const QString& folder) {
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString cleanPath = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    // The added slash keeps siblings out: with the folder /data, /data2/x does not start with
    // /data/. The folder itself fails too.
    return cleanPath.startsWith(cleanFolder + u'/') && cleanPath.size() > cleanFolder.size() + 1;
}

}  // namespace kalvo
