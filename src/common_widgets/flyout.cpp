#include "common_widgets/flyout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "common_widgets/theme.h"

namespace kalvo {

Flyout::Flyout(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("flyout"));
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
    adjustSize();
    QPoint pos;
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
        pos = below;
        const QScreen* screen = anchor->screen();
        if (screen) {
            const QRect avail = screen->availableGeometry();
            if (pos.y() + height() > avail.bottom()) pos.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
            pos.setX(qBound(avail.left(), pos.x() + anchor->width() - width(), avail.right() - width()));
            pos.setY(qMax(avail.top(), pos.y()));
        }
    }
    move(pos);
    show();
    setFocus(Qt::PopupFocusReason);
}

void Flyout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& c = Theme::colors();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void Flyout::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    if (_closeOnLeave) close();
}

void Flyout::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit closed();
}

}  // namespace kalvo
