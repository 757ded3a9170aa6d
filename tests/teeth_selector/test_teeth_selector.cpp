// The tooth chart control: which teeth show, picking by click (inside the
// tooth, the topmost of overlapping teeth, nothing outside every tooth),
// keys, colours and fades, and the tooltip.
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/ui_test_main.h"
#include "teeth_selector/load_teeth.h"
#include "teeth_selector/svg_path_parser.h"
#include "teeth_selector/teeth_selector.h"
#include "teeth_selector/tooth_tooltip.h"
#include "teeth_selector/tooth_view.h"

using namespace kalvo;

namespace {

// Opaque colours in alpha, red, green, blue order. The tests compare them exactly with the looks
// of the tooth views, so a change to the chart's colours has to be made here as well.
const QColor selected = QColor::fromRgba(0xFF323130);
const QColor grey = QColor::fromRgba(0xFF9E9E9E);
const QColor marked = QColor::fromRgba(0xFFD83B01);

// A chart in its own window, recording what it reports.
struct Chart {
    QList<QStringList> changes;
    QStringList named;
    // Declared last and so destroyed first: the selector's callbacks append to the two lists
    // above, which must outlive it.
    std::unique_ptr<TeethSelector> selector;

    // Replaces any onChange and notation already in p, so parameters taken from another chart can
    // be passed in without reporting to that chart. The callbacks keep a pointer to this object,
    // so a Chart must not be moved after it is built. They are set before the selector is made
    // because the tooltip texts are asked for during construction.
    explicit Chart(TeethSelectorParameters p = {}, std::optional<ToothSet> teeth = std::nullopt) {
        p.onChange = [this](const QStringList& ids) { changes.append(ids); };
        p.notation = [this](const QString& id) {
            named.append(id);
            return "Tooth " + id;
        };
        selector = teeth ? std::make_unique<TeethSelector>(std::move(*teeth), p)
                         : std::make_unique<TeethSelector>(p);
        selector->resize(420, 560);
        selector->show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(selector.get()); }

    // Converts from document units to whole widget pixels. The rounding can shift a point by up to
    // half a pixel, so test points should not sit right on an edge.
    QPoint at(const QPointF& documentPoint) const { return selector->toWidget(documentPoint).toPoint(); }
    QPoint centreOf(const QString& id) const { return at(selector->teeth().tooth(id).rect.center()); }
    void click(const QPoint& p) { QTest::mouseClick(selector.get(), Qt::LeftButton, {}, p); }
    void clickTooth(const QString& id) { click(centreOf(id)); }

    QStringList shownKeys() const {
        QStringList keys;
        // Asks for isHidden() and not isVisible(): it tells whether the view itself was hidden,
        // and so gives the right answer even before the window is on screen.
        for (auto* view : selector->findChildren<ToothView*>())
            if (!view->isHidden()) keys << view->objectName();
        return keys;
    }
    ToothView* view(const QString& id) const { return selector->toothView(id); }
    // The colour a fade is heading for, so tests can check it right after a change without waiting
    // for the animation.
    QColor targetFill(const QString& id) const { return view(id)->targetLook().fill; }
};

// A small chart of two teeth. Tooth 11 is the square from 0 to 20 on both axes; tooth 21 has the
// given outline and, being inserted later, lies above it.
ToothSet squares(QStringView laterOutline) {
    ToothSet teeth;
    teeth.size = QSizeF(40, 40);
    teeth.insert("11", Tooth::fromPath(parseSvgPathData(u"M0,0h20v20h-20Z")));
    teeth.insert("21", Tooth::fromPath(parseSvgPathData(laterOutline)));
    return teeth;
}

}  // namespace

class TestTeethSelector : public QObject {
    Q_OBJECT
private slots:
    void dentitionsShow_data();
    void dentitionsShow();
    void clickInsideToothSelectsIt();
    void clickOnSelectedToothUnselectsIt();
    void clickOnAnotherToothMovesTheSelection();
    void clickOutsideEveryToothSelectsNothing();
    void laterToothWinsWhereTeethOverlap();
    void rectangleAloneIsNoTarget();
    void selectedColourBeatsFillColours();
    void hiddenSelectedToothStaysSelected();
    void selectionSurvivesNewParameters();
    void colourChangeFades();
    void toothAppearingShowsAtOnce();
    void tooltipOpensOnRestAboveTheTooth();
    void tooltipStaysClosedWhilePressed();
};

