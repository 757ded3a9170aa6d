#include "common_widgets/kept_outline.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>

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

// Where one axis of the picture goes in the shape: the leading corner, the
// middle pixel stretched (when the shape is longer than the picture) and
// the trailing corner.
struct Span {
    int from;
    int length;
    int to;
    int toLength;
    bool stretched;
};

int spans(int length, int kept, int corner, Span out[3]) {
    if (length == kept) {
        out[0] = {0, length, 0, length, false};
        return 1;
    }
    out[0] = {0, corner, 0, corner, false};
    out[1] = {corner, 1, corner, length - 2 * corner, true};
    out[2] = {corner + 1, corner, length - corner, corner, false};
    return 3;
}

bool paintsWhole(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

}  // namespace

void paintKeptOutline(QPainter& painter, const QRect& rect, int corner, const OutlineLook& look,
                      const std::function<void(QPainter&, const QSize&)>& draw, const QColor& inside) {
    if (rect.isEmpty()) return;
    if (!paintsWhole(painter)) {
        painter.save();
        painter.translate(rect.topLeft());
        draw(painter, rect.size());
        painter.restore();
        return;
    }
    const int least = 2 * corner + 1;
    const QSize kept(qMin(rect.width(), least), qMin(rect.height(), least));
    static QHash<KeptKey, QImage> pictures;
    KeptKey key{QByteArray::fromRawData(look.shape, qsizetype(std::strlen(look.shape))), look.fill, look.border,
                look.radius, kept};
    auto found = pictures.constFind(key);
    if (found == pictures.constEnd()) {
        // Few looks and sizes recur; a theme change makes new ones.
        if (pictures.size() >= 512) pictures.clear();
        QImage picture(kept, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            draw(p, kept);
        }
        key.shape = QByteArray(look.shape);
        found = pictures.insert(std::move(key), picture);
    }
    const QImage& picture = *found;
    Span columns[3];
    Span rows[3];
    const int columnCount = spans(rect.width(), kept.width(), corner, columns);
    const int rowCount = spans(rect.height(), kept.height(), corner, rows);
    // Copied pixel for pixel: the stretched row and column are repeated, not blended with their neighbours.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const Span& x = columns[c];
            const Span& y = rows[r];
            const QRect to(rect.x() + x.to, rect.y() + y.to, x.toLength, y.toLength);
            if (to.isEmpty()) continue;
            if (x.stretched && y.stretched && inside.isValid())
                painter.fillRect(to, inside);
            else
                painter.drawImage(to, picture, QRect(x.from, y.from, x.length, y.length));
        }
    }
    painter.restore();
}

}  // namespace kalvo
