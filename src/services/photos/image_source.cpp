/*
 * Decodes an image on first request and keeps the result in state shared by all copies of the
 * handle, so decoding or evicting through one copy shows in the others.
 */
#include "services/photos/image_source.h"

#include <QImageReader>

namespace kalvo {

ImageSource::ImageSource(const QString& path) : _state(std::make_shared<State>()) { _state->path = path; }

QString ImageSource::path() const { return _state ? _state->path : QString(); }

bool ImageSource::isDecoded() const { return _state && _state->decoded; }

QImage ImageSource::image() const {
    if (!_state) return QImage();
    if (!_state->decoded) {
        QImageReader reader(_state->path);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        _state->image = reader.read();
        // Set even when reading failed, so a broken file is not read again at each draw until
        // evict().
        _state->decoded = true;
    }
    return _state->image;
}

bool ImageSource::hasFailed() const { return _state && _state->decoded && _state->image.isNull(); }

void ImageSource::evict() const {
    if (!_state) return;
    _state->image = QImage();
    _state->decoded = false;
}

}  // namespace kalvo
