// Tells horizontal swipes over its child: when a horizontal drag ends, the
// sign of the speed at release decides, with no distance or speed threshold.
// The times of the pointer's moves come from the clock seam's steady clock.
#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>

namespace kalvo {

class SwipeDetector : public QWidget {
    Q_OBJECT
public:
    SwipeDetector(QWidget* child, std::function<void()> onSwipeRight, std::function<void()> onSwipeLeft,
                  QWidget* parent = nullptr);

    QWidget* child() const { return _child; }

    // Speed samples older than this at release do not count.
    static constexpr qint64 kHorizonMs = 100;
    // A pointer that did not move for this long before release is at rest.
    static constexpr qint64 kRestMs = 40;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Sample {
        qint64 time;
        qreal x;
    };
    qreal releaseVelocity(qint64 releaseTime) const;

    QPointer<QWidget> _child;
    std::function<void()> _onSwipeRight;
    std::function<void()> _onSwipeLeft;
    std::deque<Sample> _samples;
    QPointF _pressPos;
    bool _pressed = false;
    bool _horizontal = false;
};

}  // namespace kalvo
