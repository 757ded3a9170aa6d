/*
 * Draws one gradient bar per label by stacking several bar sets in a single series. The
 * constructor does nearly all the work: it takes the scale, stops at the empty text if that is 0,
 * and otherwise fills the sets, adds the axes and shows the chart. After that only the bar width
 * changes, refitted whenever the plot area does, and hovering asks for a tooltip by category
 * index.
 */
#include "features/statistics/charts/styled_bar_chart.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLinearGradient>
#include <QStackedBarSeries>

#include "features/statistics/chart_rules.h"
#include "features/statistics/charts/bar_gradients.h"

namespace kalvo {

StyledBarChart::StyledBarChart(QStringList labels, QList<double> values, QWidget* parent)
    : ChartFrame(parent), _labels(std::move(labels)), _values(std::move(values)) {
    setObjectName(QStringLiteral("styledBarChart"));
    _scale = chart_rules::scaleOf(_values);
    if (_scale == 0) {
        showEmpty(chart_rules::kNoDataFound);
        return;
    }
    QChart* chart = chart_kit::makeChart();
    // Surplus labels or values are dropped, so the sets and the axis categories have the same
    // length.
    const qsizetype count = std::min(_labels.size(), _values.size());

    // One set per colour pair, so that each bar keeps its own gradient.
    _bars = new QStackedBarSeries;
    BarSetsByColour sets(_bars, count);
    for (qsizetype i = 0; i < count; ++i) {
        const AccentColor top = chart_rules::barTopColor(i);
        const AccentColor bottom = chart_rules::barBottomColor(i);
        // Bars with the same colour pair share a set. Each category has its value in just one
        // coloured set and 0 in the others, so the stack shows a single bar.
        sets.setFor(bottom.name + QLatin1Char('/') + top.name, verticalGradient(bottom, 0.3, top, 1.0))
            ->replace(i, _values[i]);
    }
    // The grey background bar up to the scale, in the same stack: the kit
    // puts separate bar series side by side, which would halve the bars.
    _background = new QBarSet(QString());
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.1f);
    _background->setBrush(grey);
    _background->setPen(Qt::NoPen);
    // Fills up what the bar leaves: with a largest value of 100 the scale is 120, and a bar of 30
    // gets 90 of grey on top.
    for (qsizetype i = 0; i < count; ++i) _background->append(std::max(0.0, _scale - _values[i]));
    // Appended after the coloured sets, because the stack grows in the order of its sets and the
    // grey has to start where the bar ends.
    _bars->append(_background);
    chart->addSeries(_bars);

    QAbstractAxis* bottom = chart_kit::bottomAxis(_labels.mid(0, count), false);
    chart->addAxis(bottom, Qt::AlignBottom);
    for (QAbstractSeries* s : chart->series()) s->attachAxis(bottom);
    chart_kit::addValueAxes(chart, axisTop(), gridStep(), chart->series());
    connect(_bars, &QStackedBarSeries::hovered, this, [this](bool on, int index, QBarSet*) {
        // The background bar shows the tooltip of its bar too.
        showTip(on ? tooltipOf(index) : QString());
    });
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitBarWidth(); });
    showChart(chart);
    // Changes of the plot area before showChart had no effect, as view() was still null, so the
    // width is set once here.
    fitBarWidth();
}

double StyledBarChart::gridStep() const { return chart_rules::gridInterval(_scale); }

double StyledBarChart::barWidth() const { return chart_rules::barWidth(_labels.size()); }

bool StyledBarChart::bottomTitlesShown() const { return chart_rules::showsBottomTitles(_labels.size()); }

QString StyledBarChart::tooltipOf(qsizetype index) const {
    if (index < 0 || index >= _values.size() || index >= _labels.size()) return QString();
    return chart_rules::barTooltip(_labels[index], _values[index]);
}

// The kit takes a bar's width as a fraction of its category, so a fixed width in pixels has to be
// worked out anew for each plot width.
void StyledBarChart::fitBarWidth() {
    if (!_bars || !view()) return;
    const double fraction = barFraction(view()->chart()->plotArea().width(), _labels.size(), barWidth());
    _bars->setBarWidth(fraction);
}

}  // namespace kalvo
