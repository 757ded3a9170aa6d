// Thumbnails of stored photos: exactly 150 x 150, sampled nearest-neighbour,
// upright by EXIF, written as JPEG. Safe to run off the user-interface thread.
#pragma once

#include <QImage>
#include <QString>

namespace kalvo {

struct ThumbnailOutcome {
    bool written = false;   // a thumbnail file now exists
    QString error;          // set when decoding worked but writing failed
};

class ThumbnailMaker {
public:
    static constexpr int kSide = 150;
    static constexpr int kJpegQuality = 100;

    // Reads `photoPath` (format from its content), writes the JPEG
    // thumbnail to `thumbnailPath`. A file that is not an image gives no
    // thumbnail and no error.
    static ThumbnailOutcome make(const QString& photoPath, const QString& thumbnailPath);

    // Nearest-neighbour scaling whose source column is the whole part of
    // x * width / targetWidth (likewise for rows). Qt's fast scaling samples
    // pixel centres instead, which picks different pixels.
    static QImage nearestNeighbour(const QImage& source, int targetWidth, int targetHeight);
};

}  // namespace kalvo
