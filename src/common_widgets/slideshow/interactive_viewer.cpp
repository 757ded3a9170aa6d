/*
 * Turns mouse, wheel and pinch input into a matrix for the content, or into drag signals while the
 * photo is not zoomed. A left press picks the path: above scale 1 it pans, otherwise it stays
 * pending until the pointer has travelled far enough to be a drag. Panning and zooming pass
 * through bounded(), while setTransformation() stores what it is given. The release ends the
 * gesture and may start the timer that tells a single tap from the first half of a double click.
 */
#include "common_widgets/slideshow/interactive_viewer.h"

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QWheelEvent>
#include <cmath>

#include "common_widgets/slideshow/zoomable_content.h"

namespace kalvo {

namespace {
// Speed is measured over the last stretch of a drag, not its whole length.
constexpr qint64 kVelocityWindowMs = 100;
}

InteractiveViewer::InteractiveViewer(ZoomableContent* content, qreal minScale, qreal maxScale, QWidget* parent)
    : QWidget(parent), _content(content), _minScale(minScale), _maxScale(maxScale) {
    // Reparenting makes this widget the owner of the content and places it inside the area.
    _content->setParent(this);
    _content->setGeometry(rect());
    _tapTimer.setSingleShot(true);
    connect(&_tapTimer, &QTimer::timeout, this, &InteractiveViewer::tappedBeside);
    grabGesture(Qt::PinchGesture);
}

qreal InteractiveViewer::scaleOf(const QTransform& t) {
    // Each hypot is the length of one transformed unit axis, so rotation does not distort the
    // result. Axis scales of 2 and 3 give 3.
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

void InteractiveViewer::setTransformation(const QTransform& transform) {
    _transform = transform;
    _content->setContentTransform(_transform);
}

void InteractiveViewer::resizeEvent(QResizeEvent*) { _content->setGeometry(rect()); }

// Keeps the content covering the area: no empty margin beyond its edges.
QTransform InteractiveViewer::bounded(const QTransform& t) const {
    const qreal s = std::clamp(scaleOf(t), _minScale, _maxScale);
    // At width 400 and scale 2 the shift may run from -400 to 0, which keeps both edges outside or
    // on the border. Below scale 1 the term width() * (1 - s) is positive, and std::min keeps the
    // lower limit of the clamp from exceeding the upper one.
    const qreal dx = std::clamp(t.dx(), std::min(0.0, width() * (1 - s)), 0.0);
    const qreal dy = std::clamp(t.dy(), std::min(0.0, height() * (1 - s)), 0.0);
    return QTransform(s, 0, 0, s, dx, dy);
}

void InteractiveViewer::zoomAbout(QPointF viewportPoint, qreal factor) {
    const QPointF contentPoint = _transform.inverted().map(viewportPoint);
    // The scale is limited before the shift is computed, so the point under the pointer stays put
    // at the scale really used. From identity, factor 2 about x = 100 gives a shift of 100 - 200 =
    // -100, and 100 * 2 - 100 is 100 again. Near an edge bounded() may still move it.
    const qreal s = std::clamp(currentScale() * factor, _minScale, _maxScale);
    const QPointF t = viewportPoint - contentPoint * s;
    setTransformation(bounded(QTransform(s, 0, 0, s, t.x(), t.y())));
}

void InteractiveViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _gesture = currentScale() > 1 ? Gesture::pan : Gesture::pending;
    _pressPoint = _lastPoint = event->position();
    // Starting afresh keeps points of an earlier gesture out of the release speed.
    _samples.clear();
    _samples.emplace_back(static_cast<qint64>(event->timestamp()), event->position());
}

void InteractiveViewer::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    const QPointF step = point - _lastPoint;
    _samples.emplace_back(static_cast<qint64>(event->timestamp()), point);
    // Two samples are kept even when they are old, as a speed needs both ends. With samples at 0,
    // 60 and 120 ms the first is dropped, since 120 exceeds the window.
    while (_samples.size() > 2 && _samples.back().first - _samples.front().first > kVelocityWindowMs)
        _samples.pop_front();
    switch (_gesture) {
    case Gesture::pan: {
        QTransform moved = _transform;
        // The step is added to the shift in viewport pixels and is not scaled, so the photo
        // follows the pointer one to one at any zoom.
        moved.setMatrix(moved.m11(), moved.m12(), 0, moved.m21(), moved.m22(), 0, moved.dx() + step.x(),
                        moved.dy() + step.y(), 1);
        setTransformation(bounded(moved));
        break;
    }
    case Gesture::pending: {
        const QPointF total = point - _pressPoint;
        // Returning here leaves _lastPoint at the press. The first dragMoved carries the whole
        // distance since then, so the travel before the threshold is not lost.
        if (total.manhattanLength() < QApplication::startDragDistance()) return;
        _gesture = Gesture::drag;
        // A tie counts as horizontal. The direction is announced once and stays for the rest of
        // the drag.
        emit dragStarted(std::abs(total.x()) >= std::abs(total.y()) ? Qt::Horizontal : Qt::Vertical);
        emit dragMoved(total);
        break;
    }
    case Gesture::drag:
        emit dragMoved(step);
        break;
    default:
        break;
    }
    _lastPoint = point;
}

