// A translucent, tinted surface with rounded corners and a hairline border,
// raised by a soft shadow. Stands in for the desktop's blurred acrylic.
#pragma once

#include <QFrame>

namespace kalvo {

class AcrylicSurface : public QFrame {
    Q_OBJECT
public:
    explicit AcrylicSurface(QWidget* parent = nullptr);

    void setRadius(qreal radius);
    qreal radius() const { return _radius; }
    // 0 draws no shadow.
    void setElevation(qreal elevation);
    qreal elevation() const { return _elevation; }
    // An invalid colour uses the theme's acrylic tint.
    void setTint(const QColor& tint);
    void setTintOpacity(qreal opacity);
    // An invalid colour uses the theme's border colour.
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _radius = 4;
    qreal _elevation = 0;
    qreal _tintOpacity = 0.85;
    QColor _tint;
    QColor _border;
};

}  // namespace kalvo
