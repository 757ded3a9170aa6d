/*
 * Turns a photo's index into its image and the image into a view. The subclasses supply the image
 * through imageBuilder and check the index there, so a bad index throws out of imageWidgetBuilder
 * too and no view is returned.
 */
#include "common_widgets/slideshow/easy_image_provider.h"

#include "common_widgets/progress_ring.h"
#include "common_widgets/slideshow/image_source_view.h"
#include "common_widgets/slideshow/viewer_curves.h"

namespace kalvo {

QEasingCurve EasyImageProvider::fadeInCurve() const { return easeOutCurve(); }

ZoomableContent* EasyImageProvider::imageWidgetBuilder(int index, QWidget* parent) const {
    return new ImageSourceView(imageBuilder(index), fadeInDuration(), fadeInCurve(), parent);
}

QWidget* EasyImageProvider::progressIndicatorWidgetBuilder(int, std::optional<double>, QWidget* parent) const {
    // Photo files report no loading progress, so the ring always turns.
    return new ProgressRing(parent);
}

ImageSource SingleImageProvider::imageBuilder(int index) const {
    if (index != 0) throw InvalidArgumentError(QStringLiteral("index"), QStringLiteral("The index value must only be 0."));
    return _image;
}

MultiImageProvider::MultiImageProvider(QList<ImageSource> imageProviders)
    : _imageProviders(std::move(imageProviders)) {
    // The check reads the member because the parameter has been moved from. It guarantees at least
    // one photo, so the default initial index 0 is valid and the pager can take a remainder by the
    // count.
    if (_imageProviders.isEmpty())
        throw InvalidArgumentError(QStringLiteral("initialIndex"),
                                   "The initialIndex value must be between 0 and " +
                                       QString::number(_imageProviders.size() - 1) + ".");
}

ImageSource MultiImageProvider::imageBuilder(int index) const {
    // The count itself is already outside: three photos accept 0 to 2.
    if (index < 0 || index >= _imageProviders.size())
        throw InvalidArgumentError(QStringLiteral("index"), "The index value must be between 0 and " +
                                                                QString::number(_imageProviders.size() - 1) + ".");
    return _imageProviders.at(index);
}

}  // namespace kalvo
