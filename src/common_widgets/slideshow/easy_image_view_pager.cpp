/*
 * Pages through a provider's photos, with the PageController's fractional position as the one
 * source of truth. Buttons, keys, the slideshow timer and horizontal drags only ask the controller
 * to move; its positionChanged signal then brings layoutPages and refreshCounter to place the
 * views and update the counter. Views are made when they come into sight and dropped when they
 * leave it. Each view reports its drags and its scale: the scale decides whether a horizontal drag
 * may turn pages, and vertical drags are passed on as signals.
 */
#include "common_widgets/slideshow/easy_image_view_pager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/border_color_transition.h"
#include "common_widgets/slideshow/easy_image_view.h"
#include "common_widgets/slideshow/interactive_viewer.h"
#include "common_widgets/slideshow/page_controller.h"
#include "common_widgets/slideshow/viewer_button.h"
#include "common_widgets/slideshow/viewer_curves.h"
#include "common_widgets/slideshow/zoomable_content.h"
#include "utils/timers.h"

namespace kalvo {

namespace {
// A release faster than this (pixels per second) turns the page.
constexpr qreal kFlingSpeed = 300;
constexpr int kOverlayMargin = 5;
constexpr int kButtonIconSize = 30;
}  // namespace

EasyImageViewPager::EasyImageViewPager(std::shared_ptr<const EasyImageProvider> provider, PageController* controller,
                                       bool infinitelyScrollable, QWidget* parent)
    : QWidget(parent), _provider(std::move(provider)), _controller(controller),
      _infinitelyScrollable(infinitelyScrollable) {
    setFocusPolicy(Qt::StrongFocus);
    // Pages count from 0, so three photos give a last page of 2; an endless pager sets none.
    _controller->setLastPage(_infinitelyScrollable ? std::nullopt
                                                   : std::optional<int>(_provider->imageCount() - 1));
    connect(_controller, &PageController::positionChanged, this, [this] {
        layoutPages();
        refreshCounter();
    });

    // The overlay widgets are created only in this branch, so the methods that use them test their
    // pointers first.
    if (showsControls()) {
        _counter = new AcrylicSurface(this);
        _counter->setObjectName(QStringLiteral("viewerCounter"));
        styleViewerSurface(_counter);
        auto* counterLayout = new QHBoxLayout(_counter);
        counterLayout->setContentsMargins(8, 4, 8, 4);
        _counterLabel = new QLabel(_counter);
        _counterLabel->setStyleSheet(QStringLiteral("color: white;"));
        counterLayout->addWidget(_counterLabel);

        _buttons = new QWidget(this);
        // Previous stays on the left in every language.
        _buttons->setLayoutDirection(Qt::LeftToRight);
        auto* row = new QHBoxLayout(_buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        const auto previousButton = makeViewerButton(QStringLiteral("chevronLeft"), Qt::white, kButtonIconSize, 0, _buttons);
        previousButton.button->setObjectName(QStringLiteral("viewerPrevious"));
        connect(previousButton.button, &QToolButton::clicked, this, &EasyImageViewPager::previous);
        // The play button gets no parent here because its surface is handed to the
        // BorderColorTransition, which takes its place in the row.
        const auto playButton = makeViewerButton(QStringLiteral("play"), QColor(Qt::gray), kButtonIconSize, 4, nullptr);
        playButton.button->setObjectName(QStringLiteral("viewerPlay"));
        connect(playButton.button, &QToolButton::clicked, this, &EasyImageViewPager::togglePlaying);
        _playBorder = new BorderColorTransition(playButton.surface, std::chrono::milliseconds(500), false, _buttons);
        const auto nextButton = makeViewerButton(QStringLiteral("chevronRight"), Qt::white, kButtonIconSize, 0, _buttons);
        nextButton.button->setObjectName(QStringLiteral("viewerNext"));
        connect(nextButton.button, &QToolButton::clicked, this, &EasyImageViewPager::next);
        row->addWidget(previousButton.surface);
        row->addWidget(_playBorder);
        row->addWidget(nextButton.surface);
    }

    _timer.setInterval(intervalOf(Interval::slideshowPage));
    // The timer runs whether or not the slideshow plays, and togglePlaying does not restart it.
    // The first turn after pressing play therefore comes at the next tick, which may be sooner
    // than a full interval.
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_playing) _controller->animateToPage(std::round(_controller->page()) + 1, kSlideshowAnimation, easeInOutCurve());
    });
    _timer.start();
    refreshCounter();
}

