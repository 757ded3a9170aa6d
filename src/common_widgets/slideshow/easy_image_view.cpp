/*
 * Shows one photo in an InteractiveViewer and animates its double-click zoom. The viewer holds the
 * transformation; this class keeps only the two ends of the tween and the last clicked point. A
 * double click sets the ends and starts the clock, and each tick writes a mixed matrix back to the
 * viewer. The scale is reported when an interaction ends or the clock runs out.
 */
#include "common_widgets/slideshow/easy_image_view.h"

#include <cmath>

#include "common_widgets/slideshow/interactive_viewer.h"
#include "common_widgets/slideshow/viewer_curves.h"
#include "common_widgets/slideshow/zoomable_content.h"

namespace kalvo {

namespace {
// Mixes the six affine elements one by one: t = 0 gives a, t = 1 gives b, and halfway from scale 1
// to 2 gives 1.5.
QTransform lerp(const QTransform& a, const QTransform& b, qreal t) {
    auto mix = [t](qreal x, qreal y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()), mix(a.m22(), b.m22()),
                      mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}
}  // namespace

EasyImageView::EasyImageView(ZoomableContent* content, int index, QWidget* parent) : QWidget(parent) {
    setObjectName("easy_image_view_" + QString::number(index));
    _sizedBox = new QWidget(this);
    _sizedBox->setObjectName(QStringLiteral("easy_image_sized_box"));
    _viewer = new InteractiveViewer(content, kMinScale, kMaxScale, _sizedBox);
    _viewer->setObjectName(QStringLiteral("easy_image_interactive_viewer"));

    _animation.setDuration(static_cast<int>(kDoubleTapDuration.count()));
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    // The clock itself is linear and the easing is applied here, so a backward run retraces the
    // same curve.
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _viewer->setTransformation(lerp(_tweenBegin, _tweenEnd, easeInOutCurve().valueForProgress(value.toReal())));
    });
    connect(&_animation, &QVariantAnimation::finished, this, &EasyImageView::reportScale);

    connect(_viewer, &InteractiveViewer::interactionEnded, this, &EasyImageView::reportScale);
    // The point arrives in its own signal and is stored for runDoubleTapZoom, which reads it when
    // the double tap follows.
    connect(_viewer, &InteractiveViewer::doubleTapDown, this,
            [this](QPointF point) { _lastDoubleTapPosition = point; });
    connect(_viewer, &InteractiveViewer::doubleTap, this, &EasyImageView::runDoubleTapZoom);
}

const QTransform& EasyImageView::transformation() const { return _viewer->transformation(); }

qreal EasyImageView::zoom() const { return _viewer->currentScale(); }

void EasyImageView::resizeEvent(QResizeEvent*) {
    _sizedBox->setGeometry(rect());
    _viewer->setGeometry(_sizedBox->rect());
}

void EasyImageView::runDoubleTapZoom() {
    // Stopping early does not emit finished, so an interrupted zoom reports no scale.
    _animation.stop();
    const QTransform current = transformation();
    const qreal s = zoom();
    // NaN fails every comparison, so it is tested apart and also leads back to no zoom. A scale of
    // 1.5 still zooms in.
    if (s >= 2 || std::isnan(s)) {
        // Back to no zoom: the clock runs from the current matrix (1) to 0.
        _tweenBegin = QTransform();
        _tweenEnd = current;
        _animation.setDirection(QAbstractAnimation::Backward);
        _animation.setCurrentTime(_animation.duration());
    } else {
        // The clicked content point x goes to 2x minus that point.
        const QPointF p = _lastDoubleTapPosition;
        _tweenBegin = current;
        // With p.x = 100, x = 100 maps to 200 - 100 = 100 and stays put, while 150 maps to 200.
        _tweenEnd = QTransform(2, 0, 0, 2, -p.x(), -p.y());
        _animation.setDirection(QAbstractAnimation::Forward);
    }
    _animation.start();
}

void EasyImageView::reportScale() { emit scaleChanged(zoom()); }

}  // namespace kalvo
