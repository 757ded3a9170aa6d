/*
 * Shows one record at a time and paints it from the fields that showItem leaves behind. showItem
 * also turns the record into a picture key; a changed key drops the old picture and subscribes for
 * the new one. The reply comes back later and is kept only if its key is still the one asked for,
 * since the cell may show another record by then. paintEvent just draws what is there at that
 * moment, so each change ends in update().
 */
#include "common_widgets/data_table/data_table_title_cell.h"

#include <QPainter>
#include <QPainterPath>

#include "common_widgets/icons.h"
#include "services/photos/photo_files.h"
#include "utils/colors.h"
#include "utils/text_direction.h"

namespace kalvo {

namespace {

constexpr int kWidth = 200;
constexpr qreal kMaxTitleWidth = 130;
constexpr int kTitleBoxHeight = 28;
constexpr int kGap = 6;

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

}  // namespace

DataTableTitleCell::DataTableTitleCell(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

DataTableTitleCell::~DataTableTitleCell() { dropPicture(); }

void DataTableTitleCell::showItem(const DataTableItem& item, bool compact) {
    const bool resized = compact != _compact;
    _title = item.title;
    _archived = item.archived;
    _compact = compact;
    setObjectName(item.id);
    setToolTip(item.title);
    // A dot has no room for a picture.
    if (item.avatar && !compact)
        askForPicture(item.imageRowId.value_or(item.id), *item.avatar);
    else
        askForPicture(QString(), QString());
    // Only `compact` changes the radius, and with it the size hint, so a new title alone needs no
    // new layout.
    if (resized) updateGeometry();
    update();
}

// Resetting to an empty source after the eviction makes a second call harmless.
void DataTableTitleCell::dropPicture() {
    if (!_picture.isNull()) _picture.evict();
    _picture = ImageSource();
}

void DataTableTitleCell::askForPicture(const QString& rowId, const QString& name) {
    const QString key = name.isEmpty() ? QString() : rowId + QLatin1Char('/') + name;
    // Showing the same record again keeps its picture and asks for nothing.
    if (key == _askedKey) return;
    // The cell now shows another record: the last one's picture goes.
    _askedKey = key;
    // The key is already set at this point, so a reply that came during subscribe() would still
    // pass the check below.
    dropPicture();
    if (key.isEmpty()) return;
    getImage(rowId, name).subscribe(
        this,
        [this, key](const std::optional<ImageSource>& image) {
            if (key != _askedKey) return;
            dropPicture();
            if (image) _picture = *image;
            update();
        },
        [](std::exception_ptr) {});
}

// The full circle needs 2 * 20 + 2 = 42 in height; the compact one would need 4, so there the
// title box decides with 28.
QSize DataTableTitleCell::sizeHint() const {
    return {kWidth, std::max(kTitleBoxHeight, int(2 * radius() + 2))};
}

void DataTableTitleCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = palette().color(QPalette::WindowText);
    const QColor color = _archived ? withAlpha(base, 0.2) : QColor(getDeterministicItem(colorsWithoutYellow(), _title).normal);

    // Laid out for left-to-right and mirrored for right-to-left languages,
    // so the circle always leads.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // With a width of 200, a box from 47 to 177 lands at 23 to 153 when mirrored.
    auto place = [&](const QRectF& r) {
        return mirrored ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const qreal r = radius();
    const QRectF circle = place(QRectF(1, height() / 2.0 - r, 2 * r, 2 * r));
    const QPointF centre = circle.center();
    p.setPen(QPen(color, 1));
    p.setBrush(color);
    p.drawEllipse(centre, r, r);
    // An archived record shows the archive icon even when its picture is in.
    const QImage picture = _picture.isNull() || _archived ? QImage() : _picture.image();
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipPath(clip);
        // Fills the circle without distortion: a 200x100 picture in the 40x40 circle becomes
        // 80x40, and the clip cuts 20 off each side.
        const QSizeF scaled = QSizeF(picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(centre.x() - scaled.width() / 2, centre.y() - scaled.height() / 2, scaled.width(),
                           scaled.height()),
                    picture);
        p.restore();
    } else if (_archived && r >= 8) {
        const int s = int(r);
        p.drawPixmap(QPointF(centre.x() - s / 2.0, centre.y() - s / 2.0),
                     Icons::icon(QStringLiteral("archive"), Qt::white).pixmap(s, s));
    } else if (r >= 8) {
        QFont f = font();
        f.setPixelSize(int(r * 0.9));
        p.setFont(f);
        p.setPen(Qt::white);
        const QString letter = (_title.isEmpty() ? QString() : _title.left(1)) + QLatin1Char(' ');
        p.drawText(circle, Qt::AlignCenter, letter.trimmed());
    }

    const qreal left = 2 * r + 1 + kGap;
    // Full size starts the box at 47 and leaves 153 of 200, so the 130 limit holds; a cell 150
    // wide would get 103.
    const qreal boxWidth = std::min(kMaxTitleWidth, width() - left);
    const QRectF box = place(QRectF(left, (height() - kTitleBoxHeight) / 2.0, boxWidth, kTitleBoxHeight));
    p.setPen(QPen(withAlpha(color, 0.25), 0.5));
    p.setBrush(withAlpha(color, 0.05));
    p.drawRoundedRect(box, 5, 5);
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(base);
    const QRectF textBox = box.adjusted(6, 0, -6, 0);
    // At the leading edge, in the title's own direction: a cut Latin name ends in "…" on its right.
    const QString shown = QFontMetrics(f).elidedText(_title, Qt::ElideRight, int(textBox.width()));
    p.drawText(textBox, Qt::AlignVCenter | leadingEdge(layoutDirection()) | ownDirectionFlag(shown, layoutDirection()),
               shown);
}

}  // namespace kalvo
