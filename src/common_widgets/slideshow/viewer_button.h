// The viewer's icon buttons: an icon on a dark acrylic surface with rounded
// corners, readable over any photo.
#pragma once

#include <QString>

class QColor;
class QToolButton;
class QWidget;

namespace kalvo {

class AcrylicSurface;

struct ViewerButton {
    AcrylicSurface* surface;  // what the caller places
    QToolButton* button;      // what the caller connects
};

// The surface holds only the button; `padding` is the space around the icon.
ViewerButton makeViewerButton(const QString& iconName, const QColor& iconColor, int iconSize, int padding,
                              QWidget* parent);

// The acrylic backing of the viewer's buttons and counter.
void styleViewerSurface(AcrylicSurface* surface);

}  // namespace kalvo