void TestTeethSelector::dentitionsShow_data() {
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("permanent");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("example");
    // Four quadrants of eight permanent teeth make 32, four of five primary teeth make 20, and
    // together they make 52.
    QTest::newRow("both") << true << true << 52 << "tooth-iso-55-not-selected";
    QTest::newRow("primary only") << true << false << 20 << "tooth-iso-71-not-selected";
    QTest::newRow("permanent only") << false << true << 32 << "tooth-iso-48-not-selected";
    QTest::newRow("neither") << false << false << 0 << "";
}

void TestTeethSelector::dentitionsShow() {
    QFETCH(bool, primary);
    QFETCH(bool, permanent);
    QFETCH(int, shown);
    QFETCH(QString, example);
    TeethSelectorParameters p;
    p.showPrimary = primary;
    p.showPermanent = permanent;
    Chart chart(p);
    const QStringList keys = chart.shownKeys();
    QCOMPARE(keys.size(), shown);
    if (!example.isEmpty()) QVERIFY(keys.contains(example));
    // Tooltip texts are asked for the shown teeth only.
    QCOMPARE(chart.named.size(), shown);
}

void TestTeethSelector::clickInsideToothSelectsIt() {
    Chart chart;
    QVERIFY(chart.exposed());
    QVERIFY(chart.selector->findChild<ToothView*>("tooth-iso-11-not-selected"));
    QCOMPARE(chart.targetFill("11"), grey);
    // The middle of the tooth, inside its outline ring.
    const QPoint middle = chart.centreOf("11");
    QCOMPARE(chart.selector->toothAt(middle), QStringLiteral("11"));
    chart.click(middle);
    QCOMPARE(chart.changes, QList<QStringList>{{"11"}});
    // The object name carries the selection state, so it has to change with it: the new name must
    // be found and the old one must be gone.
    QVERIFY(chart.selector->findChild<ToothView*>("tooth-iso-11-selected"));
    QVERIFY(!chart.selector->findChild<ToothView*>("tooth-iso-11-not-selected"));
    QCOMPARE(chart.targetFill("11"), selected);
}

void TestTeethSelector::clickOnSelectedToothUnselectsIt() {
    Chart chart;
    QVERIFY(chart.exposed());
    chart.clickTooth("11");
    chart.clickTooth("11");
    // Unselecting is reported as well, as a second change with an empty list.
    QCOMPARE(chart.changes, (QList<QStringList>{{"11"}, {}}));
    QCOMPARE(chart.view("11")->objectName(), QStringLiteral("tooth-iso-11-not-selected"));
    QCOMPARE(chart.targetFill("11"), grey);
}

void TestTeethSelector::clickOnAnotherToothMovesTheSelection() {
    Chart chart;
    QVERIFY(chart.exposed());
    chart.clickTooth("11");
    chart.clickTooth("21");
    // One tooth is selected at a time: the report holds 21 alone, not 11 and 21.
    QCOMPARE(chart.changes.last(), QStringList{"21"});
    QCOMPARE(chart.view("11")->objectName(), QStringLiteral("tooth-iso-11-not-selected"));
    QCOMPARE(chart.view("21")->objectName(), QStringLiteral("tooth-iso-21-selected"));
}

