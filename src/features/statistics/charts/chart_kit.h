// The shared settings of the bar, stacked and line views on Qt Charts:
// the chart without border, legend or background and with its 150 ms
// linear animation, the value axis with its grid and whole-number
// captions, the bottom captions turned 45 degrees (only for 15 labels or
// fewer), and the frame that shows either the chart or the centred empty
// text.
#pragma once

#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QCategoryAxis;
class QAbstractAxis;
class QAbstractSeries;
class QLabel;

namespace kalvo::chart_kit {

// A chart with the border hidden.
QChart* makeChart();
// The left axes from 0 to `top`, both attached to the series: faint grey
// grid lines every `interval`, and the captions, each the whole part of its
// tick (the lowest and highest values without one), on as many ticks as
// keep them apart. Returns the captions' axis.
QCategoryAxis* addValueAxes(QChart* chart, double top, double interval, const QList<QAbstractSeries*>& series);
// The bottom axis with a faint grey line per category and the labels
// turned 45 degrees anticlockwise, shown only for fewer than 16 labels.
// `onValues`: the labels stand at positions 0, 1, ... (line charts);
// otherwise one category per label (bar charts).
QAbstractAxis* bottomAxis(const QStringList& labels, bool onValues);

// What a chart view shows: the chart or the empty text.
class ChartFrame : public QWidget {
    Q_OBJECT
public:
    explicit ChartFrame(QWidget* parent = nullptr);

    // The centred fixed text instead of a chart.
    void showEmpty(const QString& text);
    // Takes the chart.
    QChartView* showChart(QChart* chart);

    bool isEmpty() const { return _empty != nullptr; }
    QString emptyText() const;
    QChartView* view() const { return _view; }

private:
    QLabel* _empty = nullptr;
    QChartView* _view = nullptr;
};

}  // namespace kalvo::chart_kit
