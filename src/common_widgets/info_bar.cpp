/*
 * Lays out and paints a message bar, choosing from measured text widths whether the title and
 * message share a line or are stacked. The outer row holds the icon, a nested text layout and the
 * close button, and arrangeText only turns the nested layout. It runs again when a text, the close
 * button or the bar's size changes. The severity supplies both the icon and the painted tint, so
 * the two must be refreshed together.
 */
#include "common_widgets/info_bar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

#include "common_widgets/icons.h"
#include "common_widgets/theme.h"
#include "utils/colors.h"

namespace kalvo {

namespace {

constexpr int kSpacing = 10;

// Info leaves the switch and takes the accent colour from the final return.
QColor severityColor(InfoBar::Severity s) {
    switch (s) {
        case InfoBar::Severity::success: return accentGreen().normal;
        case InfoBar::Severity::warning: return QColor::fromRgba(0xFFF7630C);
        case InfoBar::Severity::error: return accentRed().normal;
        case InfoBar::Severity::info: break;
    }
    return QColor::fromRgba(Theme::kAccentColor);
}

// These names must exist in the icon table, or the bar shows an empty icon.
QString severityIcon(InfoBar::Severity s) {
    switch (s) {
        case InfoBar::Severity::success: return QStringLiteral("success");
        case InfoBar::Severity::warning: return QStringLiteral("warning");
        case InfoBar::Severity::error: return QStringLiteral("error");
        case InfoBar::Severity::info: break;
    }
    return QStringLiteral("info");
}

}  // namespace

InfoBar::InfoBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("infoBar"));
    // Extra height in a column goes elsewhere, not into blank bar.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(kSpacing);
    _icon = new QLabel(this);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("infoBarTitle"));
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("infoBarMessage"));
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("infoBarClose"));
    _close->setAutoRaise(true);
    _close->setIcon(Icons::icon(QStringLiteral("dismiss")));
    // Hidden until setClosable(true). A click only emits closeRequested; the bar does not hide
    // itself.
    _close->hide();
    connect(_close, &QToolButton::clicked, this, &InfoBar::closeRequested);
    // Created without a parent, since addLayout below hands it to the row.
    _text = new QBoxLayout(QBoxLayout::LeftToRight);
    _text->setSpacing(kSpacing);
    _text->addWidget(_title, 0, Qt::AlignTop);
    _text->addWidget(_message, 1);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addLayout(_text, 1);
    row->addWidget(_close, 0, Qt::AlignTop);
    // Needs _icon to exist, so it comes after the labels are made.
    refreshIcon();
}

// The layout's direction is the only record of the stacked state.
bool InfoBar::isStacked() const { return _text->direction() == QBoxLayout::TopToBottom; }

void InfoBar::arrangeText() {
    // The room the title and message share: the bar less its margins, the
    // icon and the close button.
    const QMargins m = layout()->contentsMargins();
    // A bar 400 wide with a 16 wide icon leaves 400 - 12 - 8 - 16 - 10 = 354.
    int room = width() - m.left() - m.right() - _icon->sizeHint().width() - kSpacing;
    // isVisibleTo also answers correctly before the bar itself is on screen, when isVisible would
    // still be false.
    if (_close->isVisibleTo(this)) room -= _close->sizeHint().width() + kSpacing;
    const bool both = !_title->text().isEmpty() && !_message->text().isEmpty();
    // Measured as one line: a wrapping label's size hint is not.
    const int titleWidth = _title->fontMetrics().horizontalAdvance(_title->text()) + 2 * _title->margin() + 1;
    // With a title part of 81 and a message part of 301 this is 81 + 10 + 301 = 392, which is over
    // the 354 above, so the text is stacked.
    const int oneLine = titleWidth + kSpacing +
                        _message->fontMetrics().horizontalAdvance(_message->text()) + 2 * _message->margin() + 1;
    const QBoxLayout::Direction direction =
        both && oneLine > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A title longer than the room wraps rather than running off the bar.
    _title->setWordWrap(titleWidth > room);
    // The title's wrapping is already set by now, as it can change while the direction stays the
    // same.
    if (_text->direction() == direction) return;
    _text->setDirection(direction);
    _text->setSpacing(direction == QBoxLayout::TopToBottom ? 4 : kSpacing);
    // The title keeps to its own size in a row and to the top left in a column.
    _text->setAlignment(_title, direction == QBoxLayout::TopToBottom ? Qt::AlignLeading | Qt::AlignTop : Qt::AlignTop);
}

QSize InfoBar::sizeHint() const {
    QSize size = QFrame::sizeHint();
    // The plain hint does not know the present width, and wrapped text needs more height the
    // narrower the bar is. The Maximum size policy makes this height the upper limit in a layout.
    if (width() > 0 && hasHeightForWidth()) size.setHeight(heightForWidth(width()));
    return size;
}

void InfoBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Goes before updateGeometry so that the new height is measured with the new direction. A
    // change of height alone asks for no new layout.
    arrangeText();
    // The height the text needs follows the width.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

void InfoBar::setSeverity(Severity severity) {
    _severity = severity;
    // The icon is a stored pixmap and must be made anew, while the background follows from the
    // repaint.
    refreshIcon();
    update();
}

void InfoBar::setTitle(const QString& title) {
    _title->setText(title);
    // Hidden when empty, so the layout leaves out both the label and its spacing.
    _title->setVisible(!title.isEmpty());
    arrangeText();
}

void InfoBar::setMessage(const QString& message) {
    _message->setText(message);
    arrangeText();
}

void InfoBar::setClosable(bool closable) {
    _close->setVisible(closable);
    arrangeText();
}

QString InfoBar::title() const { return _title->text(); }

QString InfoBar::message() const { return _message->text(); }

void InfoBar::refreshIcon() {
    // The pixel ratio is read here, so the icon keeps it until the severity is next set.
    _icon->setPixmap(Icons::pixmap(severityIcon(_severity), 16, severityColor(_severity), devicePixelRatioF()));
}

void InfoBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = severityColor(_severity);
    tint.setAlphaF(Theme::isDark() ? 0.18f : 0.1f);
    QColor border = severityColor(_severity);
    border.setAlphaF(0.35f);
    p.setPen(QPen(border, 1));
    p.setBrush(tint);
    // Inset by half the pen's width so that the one-pixel border lies wholly inside the widget
    // instead of being cut at its edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace kalvo
