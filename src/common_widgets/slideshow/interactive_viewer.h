// The zoom-and-pan area of one viewer page: wheel and pinch zoom between a
// minimum and a maximum scale, panning while zoomed, double-click and tap
// detection. Drags of an unzoomed photo are handed on (paging, dismissal).
#pragma once

#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QWidget>
#include <deque>

namespace kalvo {

class ZoomableContent;

class InteractiveViewer : public QWidget {
    Q_OBJECT
public:
    InteractiveViewer(ZoomableContent* content, qreal minScale, qreal maxScale, QWidget* parent = nullptr);

    const QTransform& transformation() const { return _transform; }
    void setTransformation(const QTransform& transform);
    ZoomableContent* content() const { return _content; }

    // The largest scale of a matrix along any axis.
    static qreal scaleOf(const QTransform& transform);
    qreal currentScale() const { return scaleOf(_transform); }
    // A single tap beside the content waits to see whether a double click
    // follows.
    bool isTapPending() const { return _tapTimer.isActive(); }

signals:
    // A pinch, pan or wheel interaction ended.
    void interactionEnded();
    // The press of a double click, at its point in content coordinates.
    void doubleTapDown(QPointF contentPoint);
    void doubleTap();
    // A single tap beside the drawn content, once no double click followed.
    void tappedBeside();
    // A drag of the unzoomed content: its main direction, then its steps
    // and the speed (pixels per second) at release.
    void dragStarted(Qt::Orientation orientation);
    void dragMoved(QPointF delta);
    void dragEnded(QPointF velocity);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Gesture { none, pending, pan, drag, doubleClick };

    void zoomAbout(QPointF viewportPoint, qreal factor);
    QTransform bounded(const QTransform& transform) const;
    QPointF releaseVelocity() const;

    ZoomableContent* _content;
    qreal _minScale;
    qreal _maxScale;
    QTransform _transform;

    Gesture _gesture = Gesture::none;
    QPointF _pressPoint;
    QPointF _lastPoint;
    std::deque<std::pair<qint64, QPointF>> _samples;  // event time stamps (ms) and points
    QTimer _tapTimer;
};

}  // namespace kalvo
