// The five chart views: their empty rules, the scale of the value axis,
// the grid step and its captions, the bar width, the cut-off of the bottom
// captions, the colour picks, the tooltips and the pie's shares, on the
// real views over Qt Charts.
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsTextItem>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMouseEvent>
#include <QValueAxis>

#include "features/statistics/chart_rules.h"
#include "features/statistics/charts/styled_bar_chart.h"
#include "features/statistics/charts/styled_line_chart.h"
#include "features/statistics/charts/styled_pie.h"
#include "features/statistics/charts/styled_radar_chart.h"
#include "features/statistics/charts/styled_stacked_chart.h"
#include "support/ui_test_main.h"

using namespace kalvo;

namespace {

QStringList labels(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out.push_back(QStringLiteral("L%1").arg(i));
    return out;
}

QCategoryAxis* leftAxisOf(chart_kit::ChartFrame& frame) {
    for (QAbstractAxis* axis : frame.view()->chart()->axes(Qt::Vertical)) {
        if (axis->objectName() == QLatin1String("valueCaptionsAxis")) return qobject_cast<QCategoryAxis*>(axis);
    }
    return nullptr;
}

QValueAxis* gridAxisOf(chart_kit::ChartFrame& frame) {
    for (QAbstractAxis* axis : frame.view()->chart()->axes(Qt::Vertical)) {
        if (axis->objectName() == QLatin1String("valueGridAxis")) return qobject_cast<QValueAxis*>(axis);
    }
    return nullptr;
}

QAbstractAxis* bottomAxisOf(chart_kit::ChartFrame& frame) {
    const auto axes = frame.view()->chart()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : axes.first();
}

// A chart view of the statistics card's size, on screen.
template <class Chart>
bool shown(Chart& chart) {
    // Bars and points where they end, not on their way up.
    chart.view()->chart()->setAnimationOptions(QChart::NoAnimation);
    chart.resize(584, 284);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart)) return false;
    // The plot area is laid out, and the series' animations done, once the
    // bars stand where the kit maps their values.
    return QTest::qWaitFor([&] { return chart.view()->chart()->plotArea().width() > 100; });
}

// Where a value of a series stands in the view's viewport.
QPoint inViewport(chart_kit::ChartFrame& frame, QAbstractSeries* series, QPointF value) {
    QChartView* view = frame.view();
    return view->mapFromScene(view->chart()->mapToPosition(value, series));
}

// The pointer moved over the viewport, then left at rest there as long as
// the toolkit takes to ask for a tooltip.
void hover(chart_kit::ChartFrame& frame, QPoint at) {
    QWidget* viewport = frame.view()->viewport();
    // Once the series' animation has drawn something there.
    QChartView* view = frame.view();
    (void)QTest::qWaitFor(
        [&] {
            const auto items = view->scene()->items(view->mapToScene(at));
            return std::any_of(items.begin(), items.end(), [](QGraphicsItem* i) { return i->acceptHoverEvents(); });
        },
        2000);
    for (QPoint step : {at - QPoint(1, 0), at}) {
        QMouseEvent move(QEvent::MouseMove, step, viewport->mapToGlobal(step), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
}

// The tooltip shows the text and stays: the scene's own answer to the
// help event would hide it 300 ms later.
bool tipShows(const QString& text) {
    if (!QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == text; }, 2000)) return false;
    return !QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 600);
}

}  // namespace

class TestChartViews : public QObject {
    Q_OBJECT
private slots:
    void emptyRules() {
        StyledBarChart bar(labels(3), {0, 0, 0});
        QVERIFY(bar.isEmpty());
        QCOMPARE(bar.emptyText(), QStringLiteral("No data found"));
        StyledLineChart line(labels(3), {{0, 0, 0}, {0, 0, 0}}, {"a", "b"});
        QCOMPARE(line.emptyText(), QStringLiteral("No data found"));
        StyledStackedChart stacked(labels(2), {{0, 0}, {0, 0}}, {"done", "all"});
        QCOMPARE(stacked.emptyText(), QStringLiteral("No data found"));
        StyledPie twoZeros({{"Female", 0}, {"Male", 0}});
        QCOMPARE(twoZeros.emptyText(), QStringLiteral("No data"));
        StyledPie one({{"Female", 5}});
        QCOMPARE(one.emptyText(), QStringLiteral("No data"));
        StyledRadarChart noSeries({}, {"a", "b", "c"});
        QCOMPARE(noSeries.emptyText(), QStringLiteral("No data"));
        StyledRadarChart twoValues({{1, 2}}, {"a", "b"});
        QCOMPARE(twoValues.emptyText(), QStringLiteral("No data"));
        // The radar's rule counts values only: all zeros still draw.
        StyledRadarChart zeros({QList<double>(7, 0)}, labels(7));
        QVERIFY(!zeros.isEmpty());
    }

