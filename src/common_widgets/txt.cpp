/*
 * Lays out and paints a text with its own rules for line count, overflow and direction. The work
 * is in layoutLines(): sizeHint(), heightForWidth() and paintEvent() each call it with a width and
 * get a fresh layout. Nothing is cached between them, so the setters only have to ask for new
 * geometry, a repaint or both. The direction comes from the language unless one was set, and
 * refresh() applies it again when the language changes.
 */
#include "common_widgets/txt.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <memory>

#include "services/localization/localization.h"
#include "utils/text_direction.h"

namespace kalvo {

namespace {
// Width of the fading end of text that does not fit.
constexpr qreal kFadeWidth = 24.0;

// QTextLayout breaks lines at the line separator, not at '\n'. The swap is one character for one,
// so positions in the layout are also positions in `_text`, which the ellipsis code relies on.
QString layoutText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}
}  // namespace

struct Txt::Lines {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0;
    qreal naturalWidth = 0;
    bool cut = false;  // some text did not fit
};

Txt::Txt(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _languageChanges = kalvo::locale().changes().listen([this](const int&) { refresh(); });
    refresh();
}

Txt::~Txt() = default;

void Txt::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    updateGeometry();
    update();
}

void Txt::setDirection(std::optional<Direction> direction) {
    _direction = direction;
    refresh();
}

Direction Txt::effectiveDirection() const { return _direction ? *_direction : kalvo::locale().s().direction(); }

// Alignment does not alter the size, so a repaint is enough.
void Txt::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

void Txt::setOverflow(Overflow overflow) {
    _overflow = overflow;
    update();
}

void Txt::setTextScale(qreal scale) {
    _textScale = scale > 0 ? scale : 1.0;
    updateGeometry();
    update();
}

void Txt::setMaxLines(std::optional<int> lines) {
    // No value means no limit; 0 or less is raised to 1.
    _maxLines = lines && *lines < 1 ? std::optional<int>(1) : lines;
    updateGeometry();
    update();
}

void Txt::setSemanticsLabel(const QString& label) { setAccessibleName(label); }

void Txt::setTextColor(const QColor& color) {
    QPalette p = palette();
    // Sets the colour for all palette groups, so a disabled label shows it too.
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void Txt::refresh() {
    const Qt::LayoutDirection wanted =
        effectiveDirection() == Direction::rtl ? Qt::RightToLeft : Qt::LeftToRight;
    // Set explicitly, so a parent's direction never overrides the language's.
    setLayoutDirection(wanted);
    updateGeometry();
    update();
}

QFont Txt::scaledFont() const {
    QFont f = font();
    if (_textScale != 1.0) {
        // A font sized in pixels reports a point size of -1 and is scaled in pixels instead, never
        // below 1.
        if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * _textScale);
        else f.setPixelSize(std::max(1, qRound(f.pixelSize() * _textScale)));
    }
    return f;
}

// Breaks the text into lines of at most `width`, stacked from y 0. If the ellipsis is wanted and
// something did not fit, a second pass lays out the shortened text.
Txt::Lines Txt::layoutLines(qreal width) const {
    const bool wraps = !_maxLines || *_maxLines > 1;
    const QFont f = scaledFont();
    const QFontMetricsF metrics(f);
    QTextOption option;
    // A Latin name in a right-to-left window still reads, and is cut, from the left.
    option.setTextDirection(ownDirection(_text, layoutDirection()));
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(layoutDirection(), _alignment & Qt::AlignHorizontal_Mask);
    option.setAlignment(horizontal);

    auto build = [&](const QString& text, Lines& out) {
        out.layout = std::make_unique<QTextLayout>(layoutText(text), f);
        out.layout->setTextOption(option);
        out.layout->beginLayout();
        qreal y = 0;
        int count = 0;
        out.cut = false;
        out.naturalWidth = 0;
        while (true) {
            QTextLine line = out.layout->createLine();
            if (!line.isValid()) break;
            // One line beyond the limit was created just to learn that text is left over. It stays
            // in the layout, so with a limit of 2 lineCount() is then 3, and code that counts
            // shown lines must take it off.
            if (_maxLines && count == *_maxLines) {
                out.cut = true;
                // An empty, zero-width line would still be drawn: push it away.
                line.setLineWidth(0);
                line.setPosition(QPointF(0, 1e6));
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            out.naturalWidth = std::max(out.naturalWidth, line.naturalTextWidth());
            // Half a pixel of tolerance: at width 100, a line of 100.4 still fits and one of 100.6
            // is cut.
            if (line.naturalTextWidth() > width + 0.5) out.cut = true;
            y += line.height();
            ++count;
        }
        out.layout->endLayout();
        // Without any line the height is still that of one line.
        out.height = count > 0 ? y : metrics.height();
    };

    Lines lines;
    build(_text, lines);
    if (_overflow != Overflow::ellipsis || !lines.cut || width <= 0) return lines;

    // Ellipsis: keep the lines before the last visible one, elide the rest.
    const int visible = lines.layout->lineCount() - (_maxLines && lines.layout->lineCount() > *_maxLines ? 1 : 0);
    // Finds where the last visible line starts. With a limit of 2 and a longer text, that is the
    // second line: the text before it is kept, and everything from there on is elided to one
    // line's width.
    int lastStart = 0;
    for (int i = 0; i < lines.layout->lineCount() && i < visible; ++i) lastStart = lines.layout->lineAt(i).textStart();
    const QString prefix = _text.left(lastStart);
    QString rest = _text.mid(lastStart);
    // A break left in the tail would start another line after the elision.
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
    Lines shortened;
    build(prefix + elided, shortened);
    // The shortened text may fit, but some of the original is still missing.
    shortened.cut = true;
    return shortened;
}

QSize Txt::sizeHint() const {
    // At this width lines end in practice only at explicit breaks, so the hint is the unwrapped
    // size. Rounding up keeps a width of 80.3 from being cut at 80.
    const Lines natural = layoutLines(QWIDGETSIZE_MAX);
    const int width = static_cast<int>(std::ceil(natural.naturalWidth));
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), static_cast<int>(std::ceil(natural.height)) + m.top() + m.bottom());
}

