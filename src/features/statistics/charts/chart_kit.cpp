#include "features/statistics/charts/chart_kit.h"

#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEasingCurve>
#include <QHelpEvent>
#include <QLegend>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

#include "features/statistics/chart_rules.h"
#include "common_widgets/theme.h"

namespace kalvo::chart_kit {

namespace {

// The caption of every tick of an axis whose captions are hidden.
const QString kBlank = QStringLiteral(" ");

QColor faintGrey() {
    QColor grey = QColor::fromRgba(chart_rules::kGrey);
    grey.setAlphaF(0.15f);
    return grey;
}

// A chart looks the same in an active and an inactive window, but the view
// tells its scene of an activation each time it is shown or hidden, and
// the chart then draws itself again: a whole repaint of the chart, the
// costly part of showing a kept screen, for nothing. The window's own
// activations still reach the scene.
class ChartView : public QChartView {
public:
    ChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {}

protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            return QAbstractScrollArea::viewportEvent(event);
        }
        return QChartView::viewportEvent(event);
    }
};

// The chart's own label grey is meant for a light background.
void readableLabels(QAbstractAxis* axis) {
    if (Theme::isDark()) axis->setLabelsColor(Theme::colors().mutedText);
}

}  // namespace

QChart* makeChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    // The hidden legend takes no room either way; attached, every change
    // of a series' pen (a line's gradient, set once the plot area is
    // known) had the chart laid out again, its axes' captions measured anew.
    chart->legend()->detachFromChart();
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

QCategoryAxis* addValueAxes(QChart* chart, double top, double interval, const QList<QAbstractSeries*>& series) {
    auto* grid = new QValueAxis;
    grid->setObjectName(QStringLiteral("valueGridAxis"));
    grid->setRange(0, top);
    grid->setTickType(QValueAxis::TicksDynamic);
    grid->setTickAnchor(0);
    grid->setTickInterval(interval);
    grid->setLabelsVisible(false);
    // Its captions are never drawn, yet laid out as if they were: blank
    // and not cut to the room they would have, they cost next to nothing.
    grid->setLabelFormat(kBlank);
    grid->setTruncateLabels(false);
    grid->setLineVisible(false);
    grid->setGridLineColor(faintGrey());

    auto* captions = new QCategoryAxis;
    captions->setObjectName(QStringLiteral("valueCaptionsAxis"));
    captions->setRange(0, top);
    captions->setStartValue(0);
    captions->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (double tick : chart_rules::captionedTicks(top, interval)) captions->append(chart_rules::leftTitle(tick), tick);
    captions->setGridLineVisible(false);
    captions->setTruncateLabels(false);
    captions->setLineVisible(false);
    readableLabels(captions);

    chart->addAxis(grid, Qt::AlignLeft);
    chart->addAxis(captions, Qt::AlignLeft);
    for (QAbstractSeries* s : series) {
        s->attachAxis(grid);
        s->attachAxis(captions);
    }
    return captions;
}

QAbstractAxis* bottomAxis(const QStringList& labels, bool onValues) {
    QAbstractAxis* axis = nullptr;
    const bool shown = chart_rules::showsBottomTitles(labels.size());
    // Captions not shown are still made, measured and placed, one per
    // label: blank ones (each axis wants its own) cost next to nothing.
    QStringList captions = labels;
    if (!shown) {
        for (qsizetype x = 0; x < captions.size(); ++x) captions[x] = QString(x + 1, QLatin1Char(' '));
    }
    if (onValues) {
        auto* positions = new QCategoryAxis;
        positions->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        positions->setStartValue(0);
        for (qsizetype x = 0; x < captions.size(); ++x) positions->append(captions[x], double(x));
        positions->setRange(captions.size() > 1 ? 0 : -0.5, captions.size() > 1 ? double(captions.size() - 1) : 0.5);
        axis = positions;
    } else {
        auto* categories = new QBarCategoryAxis;
        categories->append(captions);
        axis = categories;
    }
    axis->setGridLineColor(faintGrey());
    axis->setLineVisible(false);
    axis->setLabelsAngle(-45);
    axis->setTruncateLabels(false);
    axis->setLabelsVisible(shown);
    readableLabels(axis);
    return axis;
}

void keepLastCaptionInside(QChart* chart, const QAbstractAxis* bottom, const QStringList& labels) {
    if (labels.isEmpty() || !bottom->labelsVisible()) return;
    // Turned 45 degrees about its centre, half the caption reaches past its
    // position by (width + height) / 2 times cos 45 degrees.
    const QFontMetricsF metrics(bottom->labelsFont());
    const double reach = (metrics.horizontalAdvance(labels.last()) + metrics.height()) * 0.7072 / 2;
    QMargins margins = chart->margins();
    margins.setRight(std::max(margins.right(), int(std::ceil(reach)) + 2));
    chart->setMargins(margins);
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
    _view = new ChartView(chart, this);
    _view->setObjectName(QStringLiteral("chartView"));
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setStyleSheet(QStringLiteral("background: transparent"));
    _view->setMouseTracking(true);
    _view->viewport()->installEventFilter(this);
    layout()->addWidget(_view);
    return _view;
}

void ChartFrame::skipAnimation() {
    if (_view) _view->chart()->setAnimationOptions(QChart::NoAnimation);
}

void ChartFrame::showTip(const QString& text) {
    _tip = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(_pointer ? *_pointer : QCursor::pos(), text, this);
}

bool ChartFrame::eventFilter(QObject* watched, QEvent* event) {
    if (_view && watched == _view->viewport()) {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            if (_tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), _tip, this);
            return true;
        }
        // The hover signals come while the view handles the move.
        if (event->type() == QEvent::MouseMove)
            _pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (event->type() == QEvent::Leave) {
            _pointer.reset();
            showTip(QString());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString ChartFrame::emptyText() const { return _empty ? _empty->text() : QString(); }

}  // namespace kalvo::chart_kit
