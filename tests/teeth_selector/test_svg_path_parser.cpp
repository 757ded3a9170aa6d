// The path data reader: number forms, implicit repetition, relative commands,
// smooth curves, closing, errors, and the fill rule and bounds of the result.
#include <QPainterPath>

#include "support/test_main.h"
#include "teeth_selector/svg_path_parser.h"

using namespace kalvo;

namespace {
// "M x,y", "L x,y" and "C x1,y1 x2,y2 x,y", one element group per entry.
QString describe(const QPainterPath& path) {
    QStringList parts;
    // Six significant digits with the 'g' format drop trailing zeros and hide rounding noise, so
    // 10.0 prints as "10" and 0.2 as "0.2".
    auto n = [](double v) { return QString::number(v, 'g', 6); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            parts << "M" + n(e.x) + "," + n(e.y);
        } else if (e.isLineTo()) {
            parts << "L" + n(e.x) + "," + n(e.y);
        } else if (e.isCurveTo()) {
            // QPainterPath stores a cubic as three consecutive elements: the first control point
            // here, then two data elements holding the second control point and the end point.
            const auto c2 = path.elementAt(i + 1);
            const auto end = path.elementAt(i + 2);
            parts << "C" + n(e.x) + "," + n(e.y) + " " + n(c2.x) + "," + n(c2.y) + " " + n(end.x) + "," + n(end.y);
            // Skips those two data elements; the loop's own increment moves past the third.
            i += 2;
        }
    }
    return parts.join(' ');
}
}  // namespace

class TestSvgPathParser : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void fillsWithNonZeroRule();
    void boundsIncludeControlPoints();
};

// Each row pairs path data with the text that describe() must give for the parsed path, in
// absolute coordinates even where the data is relative.
void TestSvgPathParser::parses_data() {
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("elements");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("sign starts the next number") << "M-.22-1.83" << "M-0.22,-1.83";
    QTest::newRow("second decimal point starts the next number") << "M1.5.25" << "M1.5,0.25";
    // From (10,10), ".5.5" reads as +0.5,+0.5 and gives (10.5,10.5); "-.25-1.75" then leads to
    // (10.25,8.75).
    QTest::newRow("signs and points mixed") << "M10,10l.5.5-.25-1.75" << "M10,10 L10.5,10.5 L10.25,8.75";
    QTest::newRow("plus sign") << "M+1+2" << "M1,2";
    QTest::newRow("exponents") << "M1e1,2E-1" << "M10,0.2";
    QTest::newRow("spaces, tabs, newlines, commas") << "M 1 , 2\n L\t3 4" << "M1,2 L3,4";
    QTest::newRow("moveto pairs repeat as lineto") << "M0,0 10,0 10,10" << "M0,0 L10,0 L10,10";
    QTest::newRow("relative moveto pairs repeat as relative lineto") << "m1,1 2,0 0,2" << "M1,1 L3,1 L3,3";
    // The repeat counts from the new point, not from the start: 0 + 5 = 5, then 5 - 2 = 3.
    QTest::newRow("horizontal repeats") << "M0,0h5-2" << "M0,0 L5,0 L3,0";
    QTest::newRow("absolute horizontal and vertical") << "M1,1H4V6" << "M1,1 L4,1 L4,6";
    QTest::newRow("relative lineto repeats") << "M1,1l1,1,2,2" << "M1,1 L2,2 L4,4";
    QTest::newRow("relative cubic") << "M10,10c1,2 3,4 5,6" << "M10,10 C11,12 13,14 15,16";
    // The second group is measured from (3,3), so its 1,1 2,2 3,3 becomes 4,4 5,5 6,6.
    QTest::newRow("cubic groups repeat, each from the last end")
        << "M0,0c1,1 2,2 3,3 1,1 2,2 3,3" << "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6";
    // The earlier second control point (10,-10), mirrored through the curve's end (10,0), gives
    // (10,10) as the new first control point.
    QTest::newRow("smooth curve mirrors the previous control point")
        << "M0,0c0-10 10-10 10,0s10,10 10,0" << "M0,0 C0,-10 10,-10 10,0 C10,10 20,10 20,0";
    // The last group mirrors (20,10), the second control point of the smooth curve before it,
    // through (20,0) and so starts with (20,-10).
    QTest::newRow("smooth groups repeat, each mirroring the one before")
        << "M0,0c0-10 10-10 10,0s10,10 10,0 10-10 10,0"
        << "M0,0 C0,-10 10,-10 10,0 C10,10 20,10 20,0 C20,-10 30,-10 30,0";
    // A line has no control point to mirror, so the first control point is the current point
    // (5,0).
    QTest::newRow("smooth curve after a line starts at the current point")
        << "M0,0l5,0s5,5 10,0" << "M0,0 L5,0 C5,0 10,5 15,0";
    QTest::newRow("absolute smooth curve") << "M0,0C0,-10 10,-10 10,0S20,10 20,0"
                                           << "M0,0 C0,-10 10,-10 10,0 C10,10 20,10 20,0";
    QTest::newRow("relative moveto after close starts at the closed start")
        << "M10,10l5,0 0,5Zm1,1l1,0Z" << "M10,10 L15,10 L15,15 L10,10 M11,11 L12,11 L11,11";
    // A new subpath has to open with its own move to (10,10) before the line to (10,15).
    QTest::newRow("drawing after close starts at the closed start")
        << "M10,10l5,0 0,5Zl0,5" << "M10,10 L15,10 L15,15 L10,10 M10,10 L10,15";
    QTest::newRow("lower-case close") << "M0,0h2v2z" << "M0,0 L2,0 L2,2 L0,0";
}