// A list of one photo gets no controls, nor does any provider that is not a MultiImageProvider,
// whatever its count.
bool EasyImageViewPager::showsControls() const {
    return dynamic_cast<const MultiImageProvider*>(_provider.get()) && _provider->imageCount() >= 2;
}

int EasyImageViewPager::pageIndex(int page) const {
    if (!_infinitelyScrollable) return page;
    const int n = _provider->imageCount();
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder: with three photos, page -1 gives 2 and page 7 gives 1.
    return ((page % n) + n) % n;
}

QString EasyImageViewPager::counterText() const {
    if (!showsControls()) return QString();
    const int n = _provider->imageCount();
    // Rounding switches the number halfway between two pages. With three photos, position 4.6
    // rounds to 5, and 5 % 3 + 1 shows 3/3.
    const long k = std::lround(_controller->page()) % n + 1;
    return QString::number(k) + "/" + QString::number(n);
}

EasyImageView* EasyImageViewPager::pageAt(int page) const {
    const auto it = _pages.find(page);
    return it == _pages.end() ? nullptr : it->second;
}

void EasyImageViewPager::previous() {
    _controller->animateToPage(std::floor(_controller->page()) - 1, kStepAnimation, easeInOutCurve());
}

void EasyImageViewPager::next() {
    _controller->animateToPage(std::floor(_controller->page()) + 1, kStepAnimation, easeInOutCurve());
}

void EasyImageViewPager::togglePlaying() {
    _playing = !_playing;
    if (_playBorder) _playBorder->setActive(_playing);
}

void EasyImageViewPager::keyPressEvent(QKeyEvent* event) {
    // Presses and their auto-repeats move; releases never do, so one press
    // moves exactly one page.
    const int key = event->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !_controller->hasPosition()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Steps from the nearest page, so a key pressed at 2.6 aims for 2 or 4. Other keys, and any
    // key before the controller has a position, go to the base class.
    const double from = std::round(_controller->page());
    _controller->animateToPage(key == Qt::Key_Left ? from - 1 : from + 1, kStepAnimation, easeInOutCurve());
    event->accept();
}

void EasyImageViewPager::resizeEvent(QResizeEvent*) {
    // The controller gets the new width before the pages are placed, so that both work from the
    // same width.
    _controller->setViewportWidth(width());
    layoutPages();
    placeOverlays();
}

void EasyImageViewPager::placeOverlays() {
    if (_counter) {
        _counter->adjustSize();
        _counter->move(kOverlayMargin, kOverlayMargin);
        // A newly created page is stacked above its older siblings, so the overlays have to be
        // raised again after each layout.
        _counter->raise();
    }
    if (_buttons) {
        _buttons->adjustSize();
        _buttons->move(kOverlayMargin, height() - _buttons->height() - kOverlayMargin);
        _buttons->raise();
    }
}

void EasyImageViewPager::refreshCounter() {
    if (!_counterLabel) return;
    _counterLabel->setText(counterText());
    // The text can change width, as from 9/10 to 10/10, and the surface has to follow it.
    _counter->adjustSize();
}

EasyImageView* EasyImageViewPager::createPage(int page) {
    const int index = pageIndex(page);
    // The view is keyed by page in _pages but built from the photo's index; in an endless pager,
    // two pages can show the same photo in separate views.
    auto* view = new EasyImageView(_provider->imageWidgetBuilder(index, nullptr), index, this);
    connect(view, &EasyImageView::scaleChanged, this, &EasyImageViewPager::onPageScale);
    InteractiveViewer* viewer = view->interactiveViewer();
    connect(viewer, &InteractiveViewer::tappedBeside, this, &EasyImageViewPager::tappedOutsidePhoto);
    // The source is recorded before beginDrag, for every orientation, so that layoutPages keeps
    // this view alive until endDrag clears it.
    connect(viewer, &InteractiveViewer::dragStarted, this, [this, view](Qt::Orientation orientation) {
        _dragSource = view;
        beginDrag(orientation);
    });
    connect(viewer, &InteractiveViewer::dragMoved, this, &EasyImageViewPager::dragBy);
    connect(viewer, &InteractiveViewer::dragEnded, this, &EasyImageViewPager::endDrag);
    view->show();
    return view;
}