    void scales() {
        StyledBarChart bar(labels(3), {0, 10, 0});
        QVERIFY(!bar.isEmpty());
        QCOMPARE(bar.scale(), 12.0);
        QCOMPARE(bar.axisTop(), 12.6);
        QCOMPARE(leftAxisOf(bar)->max(), 12.6);
        StyledLineChart line(labels(3), {{0, 10, 0}}, {"a"});
        QCOMPARE(line.axisTop(), 12.6);
        QCOMPARE(leftAxisOf(line)->max(), 12.6);
        // Stacks: the largest sum, and the axis at the scale itself.
        StyledStackedChart stacked(labels(2), {{3, 2}, {10, 0}}, {"done", "all"});
        QCOMPARE(stacked.scale(), 12.0);
        QCOMPARE(leftAxisOf(stacked)->max(), 12.0);
        QCOMPARE(stacked.rod(0, 0), std::make_pair(0.0, 3.0));
        QCOMPARE(stacked.rod(0, 1), std::make_pair(3.0, 5.0));
    }

    void gridSteps_data() {
        QTest::addColumn<double>("largest");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("captions");
        // Twelve grid lines, every second one captioned.
        QTest::newRow("M under 20: every unit") << 10.0 << 1.0 << QStringList{"2", "4", "6", "8", "10", "12"};
        // M = 60, the axis up to 63: a line every 3, none at 0 or 63.
        QTest::newRow("M = 60: every 3") << 50.0 << 3.0
                                         << QStringList{"6", "12", "18", "24", "30", "36", "42", "48", "54", "60"};
        QTest::newRow("a few lines, each captioned") << 4.0 << 1.0 << QStringList{"1", "2", "3", "4", "5"};
    }
    void gridSteps() {
        QFETCH(double, largest);
        QFETCH(double, step);
        QFETCH(QStringList, captions);
        StyledBarChart bar(labels(4), {largest, 1, 0, 0});
        QCOMPARE(bar.gridStep(), step);
        QCOMPARE(gridAxisOf(bar)->tickInterval(), step);
        QCOMPARE(gridAxisOf(bar)->tickAnchor(), 0.0);
        QCOMPARE(gridAxisOf(bar)->max(), bar.axisTop());
        QCOMPARE(leftAxisOf(bar)->categoriesLabels(), captions);
        QCOMPARE(chart_rules::leftTitle(12.9), QStringLiteral("12"));
        QCOMPARE(chart_rules::gridInterval(100), 5.0);
        QCOMPARE(chart_rules::gridInterval(19), 1.0);
    }

