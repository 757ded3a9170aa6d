// The viewer's content: the pager with its close button, inside an area
// that a downward swipe drags away to close the viewer.
#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <memory>

namespace kalvo {

class EasyImageProvider;
class EasyImageViewPager;
class PageController;

class EasyImageViewerDismissibleDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kMovementDuration{200};
    // Dragged further than this share of the height, the viewer closes.
    static constexpr qreal kDismissThreshold = 0.4;
    // Released moving down faster than this (pixels per second), it closes.
    static constexpr qreal kDismissFlingSpeed = 700;

    EasyImageViewerDismissibleDialog(std::shared_ptr<const EasyImageProvider> source, bool infinitelyScrollable,
                                     QWidget* parent = nullptr);

    EasyImageViewPager* pager() const { return _pager; }
    PageController* pageController() const { return _pageController; }
    // Whether a downward swipe closes the viewer now.
    bool canDismiss() const { return _dismissDown; }

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onScale(qreal scale);
    void placeArea(qreal offset);
    void onDragMoved(qreal dy);
    void onDragEnded(qreal velocity);

    PageController* _pageController;
    QWidget* _area;
    EasyImageViewPager* _pager;
    QWidget* _closeButton;
    bool _dismissDown = true;
    bool _dragging = false;
    qreal _offset = 0;
    QVariantAnimation _settle;
};

}  // namespace kalvo
