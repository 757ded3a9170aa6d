#include "common_widgets/application_style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include "common_widgets/kept_text.h"
#include "common_widgets/theme.h"

namespace kalvo {

namespace {

constexpr int kToolTipInset = 4;

bool isPushButtonWithIcon(const QPaintDevice* device) {
    if (!device || device->devType() != QInternal::Widget) return false;
    const auto* button = qobject_cast<const QPushButton*>(static_cast<const QWidget*>(device));
    return button && !button->icon().isNull();
}

}  // namespace

ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    if (element == PE_PanelTipLabel && option) {
        painter->save();
        painter->setPen(QPen(Theme::colors().border, 1));
        painter->setBrush(option->palette.toolTipBase());
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int ApplicationStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // The frame's pixel and the text's 4 pixels of room.
    if (metric == PM_ToolTipLabelFrameWidth) return kToolTipInset;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void ApplicationStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                    bool enabled, const QString& text, QPalette::ColorRole textRole) const {
    // Fusion places a right-to-left button's text at the right of the room
    // beside the icon but leaves that alignment relative, so the button's
    // right-to-left painter turns it back to the left: the text leaves its
    // icon and meets the border. The right meant is the screen's right.
    if (painter && painter->layoutDirection() == Qt::RightToLeft && (flags & Qt::AlignRight) &&
        !(flags & Qt::AlignAbsolute) && isPushButtonWithIcon(painter->device()))
        flags |= Qt::AlignAbsolute;
    if (!painter || !enabled || text.isEmpty()) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // As Fusion draws an enabled text, from its kept layout.
    const QPen saved = painter->pen();
    if (textRole != QPalette::NoRole) painter->setPen(QPen(palette.brush(textRole), saved.widthF()));
    drawKeptText(*painter, rect, flags, text);
    painter->setPen(saved);
}

QIcon ApplicationStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // The standard icons differ by direction only (mirrored images): the
    // option's, or the application's without one.
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    const quint64 key = (quint64(icon) << 1) | (direction == Qt::RightToLeft ? 1 : 0);
    if (auto found = _icons.constFind(key); found != _icons.constEnd()) return *found;
    const QIcon made = QProxyStyle::standardIcon(icon, option, widget);
    _icons.insert(key, made);
    return made;
}

}  // namespace kalvo