void EasyImageViewPager::layoutPages() {
    // Without a width there is nothing to place; resizeEvent calls again once there is one.
    if (width() <= 0) return;
    const double position = _controller->page();
    const int first = static_cast<int>(std::floor(position));
    std::map<int, EasyImageView*> wanted;
    for (int page : {first, first + 1}) {
        if (page < 0 || (!_infinitelyScrollable && page >= _provider->imageCount())) continue;
        // At rest on a whole position the next page is entirely out of sight, so only one view is
        // needed.
        if (page == first + 1 && position == first) continue;
        auto it = _pages.find(page);
        wanted[page] = it != _pages.end() ? it->second : createPage(page);
    }
    // Pages out of view go with their zoom; the one being dragged stays
    // until the drag ends, since it holds the mouse.
    for (auto& [page, view] : _pages) {
        if (wanted.count(page)) continue;
        if (view == _dragSource) {
            wanted[page] = view;
            continue;
        }
        // Deletion waits for the event loop, because this can run inside a signal handler; hiding
        // takes the page off the screen at once.
        view->hide();
        view->deleteLater();
    }
    _pages = std::move(wanted);
    // At position 1.25 and width 400, page 1 stands at -100 and page 2 at 300.
    for (auto& [page, view] : _pages)
        view->setGeometry(static_cast<int>(std::lround((page - position) * width())), 0, width(), height());
    placeOverlays();
}

// The mode chosen here holds for the whole drag, so a scale reported midway does not change it. An
// ignored drag moves nothing and emits nothing.
void EasyImageViewPager::beginDrag(Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) {
        _drag = _pagingEnabled ? Drag::horizontal : Drag::ignored;
        // A running animation would go on moving the position against the pointer.
        if (_drag == Drag::horizontal) _controller->stopAnimation();
    } else {
        _drag = Drag::vertical;
        emit verticalDragStarted();
    }
}

void EasyImageViewPager::dragBy(QPointF delta) {
    // Dragging right goes back: 100 pixels at width 400 take the page from 2 to 1.75.
    if (_drag == Drag::horizontal && width() > 0)
        _controller->jumpTo(_controller->page() - delta.x() / width());
    else if (_drag == Drag::vertical)
        emit verticalDragMoved(delta.y());
}

void EasyImageViewPager::endDrag(QPointF velocity) {
    const Drag drag = _drag;
    _drag = Drag::none;
    if (drag == Drag::horizontal) {
        const double position = _controller->page();
        // A slow release settles on the nearest page. A fling left from 1.3 goes to 2 and a fling
        // right to 1. Using floor + 1 and ceil - 1 makes a fling from exactly 2 still turn, to 3
        // or 1.
        double target = std::round(position);
        if (velocity.x() < -kFlingSpeed) target = std::floor(position) + 1;
        if (velocity.x() > kFlingSpeed) target = std::ceil(position) - 1;
        _controller->animateToPage(target, kSnapAnimation, easeOutCurve());
    } else if (drag == Drag::vertical) {
        emit verticalDragEnded(velocity.y());
    }
    // Cleared before the layout, so that a dragged page now out of view is dropped like the
    // others.
    _dragSource.clear();
    layoutPages();
}

void EasyImageViewPager::onPageScale(qreal scale) {
    emit scaleReported(scale);
    // Paging is allowed only without zoom; on an enlarged photo beginDrag marks a horizontal drag
    // as ignored.
    _pagingEnabled = scale <= 1;  // false for NaN too
}

}  // namespace kalvo
