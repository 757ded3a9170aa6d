/*
 * Builds the brushes and width fractions for bars, and hands out one zero-filled bar set per
 * colour key for callers to put their values in.
 */
#include "features/statistics/charts/bar_gradients.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QLinearGradient>
#include <algorithm>

namespace kalvo {

QBrush verticalGradient(const QColor& bottom, double bottomOpacity, const QColor& top, double topOpacity) {
    // y grows downwards, so the gradient runs from the bottom edge to the top.
    QLinearGradient gradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QColor from = bottom;
    from.setAlphaF(float(bottomOpacity));
    QColor to = top;
    to.setAlphaF(float(topOpacity));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return QBrush(gradient);
}

double barFraction(double plotWidth, qsizetype categories, double pixels) {
    if (plotWidth <= 0 || categories <= 0) return 0.5;
    // 400 pixels over 10 categories leave 40 each, so 20 pixel bars give 0.5.
    return std::clamp(pixels / (plotWidth / double(categories)), 0.01, 1.0);
}

QBarSet* BarSetsByColour::setFor(const QString& key, const QBrush& brush) {
    // A known key keeps the brush of its first call.
    if (QBarSet* known = _sets.value(key)) return known;
    auto* set = new QBarSet(key);
    set->setBrush(brush);
    set->setPen(Qt::NoPen);
    // Callers replace values by category index, so every index must exist beforehand.
    for (qsizetype i = 0; i < _categories; ++i) set->append(0);
    _series->append(set);
    _sets.insert(key, set);
    return set;
}

}  // namespace kalvo
