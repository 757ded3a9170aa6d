// An icon-and-text button on a rounded acrylic surface.
#pragma once

#include <functional>

#include "common_widgets/acrylic_surface.h"

class QPushButton;

namespace kalvo {

class AcrylicButton : public AcrylicSurface {
    Q_OBJECT
public:
    AcrylicButton(const QString& icon, const QString& text, std::function<void()> onPressed, qreal elevation = 1,
                  QWidget* parent = nullptr);

    QPushButton* button() const { return _button; }

private:
    QPushButton* _button;
};

}  // namespace kalvo
