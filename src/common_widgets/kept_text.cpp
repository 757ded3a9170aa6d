#include "common_widgets/kept_text.h"

#include "common_widgets/font_key.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace kalvo {

namespace {

struct TextKey {
    QString text;
    FontKey font;
    int flags;
    QSize size;
    QRgb colour;
    int direction;
    int hints;
    int dpi;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.flags, key.size.width(), key.size.height(), key.colour,
                      key.direction, key.hints, key.dpi);
}

// The text's ink, and where it lies from the rectangle's corner.
struct Picture {
    QImage image;
    QPoint at;
};

bool copiesWhole(const QPainter& painter, int flags) {
    const QTransform t = painter.deviceTransform();
    return !(flags & Qt::TextDontClip) && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy()) && painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.backgroundMode() == Qt::TransparentMode && painter.pen().style() != Qt::NoPen &&
           painter.pen().brush().style() == Qt::SolidPattern;
}

}  // namespace

void drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    if (text.isEmpty() || rect.isEmpty()) return;
    if (!painter.device() || !copiesWhole(painter, flags)) {
        painter.drawText(rect, flags, text);
        return;
    }
    // Kept by the bytes they hold: dates and notes seldom recur, captions and amounts do.
    static QCache<TextKey, Picture> pictures(4 * 1024 * 1024);
    const QFont font = painter.font();
    const QColor colour = painter.pen().color();
    // A font given in points takes its pixels from the device's resolution.
    const int dpiX = painter.device()->logicalDpiX();
    const int dpiY = painter.device()->logicalDpiY();
    TextKey key{text,
                FontKey::of(font),
                flags,
                rect.size(),
                colour.rgba(),
                int(painter.layoutDirection()),
                int(painter.renderHints()),
                dpiX * 4096 + dpiY};
    if (const Picture* kept = pictures.object(key)) {
        if (!kept->image.isNull()) painter.drawImage(rect.topLeft() + kept->at, kept->image);
        return;
    }
    // Drawn with room around: a text the rectangle holds by its advances
    // is not cut at it, and an italic or marked letter may reach past it.
    const QFontMetrics metrics(font, painter.device());
    const int room = metrics.height();
    QImage drawn(rect.size() + QSize(2 * room, 2 * room), QImage::Format_ARGB32_Premultiplied);
    drawn.setDotsPerMeterX(qRound(dpiX / 0.0254));
    drawn.setDotsPerMeterY(qRound(dpiY / 0.0254));
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHints(painter.renderHints());
        p.setLayoutDirection(painter.layoutDirection());
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(QPoint(room, room), rect.size()), flags, text);
    }
    // Kept to what was inked.
    int left = drawn.width();
    int right = -1;
    int top = drawn.height();
    int bottom = -1;
    const int width = drawn.width();
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!qAlpha(line[x])) continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    const QRect ink = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    auto* picture = new Picture{ink.isEmpty() ? QImage() : drawn.copy(ink), ink.topLeft() - QPoint(room, room)};
    if (!picture->image.isNull()) painter.drawImage(rect.topLeft() + picture->at, picture->image);
    const qsizetype bytes = picture->image.sizeInBytes() + 64;
    pictures.insert(std::move(key), picture, bytes);
}

}  // namespace kalvo
