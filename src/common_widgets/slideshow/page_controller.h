// The page position of the viewer's pager, in pages (1.5 is half-way
// between the second and third page), and the animations that move it.
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>
#include <chrono>
#include <optional>

namespace kalvo {

class PageController : public QObject {
    Q_OBJECT
public:
    explicit PageController(int initialPage = 0, QObject* parent = nullptr);

    // False until a pager of some width shows the pages.
    bool hasPosition() const { return _viewportWidth > 0; }
    double page() const { return _page; }
    int viewportWidth() const { return _viewportWidth; }

    // Set by the pager: its width and its last page (none: unbounded).
    void setViewportWidth(int width);
    void setLastPage(std::optional<int> lastPage);

    // Moves at once, kept between the first and the last page; stops a
    // running animation.
    void jumpTo(double page);
    // Animates from the current position; a later call replaces a running
    // animation. A target beyond the first or last page stops there.
    void animateToPage(double page, std::chrono::milliseconds duration, const QEasingCurve& curve);
    bool isAnimating() const { return _animation.state() == QAbstractAnimation::Running; }
    void stopAnimation() { _animation.stop(); }

signals:
    void positionChanged(double page);

private:
    double clamped(double page) const;
    void setPage(double page);

    double _page;
    int _viewportWidth = 0;
    std::optional<int> _lastPage;
    QVariantAnimation _animation;
};

}  // namespace kalvo