void TestSvgPathParser::parses() {
    QFETCH(QString, data);
    QFETCH(QString, elements);
    QCOMPARE(describe(parseSvgPathData(data)), elements);
}

void TestSvgPathParser::rejects_data() {
    QTest::addColumn<QString>("data");
    QTest::newRow("no moveto first") << "L1,2";
    QTest::newRow("half a point") << "M1";
    QTest::newRow("unknown command") << "M1,2X3";
    QTest::newRow("unsupported arc") << "M1,2A1,1 0 0 1 3,3";
    QTest::newRow("curve cut short") << "M1,2c1,2,3,4,5";
    QTest::newRow("dangling comma") << "M1,2L3,";
    // Closing takes no numbers, so unlike after a move the pair "1,2" cannot repeat the last
    // command.
    QTest::newRow("numbers after close") << "M0,0h1Z 1,2";
    QTest::newRow("lone sign") << "M-,2";
    QTest::newRow("lone point") << "M.,2";
}

void TestSvgPathParser::rejects() {
    QFETCH(QString, data);
    // Passes only when a SvgPathError is thrown; returning a partly read path fails the row.
    QVERIFY_THROWS_EXCEPTION(SvgPathError, parseSvgPathData(data));
}

void TestSvgPathParser::fillsWithNonZeroRule() {
    // Two squares of the same direction: the inner one stays filled under the
    // non-zero rule (odd-even would leave a hole).
    const QPainterPath same = parseSvgPathData(u"M0,0h10v10h-10ZM3,3h4v4h-4Z");
    QCOMPARE(same.fillRule(), Qt::WindingFill);
    QVERIFY(same.contains(QPointF(5, 5)));
    // Opposite directions make a ring.
    const QPainterPath ring = parseSvgPathData(u"M0,0h10v10h-10ZM3,3v4h4v-4Z");
    // At (5,5) the outer square winds once one way and the inner once the other, which sums to
    // zero, so the point is empty. (1,1) lies within the outer square only and stays filled.
    QVERIFY(!ring.contains(QPointF(5, 5)));
    QVERIFY(ring.contains(QPointF(1, 1)));
}

void TestSvgPathParser::boundsIncludeControlPoints() {
    const QPainterPath path = parseSvgPathData(u"M0,0c0-10 10-10 10,0s10,10 10,0");
    // The curves themselves reach only 7.5 above and below the axis; the expected height of 20
    // comes from control points at y = -10 and y = 10.
    QCOMPARE(path.controlPointRect(), QRectF(0, -10, 20, 20));
}

KALVO_CORE_TEST_MAIN(TestSvgPathParser)
#include "test_svg_path_parser.moc"
