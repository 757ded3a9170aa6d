/*
 * Holds the pager and the close button in one area that follows a downward drag, then either asks
 * to be closed or slides back. Signals of the pager drive it: the reported scale decides whether a
 * drag may dismiss, the drag steps shift the area, and the release weighs distance and speed. The
 * drag steps and the settle animation both write the same offset, so they must not run together.
 * Closing is only requested by a signal; the receiver does it.
 */
#include "common_widgets/slideshow/easy_image_viewer_dismissible_dialog.h"

#include <QToolButton>
#include <cmath>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/slideshow/easy_image_view_pager.h"
#include "common_widgets/slideshow/page_controller.h"
#include "common_widgets/slideshow/viewer_button.h"

namespace kalvo {

namespace {
constexpr int kCloseMargin = 5;
constexpr int kCloseIconSize = 20;
}  // namespace

EasyImageViewerDismissibleDialog::EasyImageViewerDismissibleDialog(std::shared_ptr<const EasyImageProvider> source,
                                                                   bool infinitelyScrollable, QWidget* parent)
    : QWidget(parent), _pageController(new PageController(0, this)) {
    _area = new QWidget(this);
    _area->setObjectName(QStringLiteral("dismissible_easy_image_viewer_dialog"));
    _pager = new EasyImageViewPager(std::move(source), _pageController, infinitelyScrollable, _area);

    const auto close = makeViewerButton(QStringLiteral("close"), Qt::white, kCloseIconSize, 6, _area);
    close.button->setObjectName(QStringLiteral("viewerClose"));
    _closeButton = close.surface;
    connect(close.button, &QToolButton::clicked, this, &EasyImageViewerDismissibleDialog::closeRequested);

    connect(_pager, &EasyImageViewPager::scaleReported, this, &EasyImageViewerDismissibleDialog::onScale);
    connect(_pager, &EasyImageViewPager::tappedOutsidePhoto, this, &EasyImageViewerDismissibleDialog::closeRequested);
    connect(_pager, &EasyImageViewPager::verticalDragStarted, this, [this] {
        // Decided once per drag, so a scale reported midway does not change a drag under way.
        // Stopping the animation lets the new drag go on from where the area is now.
        _dragging = _dismissDown;
        if (_dragging) _settle.stop();
    });
    connect(_pager, &EasyImageViewPager::verticalDragMoved, this, &EasyImageViewerDismissibleDialog::onDragMoved);
    connect(_pager, &EasyImageViewPager::verticalDragEnded, this, &EasyImageViewerDismissibleDialog::onDragEnded);

    _settle.setDuration(static_cast<int>(kMovementDuration.count()));
    _settle.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { placeArea(v.toReal()); });
}

void EasyImageViewerDismissibleDialog::onScale(qreal scale) {
    // Zoomed in, a downward drag pans the photo instead.
    _dismissDown = !(scale > 1 || std::isnan(scale));
}

void EasyImageViewerDismissibleDialog::resizeEvent(QResizeEvent*) {
    placeArea(_offset);
    _pager->setGeometry(_area->rect());
    _closeButton->adjustSize();
    _closeButton->move(_area->width() - _closeButton->width() - kCloseMargin, kCloseMargin);
    _closeButton->raise();
}

void EasyImageViewerDismissibleDialog::placeArea(qreal offset) {
    _offset = offset;
    // Only the drawn position is rounded; _offset keeps its fraction, so slow drags of less than a
    // pixel per step still add up.
    _area->setGeometry(0, static_cast<int>(std::lround(offset)), width(), height());
}

void EasyImageViewerDismissibleDialog::onDragMoved(qreal dy) {
    if (!_dragging) return;
    // An upward step can take back a downward one but not lift the area above its resting place:
    // offset 30 with a step of -50 gives 0.
    placeArea(std::max<qreal>(0, _offset + dy));
}

void EasyImageViewerDismissibleDialog::onDragEnded(qreal velocity) {
    if (!_dragging) return;
    _dragging = false;
    // In a viewer 800 pixels high, the distance rule needs more than 320 pixels; a shorter drag
    // still closes when released fast enough downward.
    if (_offset > kDismissThreshold * height() || velocity > kDismissFlingSpeed) {
        emit closeRequested();
        return;
    }
    _settle.setStartValue(_offset);
    _settle.setEndValue(0.0);
    _settle.start();
}

}  // namespace kalvo
