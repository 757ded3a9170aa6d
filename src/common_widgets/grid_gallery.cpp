/*
 * Shows a record's photos as a block of tiles that is built once in the constructor and opens them
 * full screen on a tap. Tile signals and the play button lead to openSingleImage or openSlideShow,
 * which put up a blocking dialog, load through getImage, close the dialog and then show a viewer
 * if the gallery is still visible. Images drawn by a tile or handed to a viewer are collected in
 * _displayed, and the destructor evicts that list.
 */
#include "common_widgets/grid_gallery.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common_widgets/dialogs/loading_blocking_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/gallery_tile.h"
#include "common_widgets/icons.h"
#include "common_widgets/slideshow/easy_image_provider.h"
#include "common_widgets/slideshow/image_viewer.h"
#include "services/localization/localization.h"
#include "services/photos/photo_files.h"

namespace kalvo {

// A width of 400 with 4 per row gives (400 - 64) / 4 = 84. perRow must be above zero because it
// divides, and the width must exceed 16 per tile for a positive side.
qreal GridGallery::computedSide(qreal width, int perRow) {
    return (width - kReservedPerTile * perRow) / perRow;
}

int GridGallery::visibleCount(int count, int maxItems) { return maxItems > 0 ? std::min(count, maxItems) : count; }

// The photo under the mark counts as not seen, hence the + 1: with 10 photos and a limit of 4,
// three tiles stay clear and the fourth says 10 - 4 + 1 = 7.
int GridGallery::overflowCount(int count, int maxItems) {
    return maxItems > 0 && count > maxItems ? count - maxItems + 1 : 0;
}

// Names a, b, c started at b give b, a, c. The start name goes in without a check that the list
// holds it, and its repeats are dropped.
QStringList GridGallery::slideshowOrder(const QStringList& names, const QString& startName) {
    QStringList order{startName};
    for (const QString& name : names)
        if (name != startName) order << name;
    return order;
}

GridGallery::GridGallery(Parameters parameters, QWidget* parent) : QWidget(parent), _parameters(std::move(parameters)) {
    setObjectName(QStringLiteral("gridGallery"));
    // Fixed before the tiles are laid out, because the height at the end is worked out from
    // width().
    setFixedWidth(static_cast<int>(std::lround(_parameters.width)));
    auto* flow = new FlowLayout(this, kSpacing, kSpacing);
    flow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    const int count = static_cast<int>(_parameters.names.size());
    for (int i = 0; i < visibleCount(count, _parameters.maxItems); ++i) flow->addWidget(_buildSingleImage(i));
    // Counts all photos, not the visible ones, so a limit of 1 with three photos still gets a play
    // tile. Its click handler takes names.first(), which this condition guarantees to exist.
    if (count > 1) flow->addWidget(buildPlayTile());
    // The width is fixed, so the wrapped rows decide the height.
    setFixedHeight(flow->heightForWidth(width()));
}

GridGallery::~GridGallery() {
    // The handles stay in the photo storage's cache; only their pixels go.
    for (const ImageSource& source : _displayed) source.evict();
}

qreal GridGallery::tileSide() const {
    return _parameters.tileSide.value_or(computedSide(_parameters.width, _parameters.perRow));
}

GalleryTile* GridGallery::_buildSingleImage(int index) {
    const QString& name = _parameters.names.at(index);
    const int count = static_cast<int>(_parameters.names.size());
    // With no limit, maxItems is 0 and the index is compared with -1, so no tile is marked.
    const int mark = index == _parameters.maxItems - 1 ? overflowCount(count, _parameters.maxItems) : 0;
    const bool deletable = _parameters.onDelete && !_parameters.readOnly;
    auto* tile = new GalleryTile(_parameters.rowId, name, static_cast<int>(std::floor(tileSide())), deletable, mark, this);
    // Thumbnails count as displayed images too, so the destructor also evicts them.
    connect(tile, &GalleryTile::thumbnailShown, this, &GridGallery::remember);
    connect(tile, &GalleryTile::opened, this, [this](const QString& n) { openSingleImage(n); });
    connect(tile, &GalleryTile::deleteRequested, this, [this](const QString& n) {
        if (_parameters.onDelete) _parameters.onDelete(n);
    });
    _tiles << tile;
    return tile;
}

QWidget* GridGallery::buildPlayTile() {
    const int side = static_cast<int>(std::floor(tileSide()));
    // Half the computed side even when tileSide is given, so an explicit side resizes the button
    // but not its icon.
    const int iconSide = static_cast<int>(std::floor(computedSide(_parameters.width, _parameters.perRow) / 2));
    _playButton = new QToolButton(this);
    _playButton->setObjectName(QStringLiteral("galleryPlay"));
    _playButton->setFixedSize(side, side);
    _playButton->setIcon(Icons::icon(QStringLiteral("play"), Qt::white));
    _playButton->setIconSize(QSize(iconSide, iconSide));
    _playButton->setCursor(Qt::PointingHandCursor);
    _playButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(50,49,48,204); border: none;"
                                              " border-radius: %1px; }"
                                              "QToolButton:hover { background: rgba(70,69,68,220); }")
                                   .arg(GalleryTile::kRadius));
    connect(_playButton, &QToolButton::clicked, this, [this] { openSlideShow(_parameters.names.first()); });
    return _playButton;
}

