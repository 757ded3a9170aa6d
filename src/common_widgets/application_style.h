// ApplicationStyle: the look of every widget: Fusion, with tool tips framed
// in the theme's border colour and their text 4 pixels inside, and with its
// standard icons made once. Fusion reads a standard icon's image files anew
// for each widget that asks (every tool bar's overflow button does), which a
// list screen opened again and again would pay each time. A push button's
// text stays beside its icon from right to left too. An enabled text is drawn
// from a layout kept for it, as Fusion would draw it.
#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace kalvo {

class ApplicationStyle : public QProxyStyle {
public:
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    // By icon and layout direction.
    mutable QHash<quint64, QIcon> _icons;
};

}  // namespace kalvo
