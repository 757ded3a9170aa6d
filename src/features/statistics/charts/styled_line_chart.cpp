/*
 * Draws each series as three chart series that share its colour: a filled area, a smoothed line
 * and dots at the real points. The constructor takes a common scale, stops at the empty text if
 * that is 0, and otherwise builds the bottom axis, the series and then the value axes. Labels
 * stand at x = 0, 1, 2 and so on, and both the points and the hover lookup rely on that. The
 * tooltip is put together on demand from the stored labels, names and values.
 */
#include "features/statistics/charts/styled_line_chart.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QLinearGradient>
#include <QScatterSeries>

#include "features/statistics/chart_rules.h"

namespace kalvo {

StyledLineChart::StyledLineChart(QStringList labels, QList<QList<double>> series, QStringList names,
                                 QWidget* parent)
    : ChartFrame(parent), _labels(std::move(labels)), _series(std::move(series)), _names(std::move(names)) {
    setObjectName(QStringLiteral("styledLineChart"));
    _scale = chart_rules::scaleOfSeries(_series);
    if (_scale == 0) {
        showEmpty(chart_rules::kNoDataFound);
        return;
    }
    QChart* chart = chart_kit::makeChart();
    QAbstractAxis* bottom = chart_kit::bottomAxis(_labels, true);
    chart->addAxis(bottom, Qt::AlignBottom);
    chart_kit::keepLastCaptionInside(chart, bottom, _labels);

    for (qsizetype b = 0; b < _series.size(); ++b) {
        const AccentColor colour = colorOf(b);
        QList<QPointF> points;
        // Ends at the shorter of the two lists, so a series with fewer values than labels simply
        // stops early.
        for (qsizetype i = 0; i < _labels.size() && i < _series[b].size(); ++i) points.push_back({double(i), _series[b][i]});
        // Five points become 41 samples. The dots further down take the unsmoothed points, so they
        // mark the actual values.
        const QList<QPointF> curve = chart_rules::smoothCurve(points, 0.35, 10);
        auto* line = new QLineSeries;
        // The area gets a boundary series of its own, as the other one goes into the chart as a
        // line.
        auto* under = new QLineSeries;
        line->append(curve);
        under->append(curve);
        // The kit draws a line in pieces: the gradient along it is laid
        // over the plot area's width, once that is known.
        auto paintAlong = [line, colour, chart] {
            const QRectF area = chart->plotArea();
            QLinearGradient along(area.left(), 0, area.right(), 0);
            along.setColorAt(0, colour.lightest);
            along.setColorAt(1, colour.darkest);
            QPen pen(QBrush(along), 3);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            line->setPen(pen);
        };
        // Gives the line its pen at once; the connection below repeats this each time the plot
        // area changes. With the line as context the connection ends with it, so the captured
        // pointer is not used afterwards.
        paintAlong();
        connect(chart, &QChart::plotAreaChanged, line, paintAlong);

        auto* dots = new QScatterSeries;
        dots->append(points);
        dots->setMarkerSize(6);
        dots->setColor(colour.normal);
        dots->setBorderColor(Qt::white);

        auto* area = new QAreaSeries(under);
        QLinearGradient down(0, 0, 0, 1);
        down.setCoordinateMode(QGradient::ObjectBoundingMode);
        down.setColorAt(0, colour.lightest);
        // White at an alpha of 10 out of 255, so the fill all but fades out towards the bottom.
        down.setColorAt(1, QColor(255, 255, 255, 10));
        area->setBrush(down);
        area->setPen(Qt::NoPen);

        for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{area, line, dots}) {
            chart->addSeries(s);
            // An axis can be attached only once both it and the series are in the chart.
            s->attachAxis(bottom);
        }
        // On the line the pointer is mostly between two labels, so x is rounded to the nearest:
        // 2.4 shows the values of label 2.
        auto tipAt = [this](const QPointF& point, bool on) { showTip(on ? tooltipOf(qRound(point.x())) : QString()); };
        connect(line, &QLineSeries::hovered, this, tipAt);
        connect(dots, &QScatterSeries::hovered, this, tipAt);
    }
    // Comes after the loop, because the value axes are attached to the series the chart holds at
    // this moment.
    chart_kit::addValueAxes(chart, axisTop(), gridStep(), chart->series());
    showChart(chart);
}

double StyledLineChart::gridStep() const { return chart_rules::gridInterval(_scale); }

bool StyledLineChart::bottomTitlesShown() const { return chart_rules::showsBottomTitles(_labels.size()); }

AccentColor StyledLineChart::colorOf(qsizetype series) const {
    // A missing name counts as empty, which leaves the position alone as the key.
    return chart_rules::lineColor(series, _names.value(series));
}

QString StyledLineChart::tooltipOf(qsizetype index) const {
    if (index < 0 || index >= _labels.size()) return QString();
    QStringList lines;
    for (qsizetype b = 0; b < _series.size(); ++b) {
        // A series too short for this label is left out, so lengths of 3, 2 and 3 give two entries
        // at index 2.
        if (index >= _series[b].size()) continue;
        const QString line = chart_rules::lineTooltipLine(_names.value(b), _series[b][index], _labels[index]);
        // Escaping comes before the newline is replaced, or the break itself would be escaped.
        // Both values go in through one arg call, so a name containing "%1" is not taken for a
        // placeholder.
        lines.push_back(QStringLiteral("<span style=\"color:%1\">%2</span>")
                            .arg(colorOf(b).normal.name(), line.toHtmlEscaped().replace(QLatin1Char('\n'), "<br>")));
    }
    return lines.join(QStringLiteral("<br>"));
}

}  // namespace kalvo