// Keeps each source once, so reopening a photo does not lengthen the list.
void GridGallery::remember(const ImageSource& source) {
    if (!_displayed.contains(source)) _displayed << source;
}

// Also false when a parent is hidden, for example after a switch to another page.
bool GridGallery::isStillShown() const { return isVisible(); }

Pending<void> GridGallery::openSingleImage(const QString& name) {
    ContentDialog* loading = showLoadingBlockingDialog(this, txt(QStringLiteral("gettingImages")));
    // The viewer step below is chained to what finally returns, so it comes after the step that
    // closes the dialog.
    const Pending<std::optional<ImageSource>> found =
        getImage(_parameters.rowId, name, false).finally(loading, [loading] { loading->closeWith(0); });
    // The viewer opens only while the gallery is shown; the result settles
    // either way.
    found.then(this, [this](const std::optional<ImageSource>& image) {
        if (!isStillShown()) return;
        const ImageSource shown = image.value_or(ImageSource(kPlaceholder));
        remember(shown);
        showImageViewer(this, shown, barrierColor());
    });
    return found.discardValue();
}

Pending<void> GridGallery::openSlideShow(const QString& startName) {
    ContentDialog* loading = showLoadingBlockingDialog(this, txt(QStringLiteral("gettingImages")));
    // Built from the full list of names, so photos behind the "+N" mark are loaded and shown as
    // well.
    const QStringList order = slideshowOrder(_parameters.names, startName);
    // One slot per name, filled by index, so the order of arrival does not change the order of the
    // slides. The callbacks share ownership of the list and do not use the gallery, so a late load
    // still has somewhere to write.
    auto images = std::make_shared<QList<ImageSource>>(order.size());
    std::vector<Pending<void>> all;
    for (int i = 0; i < order.size(); ++i) {
        all.push_back(getImage(_parameters.rowId, order.at(i), false).then([images, i](const std::optional<ImageSource>& found) {
            (*images)[i] = found.value_or(ImageSource(kPlaceholder));
        }));
    }
    const Pending<void> loaded = whenAll(all).finally(loading, [loading] { loading->closeWith(0); });
    // As for a single photo.
    loaded.then(this, [this, images] {
        if (!isStillShown() || images->isEmpty()) return;
        for (const ImageSource& image : *images) remember(image);
        showImageViewerPager(this, std::make_shared<const MultiImageProvider>(*images), barrierColor(), true);
    });
    return loaded;
}

}  // namespace kalvo
