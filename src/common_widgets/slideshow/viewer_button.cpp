/*
 * Builds an icon button inside an acrylic surface and sets the look of such surfaces. The styling
 * is a function of its own, so other surfaces can match the buttons.
 */
#include "common_widgets/slideshow/viewer_button.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/icons.h"

namespace kalvo {

void styleViewerSurface(AcrylicSurface* surface) {
    surface->setRadius(5);
    surface->setTint(QColor(0x20, 0x20, 0x20));
    surface->setTintOpacity(0.6);
    surface->setBorderColor(QColor(255, 255, 255, 40));
}

ViewerButton makeViewerButton(const QString& iconName, const QColor& iconColor, int iconSize, int padding,
                              QWidget* parent) {
    auto* surface = new AcrylicSurface(parent);
    styleViewerSurface(surface);
    auto* layout = new QHBoxLayout(surface);
    // Without layout margins, the padding in the style sheet alone sets the space around the icon.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QToolButton(surface);
    button->setIcon(Icons::icon(iconName, iconColor));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    // Keys belong to the pager; a focused button would take the arrows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The hover fill uses the same corner radius as the surface, so it does not stick out at the
    // rounded corners.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: %1px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,30); border-radius: 5px; }")
                              .arg(padding));
    layout->addWidget(button);
    // The surface is the button's parent and deletes it along with itself; the returned pointers
    // carry no ownership of their own.
    return {surface, button};
}

}  // namespace kalvo
