// One tile of the dashboard: a panel 300 px wide tinted with an accent
// colour: the icon, a short divider, the value over the caption. A caption
// longer than the tile's width goes onto a second line rather than being
// cut, and the tile is as tall as its texts need.
#pragma once

#include <QWidget>

#include "utils/colors.h"

namespace kalvo {

class DashboardSquare : public QWidget {
    Q_OBJECT
public:
    DashboardSquare(const AccentColor& colour, char16_t icon, const QString& value, const QString& caption,
                    QWidget* parent = nullptr);

    QString value() const { return _value; }
    QString caption() const { return _caption; }
    AccentColor colour() const { return _colour; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    AccentColor _colour;
    QString _value;
    QString _caption;
};

}  // namespace kalvo
