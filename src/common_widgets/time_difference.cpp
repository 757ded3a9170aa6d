/*
 * Paints a line of bold grey text between two glyphs and reports the size that painting needs.
 * Both sizeHint() and paintEvent() build on textSize(), which measures once and keeps the result
 * until a font or style change clears it. The glyphs are rendered in the constructor, at the pixel
 * ratio of that moment.
 */
#include "common_widgets/time_difference.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "common_widgets/icons.h"
#include "common_widgets/kept_text.h"
#include "common_widgets/plain_label.h"

namespace kalvo {

namespace {

const QColor kGrey(0xFF8A8886);
// The room above and below, the glyphs' side and the gaps beside the text.
constexpr int kEdge = 4;
constexpr int kGlyph = 10;
constexpr int kSpacing = 6;

// The widget itself is fixed left to right, so the text's own direction picks the side: Hebrew
// text turns AlignLeft into AlignRight.
int textFlags(const QString& text) {
    return int(QStyle::visualAlignment(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                       Qt::AlignLeft | Qt::AlignVCenter)) |
           Qt::TextExpandTabs;
}

}  // namespace

TimeDifference::TimeDifference(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setObjectName(QStringLiteral("timeDifference"));
    setLayoutDirection(Qt::LeftToRight);
    _before = Icons::pixmap(QStringLiteral("chevronRight"), kGlyph, kGrey, devicePixelRatioF());
    _after = Icons::pixmap(QStringLiteral("chevronLeft"), kGlyph, kGrey, devicePixelRatioF());
    setAccessibleName(text);
}

QFont TimeDifference::textFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize TimeDifference::textSize() const {
    // As a label measures its text.
    if (_textSize.isEmpty())
        _textSize =
            plainTextBounds(textFont(), textFlags(_text) & ~(Qt::AlignVCenter | Qt::AlignHCenter), 2000, _text).size();
    return _textSize;
}

QSize TimeDifference::sizeHint() const {
    // Text of 80 by 16 gives 10 + 6 + 80 + 6 + 10 = 112 wide and 16 + 8 = 24 high.
    const QSize text = textSize();
    return {kGlyph + kSpacing + text.width() + kSpacing + kGlyph, qMax(kGlyph, text.height()) + 2 * kEdge};
}

void TimeDifference::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _textSize = QSize();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void TimeDifference::paintEvent(QPaintEvent*) {
    // Centred in the width, the odd pixel of room left over going to the left.
    const int spare = qMax(0, width() - sizeHint().width());
    const int height = qMax(0, this->height() - 2 * kEdge);
    int x = (spare + 1) / 2;
    QPainter p(this);
    // Draws one glyph at `x`, centred in height, and moves `x` past it and its gap. In a low
    // widget the glyph is cropped to the room: with height 6 it would start at y 2, but shows only
    // from 4 to 9.
    const auto glyph = [&](const QPixmap& pixmap) {
        const QRect room(x, kEdge, kGlyph, height);
        const QRect at(x, kEdge + (height - kGlyph) / 2, kGlyph, kGlyph);
        const QRect shown = at.intersected(room);
        const qreal scale = pixmap.devicePixelRatio();
        p.drawPixmap(shown.x(), shown.y(), pixmap, shown.x() - at.x(), shown.y() - at.y(), qRound(shown.width() * scale),
                     qRound(shown.height() * scale));
        x += kGlyph + kSpacing;
    };
    glyph(_before);
    const QRect text(x, kEdge, textSize().width(), height);
    p.save();
    p.setClipRect(text);
    p.setPen(kGrey);
    p.setFont(textFont());
    drawKeptText(p, text, textFlags(_text), _text);
    p.restore();
    // QRect::right() is the last pixel inside, hence the 1. For the 112 wide example, text from 16
    // ends at 95 and the glyph starts at 102, filling the width exactly.
    x = text.right() + 1 + kSpacing;
    glyph(_after);
}

}  // namespace kalvo
