// Where the screenshot tools put their pictures, and how they say what went
// wrong: a folder that is missing is made with its parents, and a folder
// that cannot be made or a picture that cannot be written is named on
// standard error with the reason, so a tool never fails without a word.
#pragma once

#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kalvo::test {

inline void sayWhy(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// True when the tool can save into `folder`, made if it was missing.
inline bool makeScreenshotFolder(const QString& folder) {
    if (folder.isEmpty()) {
        sayWhy(QStringLiteral("No folder for the pictures: give it as the first argument."));
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    const QFileInfo made(folder);
    if (!made.isDir()) {
        sayWhy(QStringLiteral("Cannot make the folder %1: %2")
                   .arg(folder, error ? QString::fromLocal8Bit(error.message().c_str())
                                      : QStringLiteral("a file of that name is in the way")));
        return false;
    }
    if (!made.isWritable()) {
        sayWhy(QStringLiteral("Cannot save into the folder %1: it is not writable").arg(folder));
        return false;
    }
    return true;
}

// Saves `picture` as `path`; false, said, when it cannot.
inline bool savePicture(const QPixmap& picture, const QString& path) {
    if (picture.isNull()) {
        sayWhy(QStringLiteral("Cannot save %1: the picture is empty").arg(path));
        return false;
    }
    QImageWriter writer(path);
    if (writer.write(picture.toImage())) return true;
    sayWhy(QStringLiteral("Cannot save %1: %2").arg(path, writer.errorString()));
    return false;
}

}  // namespace kalvo::test
