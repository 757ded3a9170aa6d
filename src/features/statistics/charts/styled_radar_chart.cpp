/*
 * Builds a radar chart from lists of values and paints it by hand. The outer widget chooses at
 * construction between a "no data" label and a plot with a text line under it; it holds the data
 * and the touched entry. The plot reads the data through its chart pointer and works out its
 * geometry anew from its size and font, so painting and hit testing agree by sharing pointOf(). A
 * pointer move ends in touch(), which rewrites the line.
 */
#include "features/statistics/charts/styled_radar_chart.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "features/statistics/chart_rules.h"

namespace kalvo {

namespace {

constexpr double kTouchReach = 10;
// Between the grid and its captions.
constexpr double kCaptionGap = 6;

QColor faintGrey() {
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.2f);
    return grey;
}

}  // namespace

StyledRadarChart::StyledRadarChart(QList<QList<double>> series, QStringList labels, QWidget* parent)
    : QWidget(parent), _series(std::move(series)), _labels(std::move(labels)) {
    setObjectName(QStringLiteral("styledRadarChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // On this way out _plot and _line stay null: isEmpty() reads the one and touch() tests the
    // other.
    if (!chart_rules::radarDraws(_series)) {
        _empty = new QLabel(chart_rules::kNoData, this);
        _empty->setObjectName(QStringLiteral("chartEmptyText"));
        _empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(_empty);
        return;
    }
    _plot = new RadarPlot(this);
    _line = new QLabel(this);
    _line->setObjectName(QStringLiteral("radarTouchedLine"));
    _line->setAlignment(Qt::AlignCenter);
    layout->addWidget(_plot, 1);
    layout->addWidget(_line);
}

QString StyledRadarChart::emptyText() const { return _empty ? _empty->text() : QString(); }

AccentColor StyledRadarChart::colorOf(qsizetype series) const { return chart_rules::radarColor(_labels, series); }

// Indexes out of range, as in touch(-1, -1), clear the entry. A position without a label gives an
// empty label, for which touchedLine() shows nothing.
void StyledRadarChart::touch(int series, int index) {
    if (series >= 0 && series < _series.size() && index >= 0 && index < _series[series].size()) {
        _touchedLabel = _labels.value(index);
        _touchedValue = _series[series][index];
    } else {
        _touchedLabel.clear();
        _touchedValue = 0;
    }
    if (_line) _line->setText(touchedLine());
}

QString StyledRadarChart::touchedLine() const {
    if (_touchedLabel.isEmpty()) return QString();
    return _touchedLabel + QStringLiteral(" : ") + QString::number(_touchedValue, 'f', 0);
}

RadarPlot::RadarPlot(StyledRadarChart* chart) : QWidget(chart), _chart(chart) {
    setObjectName(QStringLiteral("radarPlot"));
    // Without tracking, move events come only while a button is held.
    setMouseTracking(true);
    setMinimumSize(120, 120);
}

// The first series sets the number of axes; the loops over a series also stop at its own size.
int RadarPlot::axes() const { return int(_chart->series().isEmpty() ? 0 : _chart->series().first().size()); }

// One scale for all series, so that their shapes can be compared. With no value above 0 it is 1,
// which keeps pointOf() from dividing by 0.
double RadarPlot::top() const {
    double top = 0;
    for (const auto& s : _chart->series())
        for (double v : s) top = std::max(top, v);
    return top > 0 ? top : 1;
}

QPointF RadarPlot::centre() const { return QRectF(rect()).center(); }

double RadarPlot::radius() const {
    // Room for the widest caption beside the grid and a line above and below.
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& caption : _chart->labels()) widest = std::max(widest, metrics.horizontalAdvance(caption) + 2);
    const double across = width() / 2.0 - widest - kCaptionGap;
    const double down = height() / 2.0 - metrics.height() - kCaptionGap;
    // The tighter direction decides: 400 by 300 pixels, a widest caption of 54 and a line height
    // of 16 leave 140 across and 128 down, so 128. The floor of 10 matters to captionBoxes(),
    // which divides by the radius.
    return std::max(10.0, std::min(across, down));
}

QList<QRectF> RadarPlot::captionBoxes() const {
    const int n = axes();
    const QFontMetricsF metrics(font());
    QList<QRectF> all;
    for (int i = 0; i < n; ++i) {
        const QSizeF size(metrics.horizontalAdvance(_chart->labels().value(i)) + 2, metrics.height());
        // A vector of length 1. For (0, -1), the top axis, the box lies centred above its point;
        // for (1, 0) its left edge is on the point.
        const QPointF direction = (onAxis(i, 1) - centre()) / radius();
        const QPointF at = onAxis(i, 1) + direction * kCaptionGap;
        // The box touches the point from outside: its far side away from the grid.
        all.push_back(QRectF(at.x() - size.width() / 2 * (1 - direction.x()),
                             at.y() - size.height() / 2 * (1 - direction.y()), size.width(), size.height()));
    }
    // The smallest step at which the kept captions stand apart.
    for (int step = 1; step <= std::max(1, n); ++step) {
        // Every pair of kept captions is compared, since the ring closes: of 7 captions step 2
        // keeps 0, 2, 4 and 6, and 6 lies next to 0. Step n leaves caption 0 alone, so the search
        // ends there at the latest.
        bool apart = true;
        for (int i = 0; i < n && apart; i += step)
            for (int j = i + step; j < n && apart; j += step) apart = !all[i].adjusted(-2, 0, 2, 0).intersects(all[j]);
        if (!apart) continue;
        QList<QRectF> kept;
        // Empty boxes hold the places, so index i stays the axis number in paintEvent().
        for (int i = 0; i < n; ++i) kept.push_back(i % step == 0 ? all[i] : QRectF());
        return kept;
    }
    return all;
}

QPointF RadarPlot::onAxis(int index, double fraction) const {
    // The first axis points up; the others follow clockwise.
    const double angle = 2 * M_PI * index / std::max(1, axes());
    return centre() + QPointF(std::sin(angle), -std::cos(angle)) * radius() * fraction;
}

// Does not check its indexes; the callers do. A value of 5 with a top of 10 lands on the inner
// ring.
QPointF RadarPlot::pointOf(int series, int index) const {
    return onAxis(index, _chart->series()[series][index] / top());
}

void RadarPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int n = axes();
    painter.setPen(QPen(faintGrey(), 1));
    painter.setBrush(Qt::NoBrush);
    // The border polygon and the one tick inside it, and the spokes.
    for (double ring : {1.0, 0.5}) {
        QPolygonF polygon;
        for (int i = 0; i < n; ++i) polygon << onAxis(i, ring);
        painter.drawPolygon(polygon);
    }
    for (int i = 0; i < n; ++i) painter.drawLine(centre(), onAxis(i, 1));

    for (int j = 0; j < _chart->series().size(); ++j) {
        const AccentColor colour = _chart->colorOf(j);
        QPolygonF shape;
        for (int i = 0; i < n && i < _chart->series()[j].size(); ++i) shape << pointOf(j, i);
        QColor tint = colour.light;
        tint.setAlphaF(0.25f);
        painter.setBrush(tint);
        painter.setPen(QPen(colour.normal, 2));
        painter.drawPolygon(shape);
        painter.setBrush(colour.normal);
        painter.setPen(Qt::NoPen);
        for (const QPointF& p : shape) painter.drawEllipse(p, 3, 3);
    }

    painter.setPen(palette().color(QPalette::WindowText));
    const QList<QRectF> boxes = captionBoxes();
    for (int i = 0; i < n && i < boxes.size(); ++i) {
        if (!boxes[i].isEmpty()) painter.drawText(boxes[i], Qt::AlignCenter, _chart->labels().value(i));
    }
}

void RadarPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    for (int j = 0; j < _chart->series().size(); ++j) {
        for (int i = 0; i < axes() && i < _chart->series()[j].size(); ++i) {
            // The first point within reach wins, in series order, not the nearest one.
            if (QLineF(at, pointOf(j, i)).length() <= kTouchReach) {
                _chart->touch(j, i);
                return;
            }
        }
    }
    _chart->touch(-1, -1);
}

void RadarPlot::leaveEvent(QEvent*) { _chart->touch(-1, -1); }

}  // namespace kalvo
