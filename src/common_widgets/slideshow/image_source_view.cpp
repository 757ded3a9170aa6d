/*
 * Draws one photo fitted to the page, or an icon with a line of text when the image is null. The
 * constructor fetches the image once and decides whether it fades in; the animation then only
 * changes the opacity and repaints. Painting and drawnRect() share the same rectangles, so a tap
 * is tested against what is really drawn. Both work in content coordinates, which the content
 * transform maps to the widget.
 */
#include "common_widgets/slideshow/image_source_view.h"

#include <QPainter>

#include "common_widgets/icons.h"

namespace kalvo {

namespace {
constexpr int kFailureGap = 8;

QFont failureFont() {
    QFont font;
    font.setPixelSize(ImageSourceView::kFailureTextSize);
    return font;
}
}  // namespace

ImageSourceView::ImageSourceView(ImageSource source, std::chrono::milliseconds fadeIn, const QEasingCurve& curve,
                                 QWidget* parent)
    : ZoomableContent(parent), _source(std::move(source)) {
    // Asked before image() is called, because fetching may itself decode the image and the answer
    // would then no longer tell whether it was ready.
    const bool ready = _source.isDecoded();
    _image = _source.image();
    // An image already in memory shows at once; one read now fades in.
    if (!ready && !_image.isNull()) {
        // Set before the first paint, so the photo does not flash at full opacity ahead of the
        // fade.
        _opacity = 0;
        _fade.setStartValue(0.0);
        _fade.setEndValue(1.0);
        _fade.setDuration(static_cast<int>(fadeIn.count()));
        _fade.setEasingCurve(curve);
        connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _opacity = v.toReal();
            update();
        });
        _fade.start();
    }
}

QRectF ImageSourceView::drawnRect() const {
    if (_image.isNull()) return failureRect();
    // A 4000x3000 photo in an 800x800 page becomes 800x600 and starts at (0, 100). Photos smaller
    // than the page are enlarged the same way.
    const QSizeF fitted = QSizeF(_image.size()).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QRectF ImageSourceView::failureRect() const {
    const QFontMetricsF metrics(failureFont());
    const qreal textWidth = metrics.horizontalAdvance(kFailureText);
    // The wider of icon and text sets the width, so neither is cut off and a tap on either counts
    // as inside.
    const qreal w = std::max<qreal>(kFailureIconSize, textWidth);
    const qreal h = kFailureIconSize + kFailureGap + metrics.height();
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void ImageSourceView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(contentTransform());
    if (!_image.isNull()) {
        p.setOpacity(_opacity);
        p.drawImage(drawnRect(), _image);
        return;
    }
    const QRectF area = failureRect();
    const QPixmap icon = Icons::pixmap(QStringLiteral("brokenImage"), kFailureIconSize, QColor(Qt::red),
                                       devicePixelRatioF());
    p.drawPixmap(QRectF(area.center().x() - kFailureIconSize / 2.0, area.top(), kFailureIconSize, kFailureIconSize),
                 icon, QRectF(icon.rect()));
    p.setFont(failureFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(area.left(), area.top() + kFailureIconSize + kFailureGap, area.width(),
                      area.height() - kFailureIconSize - kFailureGap),
               Qt::AlignHCenter | Qt::AlignTop, kFailureText);
}

}  // namespace kalvo
