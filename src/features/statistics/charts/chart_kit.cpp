#include "features/statistics/charts/chart_kit.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QLabel>
#include <QVBoxLayout>

#include "features/statistics/chart_rules.h"

namespace kalvo::chart_kit {

namespace {

QColor faintGrey() {
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.15f);
    return grey;
}

}  // namespace

QChart* makeChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setDropShadowEnabled(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(150);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    return chart;
}

QCategoryAxis* valueAxis(double top, double interval) {
    auto* axis = new QCategoryAxis;
    axis->setRange(0, top);
    axis->setStartValue(0);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (double tick : chart_rules::leftTicks(top, interval)) axis->append(chart_rules::leftTitle(tick), tick);
    axis->setGridLineColor(faintGrey());
    axis->setLineVisible(false);
    return axis;
}

QAbstractAxis* bottomAxis(const QStringList& labels, bool onValues) {
    QAbstractAxis* axis = nullptr;
    if (onValues) {
        auto* positions = new QCategoryAxis;
        positions->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        positions->setStartValue(0);
        for (qsizetype x = 0; x < labels.size(); ++x) positions->append(labels[x], double(x));
        positions->setRange(labels.size() > 1 ? 0 : -0.5, labels.size() > 1 ? double(labels.size() - 1) : 0.5);
        axis = positions;
    } else {
        auto* categories = new QBarCategoryAxis;
        categories->append(labels);
        axis = categories;
    }
    axis->setGridLineColor(faintGrey());
    axis->setLineVisible(false);
    axis->setLabelsAngle(-45);
    axis->setLabelsVisible(chart_rules::showsBottomTitles(labels.size()));
    return axis;
}

ChartFrame::ChartFrame(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ChartFrame::showEmpty(const QString& text) {
    _empty = new QLabel(text, this);
    _empty->setObjectName(QStringLiteral("chartEmptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    layout()->addWidget(_empty);
}

QChartView* ChartFrame::showChart(QChart* chart) {
    _view = new QChartView(chart, this);
    _view->setObjectName(QStringLiteral("chartView"));
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setStyleSheet(QStringLiteral("background: transparent"));
    _view->setMouseTracking(true);
    layout()->addWidget(_view);
    return _view;
}

QString ChartFrame::emptyText() const { return _empty ? _empty->text() : QString(); }

}  // namespace kalvo::chart_kit
