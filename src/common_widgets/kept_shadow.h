// A soft shadow under a widget, as QGraphicsDropShadowEffect draws it, for
// a widget whose outline (the pixels it covers and how fully) its size
// alone decides, such as a card on an opaque rounded background. That
// effect draws the widget into a picture and blurs it again whenever the
// widget moves or is drawn; this one blurs once per size and keeps the
// shadow, and draws the widget over it as it is drawn without an effect.
#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QPointer>

namespace kalvo {

class KeptShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // Sets itself as the effect of `widget`.
    KeptShadowEffect(QWidget* widget, qreal blurRadius, const QPointF& offset, const QColor& color);

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    // The shadow of the widget at `size` in device pixels, in a picture
    // padded by `padding` as the drop shadow effect pads it, with the
    // widget lifted off it.
    QImage shadowOf(const QSize& size, const QPoint& padding, qreal ratio) const;

    QPointer<QWidget> _widget;
    // Keeps the blur, offset and colour, and tells how far a shadow reaches.
    QGraphicsDropShadowEffect _look;
    QImage _shadow;
    // What the shadow was made for: the widget's size on the device and its ratio.
    QSize _keptFor;
    qreal _keptRatio = 0;
};

}  // namespace kalvo
