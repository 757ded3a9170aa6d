/*
 * Draws a record as a round avatar and its title in a tinted box, both in one colour. The record
 * is read from _source at each use, so nothing derived from it is stored except the text
 * measurements, kept in _measured for one title, and the picture. paintEvent drives the rest: it
 * asks for the picture if the record names a new one, draws with what is there, and is run again
 * by update() when the answer arrives. The size methods and the painting share fullBoxWidth and
 * titleBox, so a change to the geometry must keep them in step.
 */
#include "common_widgets/item_title.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <utility>

#include "common_widgets/font_key.h"
#include "common_widgets/icons.h"
#include "common_widgets/kept_values.h"
#include "common_widgets/theme.h"
#include "services/photos/photo_files.h"
#include "utils/colors.h"
#include "utils/text_direction.h"

namespace kalvo {

namespace {
constexpr qreal kGap = 8;
constexpr qreal kBoxPadding = 8;

// A title's width and the font's height, kept by font and title: the same
// doctors and patients head many cards and rows.
std::pair<qreal, qreal> titleMetrics(const QFont& font, const QString& title) {
    // The font is part of the key because the same title has another width in another font or
    // size.
    static KeptValues<std::pair<FontKey, QString>, std::pair<qreal, qreal>> known(2048);
    return known.get({FontKey::of(font), title}, [&] {
        const QFontMetricsF fm(font);
        return std::pair{fm.horizontalAdvance(title), fm.height()};
    });
}

}  // namespace

ItemTitle::ItemTitle(RecordTitleSource source, qreal radius, qreal maxWidth, const QString& icon,
                     std::optional<QColor> color, std::optional<qreal> fontSize, QWidget* parent)
    : QWidget(parent),
      _source(std::move(source)),
      _radius(radius),
      _maxWidth(maxWidth),
      _icon(icon),
      _color(std::move(color)),
      _fontSize(fontSize.value_or(kDefaultFontSize)) {
    setObjectName(QStringLiteral("itemTitle"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The source holds its own copy of the record, so a later change to the caller's object shows only
// through setRecord.
ItemTitle::ItemTitle(const RecordTitle& record, qreal radius, qreal maxWidth, const QString& icon,
                     std::optional<QColor> color, std::optional<qreal> fontSize, QWidget* parent)
    : ItemTitle([record] { return record; }, radius, maxWidth, icon, std::move(color), fontSize, parent) {}

ItemTitle::~ItemTitle() {
    if (!_picture.isNull()) _picture.evict();
}

void ItemTitle::setRecord(const RecordTitle& record) {
    // The picture needs no handling here: the next drawing compares the new record's key with
    // _askedKey and asks if they differ.
    _source = [record] { return record; };
    update();
}

QColor ItemTitle::avatarColor() const {
    // A given colour wins even over the grey of an archived record.
    if (_color) return *_color;
    const RecordTitle r = record();
    if (r.archived) {
        QColor grey = Theme::colors().neutral;
        grey.setAlphaF(0.2f);
        return grey;
    }
    return getDeterministicItem(colorsWithoutYellow(), r.title, accentGreen()).normal;
}

QString ItemTitle::avatarContent() const {
    const RecordTitle r = record();
    if (r.archived) return QStringLiteral("icon:archive");
    if (hasPicture()) return QString();
    if (!_icon.isEmpty()) return QStringLiteral("icon:") + _icon;
    // The first character of the title followed by a space: a space for "".
    return (r.title + QLatin1Char(' ')).left(1);
}

QFont ItemTitle::titleFont() const {
    QFont f = font();
    // Qt refuses a pixel size of 0 or less, hence the lower bound: 13.6 becomes 14, and 0.3
    // becomes 1.
    f.setPixelSize(qMax(1, qRound(_fontSize)));
    return f;
}

const ItemTitle::Measured& ItemTitle::measured(const QString& title) const {
    // Only the title is compared, not the font, so changeEvent must drop the entry when the font
    // changes. The returned reference lasts until that happens or another title is measured.
    if (!_measured || _measured->title != title) {
        const auto [width, height] = titleMetrics(titleFont(), title);
        // The -1 marks that nothing has been cut yet; a real width is never below 0, so the first
        // shownTitle call always does the cutting.
        _measured = Measured{title, width, height, -1, QString()};
    }
    return *_measured;
}

void ItemTitle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) _measured.reset();
    QWidget::changeEvent(event);
}

qreal ItemTitle::fullBoxWidth() const {
    const qreal textWidth = measured(record().title).textWidth + 2 * kBoxPadding;
    // With a maximum of 300, a text 50 wide gives 66 with its padding and is raised to 100, while
    // one 400 wide is held at 300. For a maximum under 100 the lower bound falls with it, since
    // qBound needs its bounds in order.
    return qBound(qMin(_maxWidth, 100.0), textWidth, _maxWidth);
}

// Adds back just what titleBox subtracts, so at this width the box is not cut. Radius 16 and a box
// of 136 give 32 + 8 + 2 + 136 = 178.
int ItemTitle::naturalWidth() const { return qCeil(2 * _radius + kGap + 2 + fullBoxWidth()); }

QRectF ItemTitle::titleBox() const {
    // Never negative: a widget narrower than its avatar gets a box of width 0.
    const qreal available = qMax(0.0, width() - 2 * _radius - kGap - 2);
    const qreal w = qMin(fullBoxWidth(), available);
    const qreal h = measured(record().title).height + 6;
    const qreal x = 2 * _radius + kGap + 1;
    QRectF box(x, (height() - h) / 2, w, h);
    // Mirrors the box: in a width of 200, a box from 41 to 141 moves to 59 to 159, again 41 from
    // the edge where the avatar stands.
    if (layoutDirection() == Qt::RightToLeft) box.moveLeft(width() - box.right());
    return box;
}

QString ItemTitle::shownTitle() const {
    const QString title = record().title;
    const qreal room = qMax(0.0, titleBox().width() - 2 * kBoxPadding);
    // Taken after titleBox(), which may itself replace the entry. m refers to the entry in
    // _measured, so the text cut below is also what m.elided returns.
    const Measured& m = measured(title);
    if (m.elidedFor != room) {
        _measured->elided = QFontMetricsF(titleFont()).elidedText(title, Qt::ElideRight, room);
        _measured->elidedFor = room;
    }
    return m.elided;
}

QSize ItemTitle::sizeHint() const {
    // Room for the circle with its outline and shadow, or for the title box, which is 6 higher
    // than the font. Radius 16 with a font height of 17 gives 36. The size policy fixes the widget
    // at this height.
    const int h = qCeil(qMax(2 * _radius + 4, measured(record().title).height + 8));
    return {kWidth, h};
}

void ItemTitle::askForPicture(const RecordTitle& r) {
    if (!r.avatar) {
        // A key always contains "/", so none equals the empty one, and an answer still under way
        // for the former picture is dropped.
        _askedKey.clear();
        if (!_picture.isNull()) {
            _picture.evict();
            _picture = ImageSource();
        }
        return;
    }
    const QString rowId = r.imageRowId.value_or(r.id);
    const QString key = rowId + QLatin1Char('/') + *r.avatar;
    // The photo store answers again from its cache; asking once per picture
    // keeps an answer from asking for another drawing forever.
    if (key == _askedKey) return;
    // Set before subscribing: an answer delivered during the call would otherwise be taken for an
    // outdated one. It also stays set after a failure, so a failed picture is not asked for again
    // at each drawing.
    _askedKey = key;
    getImage(rowId, *r.avatar).subscribe(
        this,
        [this, key](const std::optional<ImageSource>& image) {
            // The record may have changed since the request; only the answer to the latest one
            // counts.
            if (key != _askedKey) return;
            // The old picture is released unless the answer is that same picture, which is about
            // to be kept and drawn.
            if (!_picture.isNull() && !(image && *image == _picture)) _picture.evict();
            _picture = image ? *image : ImageSource();
            update();
        },
        [](std::exception_ptr) {});
}

void ItemTitle::paintEvent(QPaintEvent*) {
    const RecordTitle r = record();
    // Comes before any drawing, so that a picture the record no longer has is gone in this same
    // pass.
    askForPicture(r);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor colour = avatarColor();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPointF centre(rtl ? width() - _radius - 1 : _radius + 1, height() / 2.0);
    const QRectF circle(centre.x() - _radius, centre.y() - _radius, 2 * _radius, 2 * _radius);

    // A slight shadow, then the ring and the fill.
    QColor shadow = Theme::colors().shadow;
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(circle.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(colour);
    p.setPen(QPen(colour, 1));
    p.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5));

    const QImage picture = _picture.isNull() ? QImage() : _picture.image();
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        p.setClipPath(clip);
        // Scaled to cover the circle, with the excess clipped: a picture of 400 by 200 in a circle
        // 32 wide is drawn 64 by 32, losing 16 on each side.
        const QSizeF scaled = QSizeF(picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(centre.x() - scaled.width() / 2, centre.y() - scaled.height() / 2, scaled.width(),
                           scaled.height()),
                    picture);
        p.restore();
    }

