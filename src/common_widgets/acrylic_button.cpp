/*
 * Lays a flat push button over an acrylic surface and passes its clicks on to a callback. The base
 * class paints background, border and shadow, and the inner button adds only icon, text and click
 * handling.
 */
#include "common_widgets/acrylic_button.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "common_widgets/icons.h"

namespace kalvo {

AcrylicButton::AcrylicButton(const QString& icon, const QString& text, std::function<void()> onPressed,
                             qreal elevation, QWidget* parent)
    : AcrylicSurface(parent) {
    setRadius(5);
    setElevation(elevation);
    auto* layout = new QHBoxLayout(this);
    // Keeps the button clear of the border that the surface paints along its edge.
    layout->setContentsMargins(2, 2, 2, 2);
    _button = new QPushButton(Icons::icon(icon), text, this);
    _button->setObjectName(QStringLiteral("acrylicButton"));
    _button->setFlat(true);
    _button->setCursor(Qt::PointingHandCursor);
    // The gap of 5 between icon and text.
    _button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 8px; text-align: center; }"));
    // The space becomes part of the label: for "Save", button()->text() gives " Save".
    _button->setText(QStringLiteral(" ") + text);
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        // An empty callback is allowed; the click then does nothing.
        if (onPressed) onPressed();
    });
}

}  // namespace kalvo
