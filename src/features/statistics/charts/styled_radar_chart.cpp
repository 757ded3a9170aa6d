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
// Room around the grid for the axis captions.
constexpr int kCaptionRoom = 34;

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
    setMouseTracking(true);
    setMinimumSize(120, 120);
}

int RadarPlot::axes() const { return int(_chart->series().isEmpty() ? 0 : _chart->series().first().size()); }

double RadarPlot::top() const {
    double top = 0;
    for (const auto& s : _chart->series())
        for (double v : s) top = std::max(top, v);
    return top > 0 ? top : 1;
}

QPointF RadarPlot::centre() const { return QRectF(rect()).center(); }

double RadarPlot::radius() const { return std::max(10.0, std::min(width(), height()) / 2.0 - kCaptionRoom); }

QPointF RadarPlot::onAxis(int index, double fraction) const {
    // The first axis points up; the others follow clockwise.
    const double angle = 2 * M_PI * index / std::max(1, axes());
    return centre() + QPointF(std::sin(angle), -std::cos(angle)) * radius() * fraction;
}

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
    const QFontMetrics metrics(font());
    for (int i = 0; i < n; ++i) {
        const QString caption = _chart->labels().value(i);
        const QPointF at = onAxis(i, 1) + (onAxis(i, 1) - centre()) / radius() * 14;
        const QSizeF size(metrics.horizontalAdvance(caption) + 2, metrics.height());
        painter.drawText(QRectF(at - QPointF(size.width() / 2, size.height() / 2), size), Qt::AlignCenter, caption);
    }
}

void RadarPlot::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    for (int j = 0; j < _chart->series().size(); ++j) {
        for (int i = 0; i < axes() && i < _chart->series()[j].size(); ++i) {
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