void TestTeethSelector::clickOutsideEveryToothSelectsNothing() {
    Chart chart;
    QVERIFY(chart.exposed());
    // Something is selected first, so that a click on empty space which wrongly cleared the
    // selection would be noticed.
    chart.clickTooth("11");
    const QRectF r11 = chart.selector->teeth().tooth("11").rect;
    // The middle of the palate, and the corner of tooth 11's rectangle that
    // its rounded outline leaves empty.
    for (const QPoint p : {chart.at({173.4, 234.1}), chart.at(r11.topLeft() + QPointF(0.6, 0.6))}) {
        QCOMPARE(chart.selector->toothAt(p), QString());
        chart.click(p);
    }
    // The one report is from the first click; the clicks outside added none.
    QCOMPARE(chart.changes.size(), 1);
    QCOMPARE(chart.selector->teeth().selectedIds(), QStringList{"11"});
}

void TestTeethSelector::laterToothWinsWhereTeethOverlap() {
    // Tooth 21 spans x from 10 to 30 and shares 10 to 20 with tooth 11. A click at x = 15 hits
    // both and goes to 21, one at x = 5 hits just 11.
    Chart chart({}, squares(u"M10,0h20v20h-20Z"));
    QVERIFY(chart.exposed());
    chart.click(chart.at({15, 10}));
    chart.click(chart.at({5, 10}));
    QCOMPARE(chart.changes, (QList<QStringList>{{"21"}, {"11"}}));
}

void TestTeethSelector::rectangleAloneIsNoTarget() {
    // The later tooth is a triangle: its rectangle covers (12, 18), it does
    // not; where both hold the point (18, 4) it lies above.
    Chart chart({}, squares(u"M10,0h20l0,20Z"));
    QVERIFY(chart.exposed());
    chart.click(chart.at({12, 18}));
    chart.click(chart.at({18, 4}));
    QCOMPARE(chart.changes, (QList<QStringList>{{"11"}, {"21"}}));
}

void TestTeethSelector::selectedColourBeatsFillColours() {
    TeethSelectorParameters p;
    p.fillColors = {{"11", marked}, {"12", marked}};
    Chart chart(p);
    QVERIFY(chart.exposed());
    QCOMPARE(chart.targetFill("11"), marked);
    QCOMPARE(chart.targetFill("13"), grey);
    chart.clickTooth("11");
    // The fill colour for 11 is still set; selection takes precedence over it, while the
    // unselected 12 keeps its own.
    QCOMPARE(chart.targetFill("11"), selected);
    QCOMPARE(chart.targetFill("12"), marked);
}

void TestTeethSelector::hiddenSelectedToothStaysSelected() {
    Chart chart;
    QVERIFY(chart.exposed());
    chart.clickTooth("55");
    // Starts from the chart's current parameters and not from new ones, which would drop the
    // callbacks that record the changes.
    TeethSelectorParameters p = chart.selector->parameters();
    p.showPrimary = false;
    chart.selector->setParameters(p);
    QVERIFY(chart.view("55")->isHidden());
    QCOMPARE(chart.selector->teeth().selectedIds(), QStringList{"55"});
    QCOMPARE(chart.view("55")->objectName(), QStringLiteral("tooth-iso-55-selected"));
    // Where 55 was, nothing can be clicked now.
    QCOMPARE(chart.selector->toothAt(chart.centreOf("55")), QString());
    chart.clickTooth("16");
    QCOMPARE(chart.changes.last(), QStringList{"16"});
    // Moving the selection has to clear a hidden tooth too, or 55 would come back selected when
    // primary teeth are shown again.
    QCOMPARE(chart.view("55")->objectName(), QStringLiteral("tooth-iso-55-not-selected"));
}

void TestTeethSelector::selectionSurvivesNewParameters() {
    Chart chart;
    QVERIFY(chart.exposed());
    chart.clickTooth("36");
    TeethSelectorParameters p = chart.selector->parameters();
    // Colours a different tooth, so the chart really has something to update while 36 stays
    // selected.
    p.fillColors = {{"37", marked}};
    chart.selector->setParameters(p);
    QCOMPARE(chart.view("36")->objectName(), QStringLiteral("tooth-iso-36-selected"));
    QCOMPARE(chart.targetFill("36"), selected);
    // A new chart starts with nothing selected.
    Chart fresh(p);
    QVERIFY(fresh.selector->teeth().selectedIds().isEmpty());
}

