#include "features/statistics/charts/styled_bar_chart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLinearGradient>
#include <QStackedBarSeries>
#include <QToolTip>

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
    const qsizetype count = std::min(_labels.size(), _values.size());

    _background = new QBarSeries;
    auto* behind = new QBarSet(QString());
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.1f);
    behind->setBrush(grey);
    behind->setPen(Qt::NoPen);
    for (qsizetype i = 0; i < count; ++i) behind->append(_scale);
    _background->append(behind);

    // One set per colour pair, so that each bar keeps its own gradient.
    _bars = new QStackedBarSeries;
    BarSetsByColour sets(_bars, count);
    for (qsizetype i = 0; i < count; ++i) {
        const AccentColor top = chart_rules::barTopColor(i);
        const AccentColor bottom = chart_rules::barBottomColor(i);
        sets.setFor(bottom.name + QLatin1Char('/') + top.name, verticalGradient(bottom, 0.3, top, 1.0))
            ->replace(i, _values[i]);
    }
    chart->addSeries(_background);
    chart->addSeries(_bars);

    QAbstractAxis* bottom = chart_kit::bottomAxis(_labels.mid(0, count), false);
    chart->addAxis(bottom, Qt::AlignBottom);
    for (QAbstractSeries* s : chart->series()) s->attachAxis(bottom);
    chart_kit::addValueAxes(chart, axisTop(), gridStep(), chart->series());
    auto showTip = [this](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), tooltipOf(index), this);
        else
            QToolTip::hideText();
    };
    connect(_background, &QBarSeries::hovered, this, [showTip](bool on, int index, QBarSet*) { showTip(on, index); });
    connect(_bars, &QStackedBarSeries::hovered, this,
            [showTip](bool on, int index, QBarSet*) { showTip(on, index); });
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitBarWidth(); });
    showChart(chart);
    fitBarWidth();
}

double StyledBarChart::gridStep() const { return chart_rules::gridInterval(_scale); }

double StyledBarChart::barWidth() const { return chart_rules::barWidth(_labels.size()); }

bool StyledBarChart::bottomTitlesShown() const { return chart_rules::showsBottomTitles(_labels.size()); }

QString StyledBarChart::tooltipOf(qsizetype index) const {
    if (index < 0 || index >= _values.size() || index >= _labels.size()) return QString();
    return chart_rules::barTooltip(_labels[index], _values[index]);
}

void StyledBarChart::fitBarWidth() {
    if (!_bars || !view()) return;
    const double fraction = barFraction(view()->chart()->plotArea().width(), _labels.size(), barWidth());
    _bars->setBarWidth(fraction);
    _background->setBarWidth(fraction);
}

}  // namespace kalvo
