/*
 * Shows one photo as a square tile: a progress ring until its thumbnail arrives, then the picture
 * cropped to rounded corners. The constructor lays out the ring, an optional delete button and an
 * optional veil with the count of further photos, then subscribes to getImage. Its answer goes to
 * showThumbnail, which keeps the source, hides the ring and asks for a repaint. Clicks come back
 * out as signals carrying the photo's name, so the owner does the opening and deleting.
 */
#include "common_widgets/gallery_tile.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/icons.h"
#include "common_widgets/progress_ring.h"
#include "services/photos/photo_files.h"

namespace kalvo {

namespace {

// The veil over the last photo shown: white at 30 %, a fine white border.
class OverflowMark : public QWidget {
public:
    OverflowMark(int count, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("galleryOverflowMark"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel("+" + QString::number(count), this);
        label->setObjectName(QStringLiteral("galleryOverflowText"));
        QFont font = label->font();
        font.setPixelSize(18);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(6);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 50));
        // The effect belongs to the whole mark, so the shadow falls from everything it draws, veil
        // and number alike.
        setGraphicsEffect(shadow);
        setAttribute(Qt::WA_TransparentForMouseEvents);  // the tile takes the tap
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 0.4));
        p.setBrush(QColor(255, 255, 255, 77));
        // The inset is half the pen's width of 0.4, which keeps the border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.2, 0.2, -0.2, -0.2), GalleryTile::kRadius, GalleryTile::kRadius);
    }
};

}  // namespace

GalleryTile::GalleryTile(const QString& rowId, const QString& name, int side, bool deletable, int overflowCount,
                         QWidget* parent)
    : QWidget(parent), _name(name) {
    setObjectName("galleryTile_" + name);
    // With the side fixed, the children below are placed once, by plain arithmetic, and need no
    // handling of resizes.
    setFixedSize(side, side);

    _ring = new ProgressRing(this);
    // At most half the tile: a side of 100 gives a ring of 32 placed at 34, a side of 40 one of 20
    // placed at 10.
    const int ringSide = std::min(32, side / 2);
    _ring->setGeometry((side - ringSide) / 2, (side - ringSide) / 2, ringSide, ringSide);

    if (deletable) {
        auto* surface = new AcrylicSurface(this);
        surface->setRadius(4);
        auto* layout = new QVBoxLayout(surface);
        layout->setContentsMargins(0, 0, 0, 0);
        _deleteButton = new QToolButton(surface);
        _deleteButton->setObjectName(QStringLiteral("galleryDelete"));
        _deleteButton->setIcon(Icons::icon(QStringLiteral("delete")));
        _deleteButton->setIconSize(QSize(14, 14));
        _deleteButton->setAutoRaise(true);
        _deleteButton->setCursor(Qt::PointingHandCursor);
        layout->addWidget(_deleteButton);
        // Settles the surface's width, which the next line needs to leave 4 pixels to the right
        // edge: a surface 24 wide on a tile of 100 goes to x 72.
        surface->adjustSize();
        surface->move(side - surface->width() - 4, 4);
        connect(_deleteButton, &QToolButton::clicked, this, [this] { emit deleteRequested(_name); });
    }
    if (overflowCount > 0) {
        _mark = new OverflowMark(overflowCount, this);
        _mark->setGeometry(rect());
    }
    // The veil was made after the button's surface and so lies above it; raising the surface keeps
    // the button visible on a tile that has both.
    if (_deleteButton) _deleteButton->parentWidget()->raise();

    // The subscription is given the tile as its context. A missing source and an error both change
    // nothing, so the ring goes on turning.
    getImage(rowId, name).subscribe(
        this,
        [this](const std::optional<ImageSource>& source) {
            if (source) showThumbnail(*source);
        },
        [](std::exception_ptr) {});
}

void GalleryTile::showThumbnail(const ImageSource& source) {
    // An unreadable thumbnail counts as none: the ring stays.
    if (source.image().isNull()) return;
    // Stored before the signal goes out, so a listener finds the tile already holding its picture.
    _thumbnail = source;
    _ring->hide();
    emit thumbnailShown(source);
    update();
}

void GalleryTile::paintEvent(QPaintEvent*) {
    // Until there is a thumbnail the tile paints nothing itself; only its children show.
    if (!_thumbnail) return;
    const QImage image = _thumbnail->image();
    if (image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.setClipPath(clip);
    // Cover the square, cropping what overflows.
    const QSizeF covered = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    // An image of 200 by 100 on a tile of 80 scales to 160 by 80 and is drawn from x -40, so 40
    // pixels are cut off on both sides and the middle stays.
    p.drawImage(QRectF(QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered), image);
}

// Accepting the left press makes the tile receive the matching release; presses of other buttons
// pass on to the parent.
void GalleryTile::mousePressEvent(QMouseEvent* event) { event->setAccepted(event->button() == Qt::LeftButton); }

void GalleryTile::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the tile before letting go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Without a thumbnail only the mark reacts.
    if (_thumbnail || _mark) emit opened(_name);
}

}  // namespace kalvo