QPointF InteractiveViewer::releaseVelocity() const {
    if (_samples.size() < 2) return {};
    const auto& [t0, p0] = _samples.front();
    const auto& [t1, p1] = _samples.back();
    // At least 1 ms is assumed, which avoids a division by zero for equal time stamps. A move of
    // 120 pixels in 80 ms gives 1500 pixels per second.
    const qint64 ms = std::max<qint64>(t1 - t0, 1);
    return (p1 - p0) * (1000.0 / ms);
}

void InteractiveViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Gesture gesture = _gesture;
    _gesture = Gesture::none;
    const bool moved = (event->position() - _pressPoint).manhattanLength() >= QApplication::startDragDistance();
    if (gesture == Gesture::drag) {
        emit dragEnded(releaseVelocity());
        return;
    }
    if (gesture == Gesture::pan) emit interactionEnded();
    // The second release of a double click must not start the tap timer again, and a press that
    // moved is no tap.
    if (gesture == Gesture::doubleClick || moved) return;
    // A tap on the drawn photo is taken and ignored; one beside it waits
    // for a possible double click before it counts.
    const QPointF contentPoint = _transform.inverted().map(event->position());
    if (!_content->drawnRect().contains(contentPoint)) _tapTimer.start(QApplication::doubleClickInterval());
}

void InteractiveViewer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The first click may have started the timer on its release; stopping it keeps a double click
    // beside the photo from also counting as a tap.
    _tapTimer.stop();
    _gesture = Gesture::doubleClick;
    // The point goes out first, so a receiver knows it by the time doubleTap arrives.
    emit doubleTapDown(_transform.inverted().map(event->position()));
    emit doubleTap();
}

void InteractiveViewer::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) return QWidget::wheelEvent(event);
    // A usual wheel notch of 120 zooms by about 1.2, and -120 by the inverse, so equal turns up
    // and down cancel out unless a scale limit cuts in.
    zoomAbout(event->position(), std::pow(1.0015, delta));
    emit interactionEnded();
}

bool InteractiveViewer::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a relative change: 0.05 enlarges by the factor 1.05.
            zoomAbout(native->position(), 1 + native->value());
        } else if (native->gestureType() == Qt::EndNativeGesture) {
            emit interactionEnded();
        }
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The factor is the change since the previous pinch step, so it multiplies the current
            // scale. The centre is in screen coordinates and has to be mapped to this widget
            // first.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAbout(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
                emit interactionEnded();
            gestures->accept(pinch);
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace kalvo
