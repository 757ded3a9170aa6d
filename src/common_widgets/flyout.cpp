/*
 * Shows one content widget in a frameless popup with a self-painted rounded frame. showAt sizes
 * the popup to its content, has popup_placement find a spot beside the anchor and then shows it
 * with the focus. Closing only hides the flyout, which reports it through closed().
 */
#include "common_widgets/flyout.h"

#include <QPainter>
#include <QVBoxLayout>

#include "common_widgets/popup_placement.h"
#include "common_widgets/theme.h"

namespace kalvo {

Flyout::Flyout(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("flyout"));
    // Leaves the corners outside the rounded frame see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
}

void Flyout::setContent(QWidget* content) {
    if (_content) _content->deleteLater();
    _content = content;
    if (content) layout()->addWidget(content);
}

void Flyout::showAt(QWidget* anchor) {
    _anchor = anchor;
    // Must come before the placement, which works from size().
    adjustSize();
    if (anchor) {
        // Below the anchor, above when the window has no room there; its
        // far edge lines up with the anchor's.
        const QRect placed = popup_placement::nextTo(popup_placement::globalRect(anchor), size(),
                                                     popup_placement::roomOf(anchor),
                                                     popup_placement::Side::below, !anchor->isRightToLeft());
        // The placement may return another size than it was asked for; the popup follows it.
        if (placed.size() != size()) resize(placed.size());
        move(placed.topLeft());
    }
    show();
    setFocus(Qt::PopupFocusReason);
}

void Flyout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = Theme::colors();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels; without it half the
    // line would fall outside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void Flyout::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    if (_closeOnLeave) close();
}

void Flyout::hideEvent(QHideEvent* event) {
    // Emitting on hide covers a click outside, Esc, close() and hide() alike.
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace kalvo
