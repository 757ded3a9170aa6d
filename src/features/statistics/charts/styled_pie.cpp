/*
 * Draws a pie whose names and percentages are separate text items laid over the slices. The
 * constructor adds up the values, shows the empty text if they don't make a pie, and otherwise
 * creates a slice, a title and a badge per entry, in the same order, so one index fits all three.
 * Hovering passes an index to setTouched, which pushes that slice out and places the texts again.
 * The placing also runs whenever the plot area changes, since it depends on the centre and size of
 * that area.
 */
#include "features/statistics/charts/styled_pie.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLinearGradient>
#include <QPieSeries>
#include <QPieSlice>
#include <cmath>

#include "features/statistics/chart_rules.h"

namespace kalvo {

namespace {

// In pixels: the pie is 260 across where the plot area has room for it.
constexpr double kRadius = 130;
constexpr double kTouchedRadius = 150;

}  // namespace

StyledPie::StyledPie(Entries data, QWidget* parent) : ChartFrame(parent), _data(std::move(data)) {
    setObjectName(QStringLiteral("styledPie"));
    QList<double> values;
    for (const auto& [name, value] : _data) {
        values.push_back(value);
        _sum += value;
    }
    if (!chart_rules::pieDraws(values)) {
        showEmpty(chart_rules::kNoData);
        return;
    }
    QChart* chart = chart_kit::makeChart();
    _series = new QPieSeries;
    _series->setHoleSize(0);
    // Starts at six o'clock and goes once round clockwise.
    _series->setPieStartAngle(180);
    _series->setPieEndAngle(180 + 360);
    for (qsizetype i = 0; i < _data.size(); ++i) {
        const AccentColor colour = chart_rules::pieColor(i);
        auto* slice = _series->append(_data[i].first, _data[i].second);
        QLinearGradient down(0, 0, 0, 1);
        down.setCoordinateMode(QGradient::ObjectBoundingMode);
        QColor light = colour.lightest;
        light.setAlphaF(0.7f);
        down.setColorAt(0, light);
        down.setColorAt(1, colour.normal);
        slice->setBrush(down);
        slice->setPen(QPen(Qt::white, 1));
        slice->setLabelVisible(false);
        // The factor is relative to the pie's radius: 20 / 130 moves a touched slice out by 20
        // pixels at full size.
        slice->setExplodeDistanceFactor((kTouchedRadius - kRadius) / kRadius);

        // As children of the chart the texts are deleted with it and use its coordinates, the same
        // ones plotArea is given in.
        auto* title = new QGraphicsSimpleTextItem(_data[i].first, chart);
        auto* badge = new QGraphicsSimpleTextItem(chart_rules::piePercent(_data[i].second, _sum), chart);
        for (auto* text : {title, badge}) {
            text->setBrush(Qt::white);
            text->setZValue(10);
        }
        QFont bold = badge->font();
        bold.setBold(true);
        badge->setFont(bold);
        _titles.push_back(title);
        _badges.push_back(badge);
    }
    chart->addSeries(_series);
    connect(_series, &QPieSeries::hovered, this, [this](QPieSlice* slice, bool on) {
        // -1 matches no slice, so leaving one draws all of them back in.
        setTouched(on ? int(_series->slices().indexOf(slice)) : -1);
    });
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeTexts(); });
    showChart(chart);
    // The call needs view(), which is null until showChart has run.
    placeTexts();
}

QStringList StyledPie::badges() const {
    QStringList out;
    for (const auto* badge : _badges) out.push_back(badge->text());
    return out;
}

// Without a pie only the index is kept.
void StyledPie::setTouched(int index) {
    _touchedIndex = index;
    if (!_series) return;
    const auto slices = _series->slices();
    for (qsizetype i = 0; i < slices.size(); ++i) slices[i]->setExploded(i == index);
    placeTexts();
}

double StyledPie::radiusOf(int index) const {
    // Before the first touch no index is set, and each slice has the normal radius.
    return _touchedIndex && *_touchedIndex == index ? kTouchedRadius : kRadius;
}

void StyledPie::placeTexts() {
    if (!_series || !view()) return;
    const QRectF area = view()->chart()->plotArea();
    const double side = std::min(area.width(), area.height());
    if (side <= 0) return;
    // The pie size is a fraction of the shorter side: 260 / 400 gives 0.65.
    _series->setPieSize(std::min(1.0, 2 * kRadius / side));
    const QPointF centre = area.center();
    const auto slices = _series->slices();
    for (qsizetype i = 0; i < slices.size(); ++i) {
        // The kit measures angles clockwise from twelve o'clock.
        const double middle = (slices[i]->startAngle() + slices[i]->angleSpan() / 2) * M_PI / 180.0;
        // A touched slice's texts move outwards with it: the title from 52 to 60 pixels off the
        // centre, the badge from 104 to 120.
        const double radius = radiusOf(int(i));
        auto place = [&](QGraphicsSimpleTextItem* text, double fraction) {
            const QRectF box = text->boundingRect();
            // Sine goes with x and minus cosine with y, since angles start at the top and y grows
            // downwards. The first of two equal entries spans 180 to 360 degrees, so its middle at
            // 270 lies straight left of the centre.
            const QPointF at(centre.x() + std::sin(middle) * radius * fraction,
                             centre.y() - std::cos(middle) * radius * fraction);
            // setPos places the top left corner, so half the box is taken off to centre the text
            // on the spot.
            text->setPos(at - QPointF(box.width() / 2, box.height() / 2));
        };
        place(_titles[i], 0.4);
        place(_badges[i], 0.8);
    }
}

}  // namespace kalvo