void TestTeethSelector::colourChangeFades() {
    Chart chart;
    QVERIFY(chart.exposed());
    TeethSelectorParameters p = chart.selector->parameters();
    p.fillColors = {{"12", marked}};
    chart.selector->setParameters(p);
    ToothView* view = chart.view("12");
    QCOMPARE(view->targetLook().fill, marked);
    // Read before the event loop runs again, so the shown colour is still the old one while the
    // target has already changed.
    QCOMPARE(view->shownLook().fill, grey);  // not switched at once
    // Polls for a colour that is neither the start nor the end. A chart that jumped straight to
    // the new colour would never show one and would time out.
    QTRY_VERIFY_WITH_TIMEOUT(view->shownLook().fill != grey && view->shownLook().fill != marked, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(view->shownLook().fill, marked, 1500);
}

void TestTeethSelector::toothAppearingShowsAtOnce() {
    TeethSelectorParameters p;
    p.showPrimary = false;
    Chart chart(p);
    QVERIFY(chart.exposed());
    p = chart.selector->parameters();
    p.showPrimary = true;
    p.fillColors = {{"52", marked}};
    chart.selector->setParameters(p);
    // Tooth 52 was hidden, so there is no visible colour to fade from: it must take its new colour
    // at once, with no wait here.
    QCOMPARE(chart.view("52")->shownLook().fill, marked);
}

void TestTeethSelector::tooltipOpensOnRestAboveTheTooth() {
    TeethSelectorParameters p;
    p.tooltipColor = QColor(0xF9, 0xF9, 0xF9);
    Chart chart(p);
    QVERIFY(chart.exposed());
    const QPoint over = chart.centreOf("16");
    // Sends the event that Qt delivers when the pointer rests, which spares the test the tooltip
    // delay. It needs the same point in widget and in screen coordinates.
    QHelpEvent rest(QEvent::ToolTip, over, chart.selector->mapToGlobal(over));
    QCoreApplication::sendEvent(chart.selector.get(), &rest);
    // Searched from the window, since the tooltip need not be a child of the selector itself.
    // Positions are mapped to the window below for the same reason.
    auto* tip = chart.selector->window()->findChild<ToothTooltip*>();
    QVERIFY(tip);
    QVERIFY(tip->isVisible());
    QCOMPARE(tip->text(), QStringLiteral("Tooth 16"));
    const QRectF r16 = chart.selector->teeth().tooth("16").rect;
    const QPoint top = chart.selector->mapTo(chart.selector->window(), chart.at(r16.topLeft()));
    QVERIFY(tip->geometry().bottom() <= top.y() + 6);  // above the tooth, shadow margin aside
    // Centred over the tooth, with two pixels allowed for rounding.
    QVERIFY(qAbs(tip->geometry().center().x() - chart.selector->mapTo(chart.selector->window(), over).x()) <= 2);
    // Moving off the tooth closes it.
    QTest::mouseMove(chart.selector.get(), chart.at({173.4, 234.1}));
    QTRY_VERIFY(!tip->isVisible());
}

void TestTeethSelector::tooltipStaysClosedWhilePressed() {
    Chart chart;
    QVERIFY(chart.exposed());
    const QPoint over = chart.centreOf("26");
    QTest::mousePress(chart.selector.get(), Qt::LeftButton, {}, over);
    QHelpEvent rest(QEvent::ToolTip, over, chart.selector->mapToGlobal(over));
    QCoreApplication::sendEvent(chart.selector.get(), &rest);
    auto* tip = chart.selector->window()->findChild<ToothTooltip*>();
    // Both outcomes are fine: no tooltip was ever created, or it exists but stays hidden.
    QVERIFY(!tip || !tip->isVisible());
    // The suppressed tooltip must not disturb the click: releasing over the same tooth still
    // selects it and reports it once.
    QTest::mouseRelease(chart.selector.get(), Qt::LeftButton, {}, over);
    QCOMPARE(chart.changes, QList<QStringList>{{"26"}});
}

KALVO_UI_TEST_MAIN(TestTeethSelector)
#include "test_teeth_selector.moc"
