#include "utils/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalvo {

QString SystemFolders::documentsDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SystemFolders::appSupportDir() const {
    // A fixed name, so the folder does not depend on how the program was started.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("Kalvo/Kalvo"));
}

namespace {
Seam<Folders> slot(QStringLiteral("folders"), [] { return std::shared_ptr<Folders>(std::make_shared<SystemFolders>()); });
}  // namespace

Seam<Folders>& foldersSeam() { return slot; }

namespace paths {

QString documentsDir() { return slot().documentsDir(); }
QString appSupportDir() { return slot().appSupportDir(); }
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

}  // namespace paths

}  // namespace kalvo
