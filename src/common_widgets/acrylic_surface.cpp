/*
 * Paints a rounded, tinted panel and gives it a drop shadow when it is raised. The setters store a
 * value and ask for a repaint, except setElevation(), which replaces the widget's graphics effect
 * instead. paintEvent() settles the colours, falling back to the theme for those not set, and
 * hands the drawing to paintKeptOutline().
 */
#include "common_widgets/acrylic_surface.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "common_widgets/kept_outline.h"
#include "common_widgets/theme.h"

namespace kalvo {

AcrylicSurface::AcrylicSurface(QWidget* parent) : QFrame(parent) {
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFrameShape(QFrame::NoFrame);
}

void AcrylicSurface::setRadius(qreal radius) {
    _radius = radius;
    update();
}

void AcrylicSurface::setElevation(qreal elevation) {
    _elevation = elevation;
    if (elevation <= 0) {
        setGraphicsEffect(nullptr);
        return;
    }
    // The widget takes ownership of the effect and deletes the one it had, so repeated calls do
    // not pile up shadows. Elevation 1 gives a blur of 8 and an offset of 1; elevation 4 gives 20
    // and 4.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(4 + elevation * 4);
    shadow->setOffset(0, elevation);
    shadow->setColor(Theme::colors().shadow);
    setGraphicsEffect(shadow);
}

void AcrylicSurface::setTint(const QColor& tint) {
    _tint = tint;
    update();
}

void AcrylicSurface::setTintOpacity(qreal opacity) {
    _tintOpacity = opacity;
    update();
}

void AcrylicSurface::setBorderColor(const QColor& color) {
    _border = color;
    update();
}

void AcrylicSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = _tint.isValid() ? _tint : Theme::colors().acrylicTint;
    // Multiplies with the tint's own alpha: a half-transparent tint at the default 0.85 ends at
    // about 0.43.
    fill.setAlphaF(static_cast<float>(fill.alphaF() * _tintOpacity));
    const QColor border = _border.isValid() ? _border : Theme::colors().border;
    const qreal radius = _radius;
    // The list holds everything the drawing below uses besides its size; a new input to the
    // drawing belongs there too.
    paintKeptOutline(
        p, rect(), {"acrylicSurface", fill.rgba(), border.rgba(), radius},
        [&](QPainter& q, const QSize& size) {
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(QPen(border, 1));
            q.setBrush(fill);
            // A pen 1 wide is centred on its path, so the inset of half a pixel puts the line on
            // whole pixels and inside the widget. A size of 100 by 40 is outlined from (0.5, 0.5)
            // to (99.5, 39.5).
            q.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        },
        fill);
}

}  // namespace kalvo
