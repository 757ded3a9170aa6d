/*
 * Turns the values of each label into one stacked bar series. The constructor works out the scale,
 * spreads the rods over bar sets keyed by rod number and colour, adds a grey set on top, then
 * attaches axes and tooltips. Hovering reads the rod number back from the set's label. The bar
 * width, given in pixels, is fitted once the chart is shown and again whenever its plot area
 * changes.
 */
#include "features/statistics/charts/styled_stacked_chart.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QStackedBarSeries>

#include "features/statistics/chart_rules.h"
#include "features/statistics/charts/bar_gradients.h"

namespace kalvo {

StyledStackedChart::StyledStackedChart(QStringList labels, QList<QList<double>> stacks, QStringList names,
                                       QWidget* parent)
    : ChartFrame(parent), _labels(std::move(labels)), _stacks(std::move(stacks)), _names(std::move(names)) {
    setObjectName(QStringLiteral("styledStackedChart"));
    _scale = chart_rules::scaleOfStacks(_stacks);
    // On this way out _rods stays null, which fitBarWidth() tests.
    if (_scale == 0) {
        showEmpty(chart_rules::kNoDataFound);
        return;
    }
    QChart* chart = chart_kit::makeChart();
    // Labels without a stack and stacks without a label are not drawn.
    const qsizetype count = std::min(_labels.size(), _stacks.size());

    // The sets of rod 0 come before those of rod 1, so the kit stacks them
    // in that order; within one rod a set per colour.
    _rods = new QStackedBarSeries;
    BarSetsByColour sets(_rods, count);
    qsizetype rods = 0;
    for (const auto& stack : _stacks) rods = std::max(rods, stack.size());
    for (qsizetype k = 0; k < rods; ++k) {
        const QString name = _names.value(k);
        for (qsizetype i = 0; i < count; ++i) {
            if (k >= _stacks[i].size()) continue;
            const AccentColor colour = chart_rules::stackColor(name, i);
            // A bar set has one brush for its bars, so rods of one level in two colours need two
            // sets. The hover handler takes the key, such as "1/teal", apart again, so both must
            // keep the same form.
            sets.setFor(QString::number(k) + QLatin1Char('/') + colour.name,
                        verticalGradient(Qt::white, 0.4, colour, 0.9))
                ->replace(i, _stacks[i][k]);
        }
    }
    // The grey background rod up to 0.95 times the scale, on top of the
    // rods in the same stack: the kit puts separate bar series side by side.
    _background = new QBarSet(QString());
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.05f);
    _background->setBrush(grey);
    _background->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < count; ++i) {
        double sum = 0;
        for (double v : _stacks[i]) sum += v;
        // With a scale of 12 and a sum of 10 this is 11.4 - 10 = 1.4. One value per label keeps
        // the grey bars in step with the others.
        _background->append(std::max(0.0, 0.95 * _scale - sum));
    }
    _rods->append(_background);
    chart->addSeries(_rods);

    QAbstractAxis* bottom = chart_kit::bottomAxis(_labels.mid(0, count), false);
    chart->addAxis(bottom, Qt::AlignBottom);
    // An axis can be attached only once both it and the series are in the chart.
    for (QAbstractSeries* s : chart->series()) s->attachAxis(bottom);
    chart_kit::addValueAxes(chart, axisTop(), gridStep(), chart->series());
    connect(_rods, &QStackedBarSeries::hovered, this, [this](bool on, int index, QBarSet* set) {
        // The background rod shows nothing.
        if (!on || set == _background) {
            showTip(QString());
            return;
        }
        const qsizetype k = set->label().section(QLatin1Char('/'), 0, 0).toInt();
        showTip(tooltipOf(index, k));
    });
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitBarWidth(); });
    showChart(chart);
    // Comes after showChart(), since fitBarWidth() does nothing while view() is null.
    fitBarWidth();
}

double StyledStackedChart::gridStep() const { return chart_rules::gridInterval(_scale); }

double StyledStackedChart::barWidth() const { return chart_rules::barWidth(_labels.size()); }

bool StyledStackedChart::bottomTitlesShown() const { return chart_rules::showsBottomTitles(_labels.size()); }

std::pair<double, double> StyledStackedChart::rod(qsizetype i, qsizetype k) const {
    if (i < 0 || i >= _stacks.size() || k < 0 || k >= _stacks[i].size()) return {0, 0};
    const double from = k == 0 ? 0 : _stacks[i][k - 1];
    return {from, from + _stacks[i][k]};
}

QString StyledStackedChart::tooltipOf(qsizetype i, qsizetype k) const {
    if (i < 0 || i >= _labels.size()) return QString();
    return chart_rules::stackTooltip(_labels[i], _names.value(k), rod(i, k).second);
}

void StyledStackedChart::fitBarWidth() {
    if (!_rods || !view()) return;
    // Qt takes the bar width as a share of a category's room, so the pixels have to be converted
    // again for each new plot width.
    const double fraction = barFraction(view()->chart()->plotArea().width(), _labels.size(), barWidth());
    _rods->setBarWidth(fraction);
}

}  // namespace kalvo
