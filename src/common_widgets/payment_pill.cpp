#include "common_widgets/payment_pill.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

#include "common_widgets/kept_text.h"
#include "common_widgets/plain_label.h"

namespace kalvo {

namespace {

// The room around the texts, between each text and the line, and the line.
constexpr QMargins kMargins(8, 3, 8, 3);
constexpr int kSpacing = 6;
constexpr QSize kLine(1, 12);

// A text placed as a label places it: at its leading edge, in the text's own
// direction, and centred in height.
int textFlags(const QString& text) {
    return int(QStyle::visualAlignment(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight,
                                       Qt::AlignLeft | Qt::AlignVCenter)) |
           Qt::TextExpandTabs;
}

// The size a label gives the text in `font`.
QSize labelSize(const QFont& font, const QString& text) {
    const int flags = textFlags(text) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    return plainTextBounds(font, flags, 2000, text).size();
}

}  // namespace

PaymentPill::PaymentPill(const QColor& textColor, const QString& title, const QString& value,
                         std::optional<QColor> backgroundColor, QWidget* parent)
    : AcrylicSurface(parent), _textColor(textColor), _background(std::move(backgroundColor)), _title(title),
      _value(value) {
    setObjectName(QStringLiteral("paymentPill"));
    setRadius(5);
    if (_background) {
        setTint(*_background);
        setTintOpacity(1);
    }
    setAccessibleName(title + QLatin1Char(' ') + value);
}

QFont PaymentPill::titleFont() const {
    QFont emphasis = font();
    emphasis.setBold(true);
    emphasis.setItalic(true);
    return emphasis;
}

void PaymentPill::measure() const {
    if (_measured) return;
    _measured = true;
    _titleSize = labelSize(titleFont(), _title);
    _valueSize = labelSize(font(), _value);
}

QSize PaymentPill::sizeHint() const {
    measure();
    const int width = _titleSize.width() + kSpacing + kLine.width() + kSpacing + _valueSize.width();
    const int height = qMax(qMax(_titleSize.height(), _valueSize.height()), kLine.height());
    return {width + kMargins.left() + kMargins.right(), height + kMargins.top() + kMargins.bottom()};
}

PaymentPill::Parts PaymentPill::parts(const QSize& size) const {
    measure();
    const QRect inner = QRect(QPoint(0, 0), size).marginsRemoved(kMargins);
    // Room beyond the texts' own goes to the narrower text until both are
    // as wide, then to both alike, as a row of two labels and a line shares it.
    int spare = qMax(0, inner.width() - (sizeHint().width() - kMargins.left() - kMargins.right()));
    int titleWidth = _titleSize.width();
    int valueWidth = _valueSize.width();
    int& narrower = titleWidth <= valueWidth ? titleWidth : valueWidth;
    const int evening = qMin(spare, qAbs(titleWidth - valueWidth));
    narrower += evening;
    spare -= evening;
    titleWidth += (spare + 1) / 2;
    valueWidth += spare / 2;
    Parts out;
    out.title = QRect(inner.left(), inner.top(), titleWidth, inner.height());
    out.line = QRect(out.title.right() + 1 + kSpacing, inner.top() + (inner.height() - kLine.height()) / 2, kLine.width(),
                     kLine.height());
    out.value = QRect(out.line.right() + 1 + kSpacing, inner.top(), valueWidth, inner.height());
    if (isRightToLeft()) {
        // The row mirrored, the texts keeping their own direction.
        for (QRect* r : {&out.title, &out.line, &out.value}) r->moveLeft(size.width() - r->left() - r->width());
    }
    return out;
}

void PaymentPill::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _measured = false;
        updateGeometry();
    }
    AcrylicSurface::changeEvent(event);
}

void PaymentPill::paintEvent(QPaintEvent* event) {
    AcrylicSurface::paintEvent(event);
    const Parts at = parts(size());
    QPainter p(this);
    p.fillRect(at.line, _textColor);
    p.setPen(_textColor);
    // Each text within its own part, as a label keeps it within itself: an
    // italic title's overhang is cut at the part's edge.
    p.setClipRect(at.title);
    p.setFont(titleFont());
    drawKeptText(p, at.title, textFlags(_title), _title);
    p.setClipRect(at.value);
    p.setFont(font());
    drawKeptText(p, at.value, textFlags(_value), _value);
}

}  // namespace kalvo
