// GridGallery: the photos of one record as a wrapping grid of square
// thumbnails. A tap opens a photo full screen, the play tile opens all of
// them as a slideshow; an optional limit marks the last tile shown "+N".
// It never changes the list of photos itself.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/pending.h"
#include "services/photos/image_source.h"

class QToolButton;

namespace kalvo {

class GalleryTile;

class GridGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 4;
    static constexpr int kSpacing = 4;
    static constexpr int kReservedPerTile = 16;
    static inline const QString kPlaceholder = QStringLiteral(":/assets/images/missing.png");

    struct Parameters {
        QString rowId;                                  // the appointment whose folder holds the photos
        QStringList names;                              // photo file names, in the order shown
        std::function<void(const QString&)> onDelete;   // set: each tile has a delete button
        int perRow = 1;
        qreal width = 0;
        std::optional<qreal> tileSide;                  // none: computed from width and perRow
        int maxItems = 0;                               // 0 shows all
        bool readOnly = false;
    };

    explicit GridGallery(Parameters parameters, QWidget* parent = nullptr);
    ~GridGallery() override;

    // (width - 16 * perRow) / perRow.
    static qreal computedSide(qreal width, int perRow);
    // How many photo tiles show for `count` photos.
    static int visibleCount(int count, int maxItems);
    // The "+N" number on the tile at maxItems - 1; 0 when there is no mark.
    static int overflowCount(int count, int maxItems);
    // The start name, then every other name in list order.
    static QStringList slideshowOrder(const QStringList& names, const QString& startName);

    qreal tileSide() const;
    const Parameters& parameters() const { return _parameters; }
    QList<GalleryTile*> tiles() const { return _tiles; }
    QToolButton* playButton() const { return _playButton; }
    // Every image this gallery has shown, released when it goes.
    const QList<ImageSource>& displayedImages() const { return _displayed; }

    // Loads the full photo behind the blocking dialog and opens the viewer.
    Pending<void> openSingleImage(const QString& name);
    // Loads every full photo and opens the slideshow, `startName` first.
    Pending<void> openSlideShow(const QString& startName);

    static QColor barrierColor() { return QColor(0, 0, 0, 230); }

private:
    GalleryTile* _buildSingleImage(int index);
    QWidget* buildPlayTile();
    void remember(const ImageSource& source);
    bool isStillShown() const;

    Parameters _parameters;
    QList<GalleryTile*> _tiles;
    QToolButton* _playButton = nullptr;
    QList<ImageSource> _displayed;
};

}  // namespace kalvo
