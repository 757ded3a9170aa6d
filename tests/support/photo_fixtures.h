// Real image files for photo tests: JPEG and PNG bytes made with QImage,
// optionally carrying an EXIF orientation.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

namespace kalvo::test {

// A width x height image, the left half `left`, the right half `right`.
inline QImage twoColourImage(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, left);
    return image;
}

// JPEG bytes of `image`; with `orientation` > 0 an EXIF block carrying it is
// put right after the start-of-image marker.
inline QByteArray jpegBytes(const QImage& image, int orientation = 0) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    if (orientation <= 0) return jpeg;
    // Big-endian TIFF header, one IFD with the orientation tag (SHORT).
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8,       // header, IFD at 8
                         0, 1,                              // one entry
                         0x01, 0x12, 0, 3, 0, 0, 0, 1,      // tag 0x0112, SHORT, count 1
                         0, static_cast<char>(orientation), 0, 0,
                         0, 0, 0, 0};                       // no next IFD
    QByteArray app1("Exif\0\0", 6);
    app1.append(tiff, sizeof(tiff));
    const int length = app1.size() + 2;
    QByteArray segment;
    segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
    segment.append(app1);
    jpeg.insert(2, segment);
    return jpeg;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

inline bool writeJpeg(const QString& path, const QImage& image, int orientation = 0) {
    return writeFile(path, jpegBytes(image, orientation));
}

// True when the two colours differ by at most `tolerance` in each channel.
inline bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace kalvo::test
