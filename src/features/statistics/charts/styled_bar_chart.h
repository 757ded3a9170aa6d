// StyledBarChart: one bar per label from 0 to its value, each in a
// gradient of two accent colours picked by its position, in front of a grey
// background bar up to 1.2 times the largest value; "No data found" when
// every value is 0. A bar's tooltip gives its label and rounded value.
#pragma once

#include <QList>
#include <QStringList>

#include "features/statistics/charts/chart_kit.h"

class QBarSet;
class QStackedBarSeries;

namespace kalvo {

class StyledBarChart : public chart_kit::ChartFrame {
    Q_OBJECT
public:
    StyledBarChart(QStringList labels, QList<double> values, QWidget* parent = nullptr);

    // 1.2 times the largest value.
    double scale() const { return _scale; }
    double axisTop() const { return 1.05 * _scale; }
    double gridStep() const;
    // Pixels.
    double barWidth() const;
    bool bottomTitlesShown() const;
    // The tooltip of the bar (or its background) at the position.
    QString tooltipOf(qsizetype index) const;
    // The series of the bars, their background bars stacked on them.
    QStackedBarSeries* bars() const { return _bars; }

private:
    void fitBarWidth();

    QStringList _labels;
    QList<double> _values;
    double _scale = 0;
    QBarSet* _background = nullptr;
    QStackedBarSeries* _bars = nullptr;
};

}  // namespace kalvo
