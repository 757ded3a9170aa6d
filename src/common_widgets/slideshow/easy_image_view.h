// One page of the viewer: the zoomable, pannable photo with double-click
// zoom to 2x about the clicked point and back.
#pragma once

#include <QTransform>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

namespace kalvo {

class InteractiveViewer;
class ZoomableContent;

class EasyImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMinScale = 1;
    static constexpr qreal kMaxScale = 5;
    static constexpr std::chrono::milliseconds kDoubleTapDuration{200};

    // `content` is the photo's view; `index` the photo's place in its source.
    EasyImageView(ZoomableContent* content, int index, QWidget* parent = nullptr);

    InteractiveViewer* interactiveViewer() const { return _viewer; }
    const QTransform& transformation() const;
    qreal zoom() const;
    bool isAnimating() const { return _animation.state() == QAbstractAnimation::Running; }

signals:
    // The zoom factor, after every interaction and double-click animation.
    void scaleChanged(qreal scale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void runDoubleTapZoom();
    void reportScale();

    QWidget* _sizedBox;
    InteractiveViewer* _viewer;
    QVariantAnimation _animation;
    QTransform _tweenBegin;
    QTransform _tweenEnd;
    QPointF _lastDoubleTapPosition;
};

}  // namespace kalvo
