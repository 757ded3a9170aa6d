/*
 * Keeps the page position within its limits and moves it at once or by animation. Jumps, animation
 * ticks and new limits all end in setPage(), which clamps the value and emits only when it really
 * changed.
 */
#include "common_widgets/slideshow/page_controller.h"

#include <algorithm>

namespace kalvo {

PageController::PageController(int initialPage, QObject* parent) : QObject(parent), _page(initialPage) {
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPage(value.toDouble()); });
}

void PageController::setViewportWidth(int width) { _viewportWidth = width; }

void PageController::setLastPage(std::optional<int> lastPage) {
    _lastPage = lastPage;
    // Applies the new limit at once: at page 4, a last page of 2 pulls the position back to 2.
    setPage(clamped(_page));
}

double PageController::clamped(double page) const {
    page = std::max(0.0, page);
    if (_lastPage) page = std::min<double>(page, *_lastPage);
    return page;
}

void PageController::setPage(double page) {
    page = clamped(page);
    if (page == _page) return;
    _page = page;
    emit positionChanged(_page);
}

void PageController::jumpTo(double page) {
    // Stopped first, or the next animation tick would overwrite the jump.
    _animation.stop();
    setPage(page);
}

void PageController::animateToPage(double page, std::chrono::milliseconds duration, const QEasingCurve& curve) {
    _animation.stop();
    // Clamping the target first spreads the whole duration over the real distance: from 4.5 with
    // last page 5, a request for 7 eases to 5.
    const double target = clamped(page);
    if (target == _page) return;
    _animation.setStartValue(_page);
    _animation.setEndValue(target);
    _animation.setDuration(static_cast<int>(duration.count()));
    _animation.setEasingCurve(curve);
    _animation.start();
}

}  // namespace kalvo
