/*
 * Draws text from finished layouts held in one table. drawKeptText hands whatever the layouts
 * cannot match to QPainter::drawText, resolves direction and alignment for the rest, and looks it
 * up by font, device resolution, flags, size and text; laidOut runs only on a miss. A layout is
 * made as if its rectangle began at the origin and is moved to the real corner when painted. The
 * pen is not part of the key, so one layout serves the same caption in several places and colours.
 */
#include "common_widgets/kept_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <vector>

#include "common_widgets/font_key.h"
#include "common_widgets/kept_values.h"

namespace kalvo {

namespace {

// Flags whose drawing the kept layouts reproduce.
constexpr int kCovered = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignAbsolute | Qt::AlignVertical_Mask | Qt::TextSingleLine | Qt::TextDontClip |
                         Qt::TextExpandTabs | Qt::TextForceLeftToRight | Qt::TextForceRightToLeft |
                         Qt::TextIncludeTrailingSpaces | Qt::TextWordWrap;

constexpr int kAlignment = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;

struct TextKey {
    FontKey font;
    int dpi = 0;
    int flags = 0;
    QSize size;
    QString text;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.dpi, key.flags, key.size.width(), key.size.height(), key.text);
}

// The text laid out, and where each line is drawn from the rectangle's corner.
struct KeptText {
    std::unique_ptr<QTextLayout> layout;
    std::vector<QPointF> at;
    bool clip = false;
};

// Whether the text is one the kept layouts draw as drawText would: no tab,
// length variant or line ending in a space (whose width drawText reads
// from the text engine itself).
bool covered(const QString& text) {
    // A newline counts as a space here too, so besides "Paid " this also turns away "Paid\n" and a
    // text with two newlines in a row.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\t' || c == QChar(0x9c)) return false;
        if ((c == u' ' || c.isSpace()) && (i + 1 == text.size() || text.at(i + 1) == u'\n')) return false;
    }
    return true;
}

std::unique_ptr<KeptText> laidOut(const QFont& font, const QRectF& r, int tf, const QString& str,
                                  Qt::LayoutDirection direction) {
    const bool dontClip = tf & Qt::TextDontClip;
    const bool singleLine = tf & Qt::TextSingleLine;
    const bool wrap = tf & Qt::TextWordWrap;
    QString text = str;
    // QTextLayout breaks at a line separator, not at a newline. Only this copy changes; the key
    // holds the text as given.
    for (QChar& c : text) {
        if (c == u'\r' || (singleLine && c == u'\n'))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    auto kept = std::make_unique<KeptText>();
    kept->layout = std::make_unique<QTextLayout>(text, font);
    QTextLayout& layout = *kept->layout;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    if (!wrap || (tf & Qt::TextIncludeTrailingSpaces)) option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const QFontMetricsF metrics(font);
    qreal height = 0;
    qreal width = 0;
    layout.beginLayout();
    const qreal leading = metrics.leading();
    height = -leading;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrap ? qMax<qreal>(0, r.width()) : 0x01000000);
        height += leading;
        // Lines on whole pixels, as drawText places them.
        height = std::ceil(height);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        // Unless drawing past the rectangle is allowed, layout stops at the line that reaches its
        // bottom, so the height and width used below count only the lines made so far.
        if (!dontClip && height >= r.height()) break;
    }
    layout.endLayout();

    // The vertical offset is negative for a centred text taller than its rectangle: 20 in 16
    // begins at -2, sticks out at both ends and so is clipped.
    qreal yoff = 0;
    qreal xoff = 0;
    if (tf & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (tf & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    if (tf & Qt::AlignRight)
        xoff = r.width() - width;
    else if (tf & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const QRectF bounds(xoff, yoff, width, height);
    kept->clip = !dontClip && !QRectF(QPointF(0, 0), r.size()).contains(bounds);
    // Each line is placed by its own advance, not by the widest line's: one of 40 in a width of
    // 100 starts at 60 when right-aligned and at 30 when centred.
    for (int i = 0; i < layout.lineCount(); ++i) {
        const qreal advance = layout.lineAt(i).horizontalAdvance();
        qreal x = 0;
        if (tf & Qt::AlignRight)
            x = r.width() - advance;
        else if (tf & Qt::AlignHCenter)
            x = (r.width() - advance) / 2;
        kept->at.push_back(QPointF(x, yoff));
    }
    return kept;
}

}  // namespace

void drawKeptText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    const QFont& font = painter.font();
    const Qt::LayoutDirection direction = (flags & Qt::TextForceLeftToRight)   ? Qt::LeftToRight
                                          : (flags & Qt::TextForceRightToLeft) ? Qt::RightToLeft
                                                                               : painter.layoutDirection();
    // A wrapped right-to-left line is placed after the width of its
    // trailing spaces, which drawText reads from the text engine itself.
    if ((flags & ~kCovered) || text.isEmpty() || font.underline() || font.overline() || font.strikeOut() ||
        !covered(text) || ((flags & Qt::TextWordWrap) && direction == Qt::RightToLeft)) {
        painter.drawText(rect, flags, text);
        return;
    }
    // From here on left and right are literal: for right-to-left, AlignLeft has become AlignRight
    // unless AlignAbsolute was set, so laidOut does no mirroring.
    const int tf = int(QStyle::visualAlignment(direction, Qt::Alignment(flags & kAlignment))) |
                   (flags & ~kAlignment);
    // The values are shared pointers because QHash needs values it can copy, and KeptText owns its
    // layout through a unique_ptr.
    static KeptValues<TextKey, std::shared_ptr<KeptText>> known(1024);
    // The direction goes into bit 28, clear of the covered flags: one taken from the painter shows
    // in no flag, yet it changes the layout.
    const TextKey key{FontKey::of(font), painter.device() ? painter.device()->logicalDpiY() : 0,
                      tf | int(direction) << 28, rect.size(), text};
    const KeptText& kept =
        *known.get(key, [&] { return std::shared_ptr<KeptText>(laidOut(font, QRectF(rect), tf, text, direction)); });
    if (kept.clip) {
        // Intersecting respects a clip the caller has already set, and the restore below brings
        // that one back.
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < kept.layout->lineCount(); ++i) kept.layout->lineAt(i).draw(&painter, QPointF(rect.topLeft()) + kept.at[size_t(i)]);
    if (kept.clip) painter.restore();
}

}  // namespace kalvo
