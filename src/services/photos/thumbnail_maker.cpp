/*
 * Decodes a photo, samples it to a fixed square and writes that as a JPEG; the aspect ratio is not
 * kept, and a photo that cannot be decoded ends the work before anything is written.
 */
#include "services/photos/thumbnail_maker.h"

#include <QImageReader>
#include <QImageWriter>

namespace kalvo {

QImage ThumbnailMaker::nearestNeighbour(const QImage& source, int targetWidth, int targetHeight) {
    const QImage from = source.convertToFormat(QImage::Format_ARGB32);
    QImage to(targetWidth, targetHeight, QImage::Format_ARGB32);
    const qint64 w = from.width();
    const qint64 h = from.height();
    for (int y = 0; y < targetHeight; ++y) {
        // Multiplying before dividing keeps the fraction until the end, and 64 bits leave room for
        // the product. With h = 400 and 150 rows, y = 149 reads row 397, so the index stays below
        // h.
        const int sy = static_cast<int>(y * h / targetHeight);
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < targetWidth; ++x) out[x] = in[x * w / targetWidth];
    }
    return to;
}

ThumbnailOutcome ThumbnailMaker::make(const QString& photoPath, const QString& thumbnailPath) {
    QImageReader reader(photoPath);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage photo = reader.read();
    if (photo.isNull()) return {};

    // JPEG has no alpha channel; transparent parts come out as their colour.
    const QImage thumbnail = nearestNeighbour(photo, kSide, kSide).convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(thumbnailPath, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(thumbnail)) return {false, writer.errorString()};
    return {true, QString()};
}

}  // namespace kalvo
