// The viewer's pager: a row of pages driven by a page controller, endless
// when asked, with the position counter, previous/play/next buttons, the
// arrow keys and the slideshow timer.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <map>
#include <memory>

#include "common_widgets/slideshow/easy_image_provider.h"

class QLabel;
class QToolButton;

namespace kalvo {

class AcrylicSurface;
class BorderColorTransition;
class EasyImageView;
class PageController;

class EasyImageViewPager : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSlideshowAnimation{800};
    static constexpr std::chrono::milliseconds kStepAnimation{200};
    static constexpr std::chrono::milliseconds kSnapAnimation{300};

    EasyImageViewPager(std::shared_ptr<const EasyImageProvider> provider, PageController* controller,
                       bool infinitelyScrollable, QWidget* parent = nullptr);

    bool isPlaying() const { return _playing; }
    bool isPagingEnabled() const { return _pagingEnabled; }
    // The photo index shown on page `page`.
    int pageIndex(int page) const;
    // "k/n", or "" when the counter is not shown.
    QString counterText() const;
    // The page widget of a page index, while it is on screen.
    EasyImageView* pageAt(int page) const;
    PageController* controller() const { return _controller; }
    const QTimer& slideshowTimer() const { return _timer; }

    void previous();
    void next();
    void togglePlaying();

signals:
    // Every zoom factor that a page reports, before the pager acts on it.
    void scaleReported(qreal scale);
    // A tap on the ground beside the photo.
    void tappedOutsidePhoto();
    // A vertical drag of the unzoomed photo: start, steps, speed at release.
    void verticalDragStarted();
    void verticalDragMoved(qreal dy);
    void verticalDragEnded(qreal velocityY);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool showsControls() const;
    void onPageScale(qreal scale);
    void layoutPages();
    EasyImageView* createPage(int page);
    void beginDrag(Qt::Orientation orientation);
    void dragBy(QPointF delta);
    void endDrag(QPointF velocity);
    void refreshCounter();
    void placeOverlays();

    std::shared_ptr<const EasyImageProvider> _provider;
    PageController* _controller;
    bool _infinitelyScrollable;
    bool _pagingEnabled = true;
    bool _playing = false;
    QTimer _timer;

    std::map<int, EasyImageView*> _pages;
    QPointer<EasyImageView> _dragSource;
    enum class Drag { none, horizontal, vertical, ignored } _drag = Drag::none;

    AcrylicSurface* _counter = nullptr;
    QLabel* _counterLabel = nullptr;
    QWidget* _buttons = nullptr;
    BorderColorTransition* _playBorder = nullptr;
};

}  // namespace kalvo