    // An archived record shows the archive icon even over its picture, which was drawn just above.
    const QString content = r.archived ? QStringLiteral("icon:archive")
                            : !picture.isNull() ? QString()
                                                : avatarContent();
    if (content.startsWith(QLatin1String("icon:"))) {
        // The icon is as wide as the radius, half the avatar. The letter below takes the same
        // measure as its pixel size and is left out under a radius of 4.
        const int side = qMax(1, qRound(_radius));
        const QColor iconColour = r.archived ? Theme::colors().text : QColor(Qt::white);
        const QPixmap icon = Icons::pixmap(content.mid(5), side, iconColour, devicePixelRatioF());
        p.drawPixmap(QPointF(centre.x() - side / 2.0, centre.y() - side / 2.0), icon);
    } else if (!content.trimmed().isEmpty() && _radius >= 4) {
        QFont f = font();
        f.setPixelSize(qMax(1, qRound(_radius)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, content);
    }

    // The title in its tinted box.
    const QRectF box = titleBox();
    QColor tint = colour;
    // Multiplied by the colour's own alpha, so the grey of an archived record, at 0.2, tints the
    // box with only 0.01, against 0.05 for an opaque colour.
    tint.setAlphaF(colour.alphaF() * 0.05f);
    QColor border = colour;
    border.setAlphaF(colour.alphaF() * 0.25f);
    p.setPen(QPen(border, 0.5));
    p.setBrush(tint);
    p.drawRoundedRect(box, 4, 4);
    // Must be the font that measured() and shownTitle() use, or the cut text would not fit the
    // box.
    p.setFont(titleFont());
    p.setPen(r.archived ? Theme::colors().mutedText : Theme::colors().text);
    // At the leading edge, in the title's own direction: a cut Latin name ends in "…" on its right.
    const QString shown = shownTitle();
    p.drawText(box.adjusted(kBoxPadding, 0, -kBoxPadding, 0),
               Qt::AlignVCenter | leadingEdge(layoutDirection()) | ownDirectionFlag(shown, layoutDirection()), shown);
}

}  // namespace kalvo
