#include "utils/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalvo::paths {

namespace {
QString& documentsOverride() {
    static QString dir;
    return dir;
}
QString& appSupportOverride() {
    static QString dir;
    return dir;
}
}  // namespace

QString documentsDir() {
    if (!documentsOverride().isEmpty()) return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString appSupportDir() {
    if (!appSupportOverride().isEmpty()) return appSupportOverride();
    // A fixed name, so the folder does not depend on how the program was started.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Kalvo/Kalvo"));
}

QString tempDir() { return QDir::tempPath(); }

bool makePrivatePath(const QString& dir) {
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    QStringList missing;
    for (QString at = target; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at) break;  // the root itself is missing
    }
    const QDir root;
    for (const QString& folder : missing) {
        // A folder made by someone else meanwhile is as good.
        if (!root.mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(target).isDir();
}

void setDocumentsDir(const QString& dir) { documentsOverride() = dir; }
void setAppSupportDir(const QString& dir) { appSupportOverride() = dir; }

}  // namespace kalvo::paths
