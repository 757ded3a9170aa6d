#include "common_widgets/kept_outline.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "common_widgets/kept_values.h"

namespace kalvo {

namespace {

struct KeptKey {
    QByteArray shape;
    QRgb fill;
    QRgb border;
    qreal radius;
    QSize size;
    bool operator==(const KeptKey&) const = default;
};

size_t qHash(const KeptKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.shape, key.fill, key.border, key.radius, key.size.width(), key.size.height());
}

}  // namespace

bool copiesPixelForPixel(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void paintKeptOutline(QPainter& painter, const QRect& rect, const OutlineLook& look,
                      const std::function<void(QPainter&, const QSize&)>& draw, const QColor& inside) {
    if (rect.isEmpty()) return;
    if (!copiesPixelForPixel(painter)) {
        painter.save();
        painter.translate(rect.topLeft());
        draw(painter, rect.size());
        painter.restore();
        return;
    }
    // What is not constant down the sides lies within the radius and two
    // pixels of antialiasing and pen of the top and bottom.
    const int corner = int(std::ceil(qMax<qreal>(0, look.radius))) + 2;
    // As wide as the shape, so that a row is copied in one piece; as high
    // as its corners, its middle row stretched over the rest.
    const int least = 2 * corner + 1;
    const QSize kept(rect.width(), qMin(rect.height(), least));
    // Few looks and sizes recur; a theme change makes new ones.
    static KeptValues<KeptKey, QImage> pictures(512);
    KeptKey key{QByteArray::fromRawData(look.shape, qsizetype(std::strlen(look.shape))), look.fill, look.border,
                look.radius, kept};
    const QImage* found = pictures.find(key);
    if (!found) {
        QImage picture(kept, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            draw(p, kept);
        }
        key.shape = QByteArray(look.shape);
        found = &pictures.keep(std::move(key), std::move(picture));
    }
    const QImage& picture = *found;
    if (kept.height() == rect.height()) {
        painter.drawImage(rect.topLeft(), picture);
        return;
    }
    const int w = rect.width();
    const int middle = rect.height() - 2 * corner;
    // Copied pixel for pixel: the stretched row is repeated, not blended with its neighbours.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect.topLeft(), picture, QRect(0, 0, w, corner));
    painter.drawImage(QPoint(rect.x(), rect.bottom() - corner + 1), picture, QRect(0, corner + 1, w, corner));
    const QRect band(rect.x(), rect.y() + corner, w, middle);
    if (inside.isValid() && w > 2 * corner) {
        painter.drawImage(QRect(band.x(), band.y(), corner, middle), picture, QRect(0, corner, corner, 1));
        painter.drawImage(QRect(band.right() - corner + 1, band.y(), corner, middle), picture,
                          QRect(w - corner, corner, corner, 1));
        painter.fillRect(band.adjusted(corner, 0, -corner, 0), inside);
    } else {
        painter.drawImage(band, picture, QRect(0, corner, w, 1));
    }
    painter.restore();
}

}  // namespace kalvo
