#include "common_widgets/application_style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "common_widgets/theme.h"

namespace kalvo {

namespace {

constexpr int kToolTipInset = 4;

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
