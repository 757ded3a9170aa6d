#include "utils/paths.h"

#include <QDir>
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

void setDocumentsDir(const QString& dir) { documentsOverride() = dir; }
void setAppSupportDir(const QString& dir) { appSupportOverride() = dir; }

}  // namespace kalvo::paths
