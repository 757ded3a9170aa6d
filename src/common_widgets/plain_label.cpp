#include "common_widgets/plain_label.h"

#include <QEvent>
#include <QStyle>
#include <algorithm>

#include "common_widgets/kept_values.h"

namespace kalvo {

namespace {

// A text's bounds as QFontMetrics lays it out, by the font's description
// (so that no font outlives the application), the flags, the width and the
// text; hashed field by field, not joined into one string first.
struct BoundsKey {
    FontKey font;
    int flags = 0;
    int width = 0;
    QString text;
    bool operator==(const BoundsKey&) const = default;
};

size_t qHash(const BoundsKey& key, size_t seed = 0) { return qHashMulti(seed, key.font, key.flags, key.width, key.text); }

}  // namespace

QRect plainTextBounds(const FontKey& fontKey, const QFont& font, int flags, int width, const QString& text) {
    // Kept small: dates and numbers seldom repeat.
    static KeptValues<BoundsKey, QRect> known(2048);
    return known.get(BoundsKey{fontKey, flags, width, text},
                     [&] { return QFontMetrics(font).boundingRect(0, 0, width, 2000, flags, text); });
}

QRect plainTextBounds(const QFont& font, int flags, int width, const QString& text) {
    return plainTextBounds(FontKey::of(font), font, flags, width, text);
}

namespace {

constexpr qsizetype kHeightsKept = 4;

}  // namespace

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

std::optional<PlainLabel::Inputs> PlainLabel::plainInputs() const {
    ensurePolished();
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    // An empty label is measured as one without text. A label holds one
    // content at a time: one with text has no picture, pixmap or movie.
    if (!plain || shown.isEmpty() || buddy() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return std::nullopt;
    return Inputs{shown,        alignment(),       wordWrap(),    indent(),      margin(),
                  frameWidth(), contentsMargins(), minimumSize(), maximumWidth()};
}

QSize PlainLabel::sizeForWidth(const Inputs& in, int width) const {
    // As a label measures plain text: its bounds at the label's alignment,
    // centring left out, plus the margin, the indent and the contents margins.
    if (in.minimum.width() > 0) width = std::max(width, in.minimum.width());
    const int contentsWidth = in.contents.left() + in.contents.right();
    int hextra = 2 * in.margin;
    int vextra = hextra;
    const int align = int(QStyle::visualAlignment(in.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                                  in.alignment)) |
                      (in.wrap ? int(Qt::TextWordWrap) : 0);
    const QFontMetrics metrics = fontMetrics();
    int m = in.indent;
    if (m < 0 && in.frameWidth) m = metrics.horizontalAdvance(QLatin1Char('x')) - in.margin * 2;
    if (m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += m;
    }
    const int flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    QRect bounds;
    if (!in.wrap) {
        // Unwrapped, the text's bounds do not depend on the width it is given.
        bounds = plainTextBounds(fontKey(), font(), flags, 2000, in.text);
    } else {
        // Wrapped text without a width asked for tries a line of 80
        // characters, then half and a quarter of it for a short text.
        const bool tryWidth = width < 0;
        if (tryWidth) width = std::min(metrics.averageCharWidth() * 80, in.maximumWidth);
        width -= hextra + contentsWidth;
        bounds = plainTextBounds(fontKey(), font(), flags, width, in.text);
        if (tryWidth && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2)
            bounds = plainTextBounds(fontKey(), font(), flags, width / 2, in.text);
        if (tryWidth && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4)
            bounds = plainTextBounds(fontKey(), font(), flags, width / 4, in.text);
    }
    return QSize(bounds.width() + hextra + contentsWidth, bounds.height() + vextra + in.contents.top() + in.contents.bottom())
        .expandedTo(in.minimum);
}

std::optional<PlainLabel::Hints> PlainLabel::plainHints() const {
    std::optional<Inputs> in = plainInputs();
    if (!in) return std::nullopt;
    if (_measured && _measured->first == *in) return _measured->second;
    Hints hints;
    hints.size = sizeForWidth(*in, -1);
    if (!in->wrap) {
        // Unwrapped text is as wide at its least as at its most.
        hints.minimum = hints.size;
    } else {
        // One line's height and the widest word's width, no taller than preferred.
        hints.minimum = QSize(sizeForWidth(*in, 0).width(),
                              std::min(sizeForWidth(*in, QWIDGETSIZE_MAX).height(), hints.size.height()));
    }
    _measured = std::pair{std::move(*in), hints};
    return hints;
}

QSize PlainLabel::sizeHint() const {
    if (const std::optional<Hints> hints = plainHints()) return hints->size;
    return QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const {
    if (const std::optional<Hints> hints = plainHints()) return hints->minimum;
    return QLabel::minimumSizeHint();
}

int PlainLabel::heightForWidth(int width) const {
    std::optional<Inputs> in = plainInputs();
    if (!in) return QLabel::heightForWidth(width);
    if (_heightsFor != in) {
        _heightsFor = std::move(in);
        _heights.clear();
    }
    for (const auto& [w, h] : std::as_const(_heights))
        if (w == width) return h;
    const int height = sizeForWidth(*_heightsFor, width).height();
    if (_heights.size() == kHeightsKept) _heights.removeFirst();
    _heights.append({width, height});
    return height;
}

const FontKey& PlainLabel::fontKey() const {
    if (!_fontKey) _fontKey = FontKey::of(font());
    return *_fontKey;
}

void PlainLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        _fontKey.reset();
        _measured.reset();
        _heightsFor.reset();
    }
    QLabel::changeEvent(event);
}

}  // namespace kalvo