QSize Txt::minimumSizeHint() const {
    const QFontMetricsF metrics(scaledFont());
    const QMargins m = contentsMargins();
    // No width beyond the margins is demanded, so a layout may squeeze the text and leave the rest
    // to the overflow rule.
    return QSize(m.left() + m.right(), static_cast<int>(std::ceil(metrics.height())) + m.top() + m.bottom());
}

bool Txt::hasHeightForWidth() const { return !_maxLines || *_maxLines > 1; }

int Txt::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // The width is kept at 1 or more, even when the margins use it all.
    const Lines lines = layoutLines(std::max(1, width - m.left() - m.right()));
    return static_cast<int>(std::ceil(lines.height)) + m.top() + m.bottom();
}

void Txt::paintEvent(QPaintEvent*) {
    const QRectF area = QRectF(contentsRect());
    if (area.width() <= 0 || _text.isEmpty()) return;
    const Lines lines = layoutLines(area.width());

    // Text taller than the area gets a negative offset when centred: 30 in 20 starts 5 above, and
    // the clip trims both ends.
    qreal top = area.top();
    if (_alignment & Qt::AlignVCenter) top += (area.height() - lines.height) / 2;
    else if (_alignment & Qt::AlignBottom) top += area.height() - lines.height;

    const bool fades = _overflow == Overflow::fade && lines.cut;
    QImage layer;
    QPainter painter;
    if (fades) {
        // Fading lowers the alpha of pixels already drawn, so the text gets a layer of its own;
        // done on the widget, it would eat into the background too. The image is sized in device
        // pixels (100 by 20 at ratio 2 is 200 by 40), and the ratio set on it lets the drawing go
        // on in widget coordinates.
        layer = QImage(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        painter.begin(&layer);
    } else {
        painter.begin(this);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setClipRect(area);
    lines.layout->draw(&painter, QPointF(area.left(), top));

    if (fades) {
        // Fade the trailing end of the last shown line into the background.
        const int count = lines.layout->lineCount() - (_maxLines && lines.layout->lineCount() > *_maxLines ? 1 : 0);
        const QTextLine last = lines.layout->lineAt(std::max(0, count - 1));
        const qreal y = top + last.y();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The trailing end is the left one in a right-to-left layout. In an area narrower than the
        // band, the clip set above limits the fill.
        const QRectF band = rtl ? QRectF(area.left(), y, kFadeWidth, last.height())
                                : QRectF(area.right() - kFadeWidth, y, kFadeWidth, last.height());
        QLinearGradient gradient(band.topLeft(), band.topRight());
        gradient.setColorAt(rtl ? 1.0 : 0.0, QColor(0, 0, 0, 255));
        gradient.setColorAt(rtl ? 0.0 : 1.0, QColor(0, 0, 0, 0));
        // DestinationIn multiplies what is drawn by the gradient's alpha: text is untouched at the
        // band's inner edge, half visible in the middle and gone at the outer edge.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(band, gradient);
        painter.end();
        QPainter out(this);
        // The layer covers the whole widget, margins included, so it goes at the origin.
        out.drawImage(QPointF(0, 0), layer);
    }
}

void Txt::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace kalvo
