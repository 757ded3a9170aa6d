#include "common_widgets/plain_label.h"

#include <QEvent>
#include <QHash>
#include <QStyle>

namespace kalvo {

namespace {

// The bounds of a text as QFontMetrics lays it out, kept for the next label
// of the same text: the same few captions come on every card. Kept by the
// font's description, so that no font outlives the application.
QRect textBounds(const QFont& font, int flags, const QString& text) {
    static QHash<QString, QRect> known;
    const QString key = font.key() + QChar(0x1F) + QString::number(flags) + QChar(0x1F) + text;
    if (auto found = known.constFind(key); found != known.constEnd()) return *found;
    // Kept small: the captions repeat, dates and numbers seldom do.
    if (known.size() >= 512) known.clear();
    // Unwrapped, the text's bounds do not depend on the width it is given.
    const QRect bounds = QFontMetrics(font).boundingRect(0, 0, 2000, 2000, flags, text);
    known.insert(key, bounds);
    return bounds;
}

}  // namespace

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

std::optional<QSize> PlainLabel::plainSize() const {
    ensurePolished();
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    // An empty label is measured as one without text.
    if (!plain || shown.isEmpty() || wordWrap() || buddy() || !pixmap().isNull() || !picture().isNull() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return std::nullopt;
    Inputs in{shown, alignment(), indent(), margin(), frameWidth(), contentsMargins(), minimumSize()};
    if (_measured && _measured->first == in) return _measured->second;
    // As a label measures plain text: its bounds at the label's alignment,
    // centring left out, plus the margin, the indent and the contents margins.
    int hextra = 2 * in.margin;
    int vextra = hextra;
    const int align = int(QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, in.alignment));
    int m = in.indent;
    if (m < 0 && in.frameWidth) m = fontMetrics().horizontalAdvance(QLatin1Char('x')) - in.margin * 2;
    if (m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += m;
    }
    const QRect bounds = textBounds(font(), align & ~(Qt::AlignVCenter | Qt::AlignHCenter), shown);
    const QSize size = QSize(bounds.width() + hextra + in.contents.left() + in.contents.right(),
                             bounds.height() + vextra + in.contents.top() + in.contents.bottom())
                           .expandedTo(in.minimum);
    _measured = std::pair{std::move(in), size};
    return size;
}

QSize PlainLabel::sizeHint() const {
    if (const std::optional<QSize> size = plainSize()) return *size;
    return QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const {
    // Unwrapped text is as wide at its least as at its most.
    if (const std::optional<QSize> size = plainSize()) return *size;
    return QLabel::minimumSizeHint();
}

void PlainLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) _measured.reset();
    QLabel::changeEvent(event);
}

}  // namespace kalvo
