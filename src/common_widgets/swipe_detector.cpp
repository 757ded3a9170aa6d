/*
 * Records a left-button drag as a short queue of timed x positions and, on release, calls one of
 * two callbacks by the sign of the latest speed. A press resets the state, moves judge the
 * direction and add samples, and the release does the sum. A press that the child accepts does not
 * reach this widget and so starts no drag.
 */
#include "common_widgets/swipe_detector.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "utils/clock.h"

namespace kalvo {

SwipeDetector::SwipeDetector(QWidget* child, std::function<void()> onSwipeRight, std::function<void()> onSwipeLeft,
                             QWidget* parent)
    : QWidget(parent), _child(child), _onSwipeRight(std::move(onSwipeRight)), _onSwipeLeft(std::move(onSwipeLeft)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

void SwipeDetector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    _pressed = true;
    _horizontal = false;
    _pressPos = event->position();
    _samples.clear();
    _samples.push_back({clock::steadyMs(), event->position().x()});
    event->accept();
}

void SwipeDetector::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) return QWidget::mouseMoveEvent(event);
    // Measured from the press. Once set, `_horizontal` holds until the next press, even if the
    // drag turns vertical.
    const QPointF delta = event->position() - _pressPos;
    // A drag becomes horizontal once it has moved past the drag distance
    // more sideways than up or down.
    if (!_horizontal && std::abs(delta.x()) >= QApplication::startDragDistance() &&
        std::abs(delta.x()) > std::abs(delta.y()))
        _horizontal = true;
    _samples.push_back({clock::steadyMs(), event->position().x()});
    while (_samples.size() > 20) _samples.pop_front();
}

void SwipeDetector::mouseReleaseEvent(QMouseEvent* event) {
    if (!_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    _pressed = false;
    if (!_horizontal) return;
    const qreal velocity = releaseVelocity(clock::steadyMs());
    if (velocity > 0 && _onSwipeRight)
        _onSwipeRight();
    else if (velocity < 0 && _onSwipeLeft)
        _onSwipeLeft();
}

// Pixels per millisecond over the recent samples. With x 0 at 0 ms, 40 at 950 and 60 at 1000, a
// release at 1010 leaves out the first sample and gives 20 / 50 = 0.4. A long drag right that ends
// in a quick move left is therefore a left swipe.
qreal SwipeDetector::releaseVelocity(qint64 releaseTime) const {
    if (_samples.size() < 2) return 0;
    const Sample& last = _samples.back();
    if (releaseTime - last.time > kRestMs) return 0;
    const Sample* first = &last;
    for (auto it = _samples.rbegin(); it != _samples.rend(); ++it) {
        if (last.time - it->time > kHorizonMs) break;
        first = &*it;
    }
    if (first == &last) return 0;
    // Samples within the same millisecond would otherwise divide by zero.
    const qreal dt = qMax<qint64>(1, last.time - first->time);
    return (last.x - first->x) / dt;
}

}  // namespace kalvo
