// A temporary photo folder filled through the real photo storage with real
// JPEG files, for gallery and viewer tests.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "services/photos/image_memory_cache.h"
#include "services/photos/local_file_storage.h"
#include "services/photos/photo_files.h"
#include "support/photo_fixtures.h"
#include "support/test_folders.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

namespace kalvo::test {

class PhotoLibrary {
public:
    PhotoLibrary() {
        test::setDocumentsDir(_documents.path());
        localFileStorage().reset();
        imgMemoryCache().clear();
    }
    ~PhotoLibrary() {
        imgMemoryCache().clear();
        localFileStorage().reset();
        test::setDocumentsDir(QString());
    }
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    // Imports `count` photos of distinct colours into the appointment's
    // folder and gives their stored names in import order.
    QStringList importPhotos(const QString& rowId, int count, QSize size = QSize(320, 240)) {
        static const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta,
                                         Qt::darkCyan, Qt::gray, Qt::darkRed};
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString source = QDir(_picked.path()).filePath("photo" + QString::number(_next++) + ".jpg");
            QImage image = twoColourImage(size.width(), size.height(), colours[i % 8], Qt::white);
            writeJpeg(source, image);
            const Pending<QString> stored = handleNewImage(rowId, source);
            if (!waitSettled(stored, 10000) || stored.value().isEmpty())
                qFatal("photo import failed");
            names << stored.value();
        }
        return names;
    }

    // A file in the appointment's folder that is not an image.
    QString addBrokenPhoto(const QString& rowId, const QString& name) {
        const QString folder = QDir(_documents.path()).filePath("kalvo_files/appointments/" + rowId);
        QDir().mkpath(folder);
        writeFile(QDir(folder).filePath(name), "not a picture");
        return name;
    }

private:
    QTemporaryDir _documents;
    QTemporaryDir _picked;
    int _next = 0;
};

}  // namespace kalvo::test
