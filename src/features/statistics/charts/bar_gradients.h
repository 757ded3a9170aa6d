// What the bar and stacked views share on Qt Charts: the vertical gradient
// of a bar, the bar width in pixels as the kit's fraction of a category,
// and the sets of one series split by colour, since the kit colours a whole
// set alike.
#pragma once

#include <QBrush>
#include <QHash>
#include <QString>

#include "utils/colors.h"

class QAbstractBarSeries;
class QBarSet;

namespace kalvo {

// From `bottom` at its opacity to `top` at its opacity, over each bar.
QBrush verticalGradient(const QColor& bottom, double bottomOpacity, const QColor& top, double topOpacity);
// The kit's bar width for bars `pixels` wide in a plot area that width.
double barFraction(double plotWidth, qsizetype categories, double pixels);

class BarSetsByColour {
public:
    BarSetsByColour(QAbstractBarSeries* series, qsizetype categories) : _series(series), _categories(categories) {}

    // The set of bars drawn with `brush`, 0 in every category at first;
    // made and appended to the series on first need.
    QBarSet* setFor(const QString& key, const QBrush& brush);

private:
    QAbstractBarSeries* _series;
    qsizetype _categories;
    QHash<QString, QBarSet*> _sets;
};

}  // namespace kalvo
