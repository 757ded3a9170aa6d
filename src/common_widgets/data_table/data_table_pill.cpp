/*
 * Draws a small clickable box whose width is computed from its texts. setPill stores the content
 * and drops the kept size hint when the width may change; sizeHint then measures again, and
 * paintEvent steps through the same paddings and widths from left to right, so the two must be
 * changed together. Text widths and backgrounds are cached across pills, the widths in a static
 * table without a lock, so all of this belongs on the GUI thread. A left press and release inside
 * the box ends in clicked.
 */
#include "common_widgets/data_table/data_table_pill.h"

#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <vector>

#include "common_widgets/icons.h"

namespace kalvo {

namespace {

constexpr int kPadding = 8;
constexpr int kDividerGap = 6;
constexpr int kCheckBox = 20;
constexpr int kHeight = 26;

// The width of a text in a pill font. Widths are kept per font and text,
// for every pill: a page shows the same label names and many of the same
// values, and measuring a text shapes it anew each time.
int textWidth(const QFont& font, const QString& text) {
    struct Measured {
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
    };
    static std::vector<Measured> fonts;
    // Searched one by one: the table holds at most eight fonts, and a pill uses two, one for its
    // label and one for its value.
    auto it = std::find_if(fonts.begin(), fonts.end(), [&font](const Measured& m) { return m.font == font; });
    if (it == fonts.end()) {
        // Both caches are emptied whole when full rather than trimmed, which bounds their memory
        // at the price of measuring again.
        if (fonts.size() >= 8) fonts.clear();
        fonts.push_back({font, QFontMetrics(font), {}});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = fonts.end() - 1;
    }
    if (auto found = it->widths.constFind(text); found != it->widths.constEnd()) return *found;
    if (it->widths.size() >= 4096) it->widths.clear();
    const int width = it->metrics.horizontalAdvance(text);
    it->widths.insert(text, width);
    return width;
}

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

// The rounded, shaded box behind a pill's texts. Drawn once per size and
// colour: a page of pills shares a few sizes, and the gradient path is the
// dearest part of painting one.
QPixmap background(QSize size, const QColor& color, qreal ratio) {
    // Everything that changes the picture has to be in the key, or a pill would get another one's
    // background. The pixel ratio is part of it, so screens of different scale keep separate
    // pixmaps.
    const QString key = QStringLiteral("kalvo_pill_%1x%2_%3_%4")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba(), 0, 16)
                            .arg(ratio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    // Made in device pixels but drawn in logical ones: 80 x 26 at ratio 1.5 gives a pixmap of 120
    // x 39, and the ratio set on it lets the painter go on using 80 x 26.
    pixmap = QPixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so the outline is not cut off at the pixmap's edge.
    const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, withAlpha(color, 0.15));
    gradient.setColorAt(0.5, withAlpha(color, 0.07));
    gradient.setColorAt(1, withAlpha(color, 0.15));
    p.fillPath(shape, gradient);
    p.setPen(QPen(withAlpha(color, 0.30), 0.3));
    p.drawPath(shape);
    // Painting ends before the pixmap is shared with the cache.
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

DataTablePill::DataTablePill(QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::LeftToRight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DataTablePill::setPill(bool active, const QColor& color, const QString& labelKey, const QString& labelText,
                         const QString& value) {
    // Compared before the fields are overwritten. A new colour alone needs a repaint but no new
    // layout, as it does not alter the width.
    const bool resized = labelText != _labelText || value != _value || active != _active;
    _active = active;
    _color = color;
    _labelKey = labelKey;
    _labelText = labelText;
    _value = value;
    setToolTip(showsLabel() ? labelText + ": " + value : value);
    if (resized) {
        // A default QSize is invalid, which sizeHint takes as the sign to measure again.
        _sizeHint = QSize();
        updateGeometry();
    }
    update();
}

void DataTablePill::changeEvent(QEvent* event) {
    // Both pill fonts derive from the widget's font, so the kept width no longer holds.
    if (event->type() == QEvent::FontChange) {
        _sizeHint = QSize();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

// False for an empty text too; a single other character is enough to show the label and its
// divider.
bool DataTablePill::showsLabel() const {
    for (QChar c : _labelText) {
        if (c != QChar(0x200B)) return true;
    }
    return false;
}

QFont DataTablePill::labelFont() const {
    QFont f = font();
    f.setPixelSize(12);  // 11.5 rounded to whole pixels
    f.setBold(true);
    f.setItalic(true);
    return f;
}

QFont DataTablePill::valueFont() const {
    QFont f = font();
    f.setPixelSize(15);
    return f;
}

// With a label 40 wide, a value 60 wide and a check mark: 8 + (40 + 12 + 1) + (60 + 8) + 20 = 149.
// Without label and mark the same value gives 76.
QSize DataTablePill::sizeHint() const {
    if (_sizeHint.isValid()) return _sizeHint;
    int width = kPadding;
    if (showsLabel()) width += textWidth(labelFont(), _labelText) + 2 * kDividerGap + 1;
    width += textWidth(valueFont(), _value) + kPadding;
    if (_active) width += kCheckBox;
    _sizeHint = QSize(width, kHeight);
    return _sizeHint;
}

void DataTablePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background(size(), _color, devicePixelRatioF()));
    p.setRenderHint(QPainter::Antialiasing);

    // For the example of 149 in sizeHint: label at 8, divider at 54, value at 61, check box from
    // 125 to 141, which leaves the padding of 8 at the right.
    qreal x = kPadding;
    if (showsLabel()) {
        p.setFont(labelFont());
        p.setPen(_color);
        const int w = textWidth(labelFont(), _labelText);
        p.drawText(QRectF(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, _labelText);
        x += w + kDividerGap;
        p.setPen(QPen(withAlpha(_color, 0.5), 1));
        p.drawLine(QPointF(x, height() * 0.3), QPointF(x, height() * 0.7));
        x += 1 + kDividerGap;
    }
    p.setFont(valueFont());
    p.setPen(palette().color(QPalette::WindowText));
    const int valueWidth = textWidth(valueFont(), _value);
    p.drawText(QRectF(x, 0, valueWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, _value);
    x += valueWidth + kPadding / 2;

    if (_active) {
        const QRectF checkBox(x, (height() - kCheckBox + 4) / 2.0, kCheckBox - 4, kCheckBox - 4);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(_color, 0.15));
        p.drawRoundedRect(checkBox, 3, 3);
        const QSize iconSize(13, 13);
        const QPoint topLeft((checkBox.center() - QPointF(6.5, 6.5)).toPoint());
        p.drawPixmap(topLeft, Icons::icon(QStringLiteral("check"), _color).pixmap(iconSize));
    }
}

void DataTablePill::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressed = true;
        // Accepted, so the press does not travel on to the parent widget and count as a click
        // there as well.
        event->accept();
    } else {
        QWidget::mousePressEvent(event);
    }
}

void DataTablePill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _pressed) {
        _pressed = false;
        event->accept();
        // Letting go outside the pill cancels the click.
        if (rect().contains(event->position().toPoint())) emit clicked();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

}  // namespace kalvo
