// StyledLineChart: one smooth line per series through its value at each
// label, coloured by a pick from its position and name, with a dot at each
// point and the area beneath filled; "No data found" when every value is
// 0. The tooltip lists each series' value at the pointed position.
#pragma once

#include <QList>
#include <QStringList>

#include "features/statistics/charts/chart_kit.h"
#include "utils/colors.h"

namespace kalvo {

class StyledLineChart : public chart_kit::ChartFrame {
    Q_OBJECT
public:
    StyledLineChart(QStringList labels, QList<QList<double>> series, QStringList names, QWidget* parent = nullptr);

    const QList<QList<double>>& series() const { return _series; }
    double scale() const { return _scale; }
    double axisTop() const { return 1.05 * _scale; }
    double gridStep() const;
    bool bottomTitlesShown() const;
    AccentColor colorOf(qsizetype series) const;
    // The tooltip at the label's position, one line per series.
    QString tooltipOf(qsizetype index) const;

private:
    QStringList _labels;
    QList<QList<double>> _series;
    QStringList _names;
    double _scale = 0;
};

}  // namespace kalvo
