/*
 * Works out where the application's boxes lie and opens them there through the shared store,
 * falling back to a relative folder when there is no documents folder.
 */
#include "core/box/files_dir.h"

#include <QDir>

#include "core/box/box_store.h"
#include "utils/paths.h"

namespace kalvo {

namespace {
const QString kFilesFolder = QStringLiteral("kalvo-files");
}

QString filesDir() {
    const QString documents = paths::documentsDir();
    if (documents.isEmpty()) return kFilesFolder;
    return QDir(documents).filePath(kFilesFolder);
}

// Lower case matches the key under which BoxStore opens the file, so "Accounts" and "accounts"
// name one file.
QString boxFilePath(const QString& name) { return QDir(filesDir()).filePath(name.toLower() + Box::kFileExtension); }

void safeHiveInit() {
    const QString documents = paths::documentsDir();
    BoxStore::instance().prepare(documents.isEmpty() ? kFilesFolder : documents);
}

Pending<std::shared_ptr<Box>> openBoxInFilesDir(const QString& name) {
    // This sets only the default for opens that name no folder; the open below passes its folder
    // itself.
    safeHiveInit();
    return BoxStore::instance().open(name, filesDir());
}

}  // namespace kalvo
