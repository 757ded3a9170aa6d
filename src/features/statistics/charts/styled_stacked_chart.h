// StyledStackedChart: per label, the rods of its values drawn over one
// another (rod k from the sum of the values before it), each in a gradient
// from faint white to an accent colour picked by its series name and the
// label's position, in front of a grey background rod; "No data found"
// when every label's sum is 0. A rod's tooltip gives the label, the series
// and the rod's upper end.
#pragma once

#include <QList>
#include <QStringList>

#include "features/statistics/charts/chart_kit.h"

class QBarSet;
class QStackedBarSeries;

namespace kalvo {

class StyledStackedChart : public chart_kit::ChartFrame {
    Q_OBJECT
public:
    StyledStackedChart(QStringList labels, QList<QList<double>> stacks, QStringList names, QWidget* parent = nullptr);

    // 1.2 times the largest sum; also the top of the value axis.
    double scale() const { return _scale; }
    double axisTop() const { return _scale; }
    double gridStep() const;
    double barWidth() const;
    bool bottomTitlesShown() const;
    // The lower and upper end of rod k of label i.
    std::pair<double, double> rod(qsizetype i, qsizetype k) const;
    QString tooltipOf(qsizetype i, qsizetype k) const;
    // The series of the rods, their background rods stacked on them.
    QStackedBarSeries* rods() const { return _rods; }

private:
    void fitBarWidth();

    QStringList _labels;
    QList<QList<double>> _stacks;
    QStringList _names;
    double _scale = 0;
    QBarSet* _background = nullptr;
    QStackedBarSeries* _rods = nullptr;
};

}  // namespace kalvo
