#include "common_widgets/kept_shadow.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QWidget>

namespace kalvo {

KeptShadowEffect::KeptShadowEffect(QWidget* widget, qreal blurRadius, const QPointF& offset, const QColor& color)
    : QGraphicsEffect(widget), _widget(widget) {
    _look.setBlurRadius(blurRadius);
    _look.setOffset(offset);
    _look.setColor(color);
    widget->setGraphicsEffect(this);
}

QRectF KeptShadowEffect::boundingRectFor(const QRectF& rect) const { return _look.boundingRectFor(rect); }

QImage KeptShadowEffect::shadowOf(const QSize& size, const QPoint& padding, qreal ratio) const {
    // The widget as the drop shadow effect takes it: drawn with its
    // children onto nothing. While this effect draws, that draws the widget
    // itself, not through the effect again.
    QPixmap alone(size);
    alone.setDevicePixelRatio(ratio);
    alone.fill(Qt::transparent);
    _widget->render(&alone, QPoint(), QRegion(), QWidget::DrawChildren);
    // Shadowed by the drop shadow effect itself, in a scene that pads it as
    // the effect pads the widget, so that the blur runs over the same picture.
    QGraphicsScene scene;
    QGraphicsPixmapItem* item = scene.addPixmap(alone);
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setBlurRadius(_look.blurRadius());
    effect->setOffset(_look.offset());
    effect->setColor(_look.color());
    item->setGraphicsEffect(effect);
    const QRectF padded = item->sceneBoundingRect().united(effect->boundingRect());
    QImage drawn((padded.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(ratio);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        scene.render(&p, QRectF(QPointF(0, 0), padded.size()), padded);
    }
    // Where the widget covers wholly, its own drawing hides the shadow;
    // where it covers in part, the shadow is what shows through it.
    const QImage widget = alone.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = widget.width();
    const int drawnWidth = drawn.width();
    for (int y = 0; y < widget.height(); ++y) {
        const int at = y + padding.y();
        if (at < 0 || at >= drawn.height()) continue;
        auto* shadow = reinterpret_cast<QRgb*>(drawn.scanLine(at));
        const auto* line = reinterpret_cast<const QRgb*>(widget.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int column = x + padding.x();
            if (column < 0 || column >= drawnWidth) continue;
            const int covered = qAlpha(line[x]);
            QRgb& s = shadow[column];
            if (covered == 0) continue;
            if (covered == 255) {
                s = 0;
                continue;
            }
            const auto lifted = [covered](int all, int part) {
                return qBound(0, qRound((all - part) * 255.0 / (255 - covered)), 255);
            };
            const int alpha = lifted(qAlpha(s), covered);
            s = qRgba(qMin(alpha, lifted(qRed(s), qRed(line[x]))), qMin(alpha, lifted(qGreen(s), qGreen(line[x]))),
                      qMin(alpha, lifted(qBlue(s), qBlue(line[x]))), alpha);
        }
    }
    return drawn;
}

void KeptShadowEffect::draw(QPainter* painter) {
    if (!_widget) return;
    const QRect widget = sourceBoundingRect(Qt::DeviceCoordinates).toAlignedRect();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1;
    // Where the padded picture begins, from the widget's corner, as the drop shadow effect pads it.
    const QPoint padding =
        _look.boundingRectFor(QRectF(QPointF(0, 0), QSizeF(widget.size()))).toAlignedRect().topLeft();
    if (widget.size() != _keptFor || ratio != _keptRatio || _shadow.isNull()) {
        _shadow = shadowOf(widget.size(), -padding, ratio);
        _keptFor = widget.size();
        _keptRatio = ratio;
    }
    // Drawn where the drop shadow effect draws it, in device pixels, then the widget over it.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(widget.topLeft() + padding, _shadow);
    painter->setWorldTransform(world);
    drawSource(painter);
}

}  // namespace kalvo