    void barWidthsAndBottomCaptions_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("captions");
        QTest::newRow("10 labels") << 10 << 20.0 << true;
        QTest::newRow("15 labels") << 15 << 200.0 / 15 << true;
        QTest::newRow("16 labels") << 16 << 12.5 << false;
        QTest::newRow("100 labels") << 100 << 3.0 << false;
    }
    void barWidthsAndBottomCaptions() {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(bool, captions);
        QList<double> values(count, 1);
        StyledBarChart bar(labels(count), values);
        QCOMPARE(bar.barWidth(), width);
        QCOMPARE(bar.bottomTitlesShown(), captions);
        QCOMPARE(bottomAxisOf(bar)->labelsVisible(), captions);
        QCOMPARE(bottomAxisOf(bar)->labelsAngle(), -45);
        QList<QList<double>> stacks(count, QList<double>{1, 1});
        StyledStackedChart stacked(labels(count), stacks, {"done", "all"});
        QCOMPARE(stacked.barWidth(), width);
        QCOMPARE(bottomAxisOf(stacked)->labelsVisible(), captions);
        StyledLineChart line(labels(count), {values}, {"a"});
        QCOMPARE(bottomAxisOf(line)->labelsVisible(), captions);
    }

    void colourPicks_data() {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("top");
        QTest::newRow("bar 0") << 0 << "orange" << "yellow";
        QTest::newRow("bar 1") << 1 << "red" << "orange";
        QTest::newRow("bar 7") << 7 << "yellow" << "green";
        QTest::newRow("bar 10") << 10 << "red" << "orange";
    }
    void colourPicks() {
        QFETCH(int, bar);
        QFETCH(QString, bottom);
        QFETCH(QString, top);
        QCOMPARE(chart_rules::barBottomColor(bar).name, bottom);
        QCOMPARE(chart_rules::barTopColor(bar).name, top);
    }

    void lineAndOtherPicks() {
        // "0PaymentsUSD": bytes adding up to 1133, item 6 of seven.
        StyledLineChart line(labels(2), {{1, 2}}, {"Payments USD"});
        QCOMPARE(line.colorOf(0).name, QStringLiteral("orange"));
        QCOMPARE(chart_rules::lineColor(0, "Payments: USD").name, QStringLiteral("orange"));
        // Stacks: the name followed by the position, among eight.
        QCOMPARE(chart_rules::stackColor("done", 0).name,
                 accentColors()[deterministicIndex(QStringLiteral("done0"), 8)].name);
        StyledRadarChart radar({{1, 2, 3}}, {"a", "b", "c"});
        QCOMPARE(radar.colorOf(0).name, colorsWithoutYellow()[deterministicIndex(QStringLiteral("abc0"), 7)].name);
        QCOMPARE(chart_rules::pieColor(0).name, QStringLiteral("green"));
        QCOMPARE(chart_rules::pieColor(1).name, QStringLiteral("teal"));
        QCOMPARE(chart_rules::pieColor(7).name, QStringLiteral("yellow"));
        QCOMPARE(chart_rules::pieColor(8).name, QStringLiteral("green"));
    }

    void tooltips() {
        StyledBarChart bar({"Mon", "Tue"}, {2.6, 1});
        QCOMPARE(bar.tooltipOf(0), QStringLiteral("<b>Mon</b><br>3"));
        StyledStackedChart stacked({"Mon"}, {{3, 2}}, {"Done", "All"});
        QCOMPARE(stacked.tooltipOf(0, 1), QStringLiteral("<b>Mon : All</b><br>5"));
        StyledLineChart line({"01/03/24", "02/03/24"}, {{1, 1500}}, {"Payments USD"});
        QVERIFY(line.tooltipOf(1).contains(QStringLiteral("Payments USD: 1500.00<br>02/03/24")));
    }

    // The pointer over a bar, over the grey bar behind it and over a line's
    // point shows the tooltip, and it stays once the toolkit asks for one.
    void tooltipsAppearOverBarsAndPoints() {
        StyledBarChart bar({"Mon", "Tue", "Wed"}, {2, 5, 1});
        QVERIFY(shown(bar));
        QStackedBarSeries* bars = bar.bars();
        hover(bar, inViewport(bar, bars, QPointF(1, 2.5)));
        QVERIFY(tipShows(bar.tooltipOf(1)));
        // The background bar stands above the bar, in the same place.
        hover(bar, inViewport(bar, bars, QPointF(0, 4)));
        QVERIFY(tipShows(bar.tooltipOf(0)));

        StyledStackedChart stacked({"Mon", "Tue"}, {{3, 2}, {1, 1}}, {"Done", "All"});
        QVERIFY(shown(stacked));
        hover(stacked, inViewport(stacked, stacked.rods(), QPointF(0, 4)));
        QVERIFY(tipShows(stacked.tooltipOf(0, 1)));

        StyledLineChart line({"01/03/24", "02/03/24", "03/03/24"}, {{1, 20, 4}}, {"Payments USD"});
        QVERIFY(shown(line));
        QAbstractSeries* dots = nullptr;
        for (QAbstractSeries* s : line.view()->chart()->series())
            if (s->type() == QAbstractSeries::SeriesTypeScatter) dots = s;
        QVERIFY(dots);
        hover(line, inViewport(line, dots, QPointF(1, 20)));
        QVERIFY(tipShows(line.tooltipOf(1)));
        QToolTip::hideText();
    }

    // One bar series, so the kit does not set a second one beside it: the
    // bars keep the full width of the rule.
    void backgroundBarsStandBehindTheBars() {
        StyledBarChart bar(labels(10), {3, 5, 2, 0, 6, 4, 7, 1, 3, 5});
        QVERIFY(shown(bar));
        QCOMPARE(bar.view()->chart()->series().size(), 1);
        QBarSet* background = bar.bars()->barSets().last();
        QCOMPARE(background->at(1) + 5, bar.scale());
        StyledStackedChart stacked(labels(2), {{3, 2}, {1, 1}}, {"Done", "All"});
        QVERIFY(shown(stacked));
        QCOMPARE(stacked.view()->chart()->series().size(), 1);
        // Touching the background rod shows nothing.
        hover(stacked, inViewport(stacked, stacked.rods(), QPointF(1, 0.9 * stacked.scale())));
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The last caption of a line chart stands on the plot's edge; turned,
    // it still lies inside the view.
    void theLastBottomCaptionIsNotCut() {
        const QStringList weeks{"25/11 - 01/12", "02/12 - 08/12", "09/12 - 15/12", "16/12 - 22/12", "23/12 - 29/12"};
        StyledLineChart line(weeks, {{3, 5, 2, 6, 4}}, {"Patients"});
        QVERIFY(shown(line));
        QChartView* view = line.view();
        const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
        bool found = false;
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
            if (!text || text->toPlainText() != weeks.last() || !text->isVisible()) continue;
            found = true;
            const QRectF box = text->mapRectToScene(text->boundingRect());
            QVERIFY2(visible.contains(box), qPrintable(QStringLiteral("caption right edge %1, view %2")
                                                           .arg(box.right())
                                                           .arg(visible.right())));
        }
        QVERIFY(found);
    }

    // The radar's captions stand apart and inside the plot, for the four
    // radars of the statistics screen.
    void radarCaptionsDoNotOverlap_data() {
        QTest::addColumn<QStringList>("captions");
        QStringList hours, days, months;
        for (int h = 0; h < 24; ++h) hours << QTime(h, 0).toString(QStringLiteral("hh AP"));
        for (int d = 1; d <= 31; ++d) days << QString::number(d);
        for (int m = 1; m <= 12; ++m) months << QLocale(QLocale::English).monthName(m);
        QTest::newRow("time of day") << hours;
        QTest::newRow("day of month") << days;
        QTest::newRow("month of year") << months;
        QTest::newRow("day of week") << QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    }
    void radarCaptionsDoNotOverlap() {
        QFETCH(QStringList, captions);
        StyledRadarChart radar({QList<double>(captions.size(), 1)}, captions);
        radar.resize(584, 284);
        radar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&radar));
        auto* plot = radar.findChild<RadarPlot*>();
        const QList<QRectF> boxes = plot->captionBoxes();
        QCOMPARE(boxes.size(), captions.size());
        int kept = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i].isEmpty()) continue;
            ++kept;
            QVERIFY2(QRectF(plot->rect()).contains(boxes[i]), qPrintable(captions[i]));
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(captions[i] + " / " + captions[j]));
        }
        QVERIFY(kept >= captions.size() / 3);
    }

    void pieShares() {
        StyledPie pie({{"Female", 1}, {"Male", 3}});
        QVERIFY(!pie.isEmpty());
        QCOMPARE(pie.badges(), (QStringList{"25.00%", "75.00%"}));
        QCOMPARE(pie.touchedIndex(), std::nullopt);
        pie.setTouched(1);
        QCOMPARE(pie.radiusOf(1), 150.0);
        QCOMPARE(pie.radiusOf(0), 130.0);
        pie.setTouched(-1);
        QCOMPARE(pie.touchedIndex(), std::optional<int>(-1));
    }

    void radarTouch() {
        StyledRadarChart radar({{4, 0, 2, 7}}, {"Mon", "Tue", "Wed", "Thu"});
        radar.resize(300, 300);
        radar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&radar));
        auto* plot = radar.findChild<RadarPlot*>();
        QVERIFY(plot);
        QMouseEvent near(QEvent::MouseMove, plot->pointOf(0, 3) + QPointF(3, 0), plot->mapToGlobal(QPointF()),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &near);
        QCOMPARE(radar.touchedLabel(), QStringLiteral("Thu"));
        QCOMPARE(radar.touchedLine(), QStringLiteral("Thu : 7"));
        QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), plot->mapToGlobal(QPointF()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &away);
        QCOMPARE(radar.touchedLabel(), QString());
        QCOMPARE(radar.touchedValue(), 0.0);
        QCOMPARE(radar.touchedLine(), QString());
    }
};

KALVO_UI_TEST_MAIN(TestChartViews)
#include "test_chart_views.moc"
