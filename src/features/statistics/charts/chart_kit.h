// The shared settings of the bar, stacked and line views on Qt Charts:
// the chart without border, legend or background and with its 150 ms
// linear animation, the value axis with its grid and whole-number
// captions, the bottom captions turned 45 degrees (only for 15 labels or
// fewer), and the frame that shows either the chart or the centred empty
// text.
#pragma once

#include <QStringList>
#include <QWidget>
#include <optional>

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
// otherwise one category per label (bar charts). Hidden, the labels are
// not handed to the axis: it draws the same lines with blank captions.
QAbstractAxis* bottomAxis(const QStringList& labels, bool onValues);
// Room at the chart's right edge for the last bottom caption, which stands
// on the plot's very edge when the labels sit on values (line charts).
void keepLastCaptionInside(QChart* chart, const QAbstractAxis* bottom, const QStringList& labels);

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
    // Shows the chart at once as it ends, without its animation: for a
    // chart made after the others of its screen had ended theirs. Called
    // before the chart is first shown.
    void skipAnimation();
    // The tooltip of what the pointer is over, empty over nothing.
    QString shownTip() const { return _tip; }

protected:
    // Shows the tooltip at the pointer; an empty text hides it. The
    // chart's own help events would hide it again, since its items carry
    // no tooltip of their own: it is kept until the pointer leaves.
    void showTip(const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* _empty = nullptr;
    QChartView* _view = nullptr;
    QString _tip;
    std::optional<QPoint> _pointer;
};

}  // namespace kalvo::chart_kit
