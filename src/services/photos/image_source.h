// ImageSource: a photo file or an application asset that is decoded only
// when a view first draws it. Copies are handles to one shared image, so the
// decoded pixels can be released for every holder at once.
#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace kalvo {

class ImageSource {
public:
    // A null source, which shows nothing.
    ImageSource() = default;
    // A file path or a resource path such as ":/assets/images/missing.png".
    explicit ImageSource(const QString& path);

    bool isNull() const { return !_state; }
    QString path() const;

    // Whether the pixels are in memory now (a failed decode counts as done).
    bool isDecoded() const;
    // Decodes at the first call, upright by the EXIF orientation; a null
    // image when the file cannot be read or decoded.
    QImage image() const;
    // True once a decode was tried and gave no image.
    bool hasFailed() const;
    // Releases the decoded pixels; the next image() reads the file again.
    void evict() const;

    bool operator==(const ImageSource& other) const { return _state == other._state; }

private:
    struct State {
        QString path;
        bool decoded = false;
        QImage image;
    };
    std::shared_ptr<State> _state;
};

}  // namespace kalvo
