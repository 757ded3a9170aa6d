// The shipped tooth document and loading it: its exact form, the place of
// every tooth, the shape rules that the non-zero fill turns into outline
// rings and marks, and documents that lack what loading needs.
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "support/test_main.h"
#include "teeth_selector/load_teeth.h"
#include "teeth_selector/svg_path_parser.h"
#include "teeth_selector/tooth_border.h"

using namespace kalvo;

namespace {

// Position and size of a tooth's rectangle in document units, given to two decimals, which is why
// the test compares them in hundredths and not as exact doubles.
struct Expected {
    const char* id;
    double left, top, width, height;
};

// The place of every tooth, in document order.
const Expected expectedTeeth[] = {
    {"11", 129.92, -1.53, 40.10, 41.24}, {"12", 93.07, 7.01, 42.85, 39.94},  {"13", 64.39, 26.17, 42.75, 40.95},
    {"14", 41.99, 54.29, 42.07, 38.54},  {"15", 23.14, 84.09, 40.32, 38.51}, {"16", 10.10, 117.47, 44.87, 37.76},
    {"17", 1.23, 151.64, 44.66, 38.02},  {"18", -0.98, 188.40, 41.38, 36.83}, {"21", 176.70, -1.89, 40.10, 41.24},
    {"22", 210.80, 6.66, 42.84, 39.92},  {"23", 239.59, 25.82, 42.76, 40.95}, {"24", 262.64, 53.94, 42.09, 38.54},
    {"25", 283.25, 83.73, 40.32, 38.52}, {"26", 291.74, 117.12, 44.87, 37.76}, {"27", 300.82, 151.27, 44.66, 38.03},
    {"28", 306.32, 188.05, 41.39, 36.84}, {"41", 130.05, 428.56, 40.10, 41.24}, {"42", 93.21, 421.33, 42.84, 39.92},
    {"43", 64.50, 401.14, 42.76, 40.95}, {"44", 42.12, 375.43, 42.09, 38.54}, {"45", 23.27, 345.66, 40.32, 38.52},
    {"46", 10.24, 313.03, 44.87, 37.76}, {"47", 1.37, 278.61, 44.66, 38.03},  {"48", -0.86, 243.02, 41.39, 36.84},
    {"31", 176.83, 428.91, 40.10, 41.24}, {"32", 210.93, 421.67, 42.85, 39.94}, {"33", 239.71, 401.50, 42.75, 40.95},
    {"34", 262.79, 375.79, 42.07, 38.54}, {"35", 283.39, 346.02, 40.32, 38.51}, {"36", 291.88, 313.38, 44.87, 37.76},
    {"37", 300.96, 278.96, 44.66, 38.02}, {"38", 306.45, 243.38, 41.38, 36.83}, {"51", 129.17, 80.21, 39.91, 42.38},
    {"52", 93.24, 92.69, 43.29, 40.11},  {"53", 66.76, 114.91, 42.85, 40.69}, {"54", 52.95, 150.77, 43.39, 37.04},
    {"55", 47.51, 185.00, 42.68, 37.89}, {"61", 179.58, 79.51, 39.91, 42.38}, {"62", 212.12, 91.99, 43.28, 40.10},
    {"63", 239.04, 114.21, 42.86, 40.69}, {"64", 252.33, 150.07, 43.38, 37.04}, {"65", 258.45, 184.32, 42.68, 37.89},
    {"81", 129.32, 349.79, 39.91, 42.38}, {"82", 93.41, 339.60, 43.28, 40.10}, {"83", 66.92, 316.78, 42.86, 40.69},
    {"84", 53.11, 284.57, 43.38, 37.04}, {"85", 47.68, 249.47, 42.68, 37.89}, {"71", 179.73, 350.48, 39.91, 42.38},
    {"72", 212.29, 340.27, 43.29, 40.11}, {"73", 239.20, 317.47, 42.85, 40.69}, {"74", 252.48, 285.26, 43.39, 37.04},
    {"75", 258.63, 250.18, 42.68, 37.89},
};

// Gives an empty array when the resource cannot be opened; the tests that use it then fail at
// their first check of the content or the count.
QByteArray shippedDocument() {
    QFile file(QString::fromLatin1(teethDocumentResource));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The path data of every tooth, by id, in document order.
QList<std::pair<QString, QString>> shippedPathData() {
    // A list of pairs and not a map, so that document order survives and a repeated id would still
    // add to the count.
    QList<std::pair<QString, QString>> out;
    QXmlStreamReader xml(shippedDocument());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("path"))
            out.append({xml.attributes().value(QLatin1String("id")).toString(),
                        xml.attributes().value(QLatin1String("d")).toString()});
    }
    return out;
}

// Rounds to the nearest hundredth, so 40.0999999 and 40.10 both become 4010, and -1.53 becomes
// -153. Plain truncation could split two such equal values.
int hundredths(double v) {
    return static_cast<int>(std::lround(v * 100));
}

// The shoelace sum: the size is the area and the sign tells the direction. With y pointing down, a
// polygon that runs clockwise on screen is positive: (0,0) (10,0) (10,10) (0,10) gives +100, the
// reverse order -100. The tests below use just the sign, to compare the directions of two
// contours.
double signedArea(const QPolygonF& polygon) {
    double area = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        // Adding the size before the modulo pairs point 0 with the last point, which closes the
        // outline. If the first point is repeated at the end, that pair adds zero.
        const QPointF a = polygon[(i + polygon.size() - 1) % polygon.size()];
        const QPointF b = polygon[i];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area / 2;
}

// Projects p onto each segment and keeps the closest result. The loop does not join the last point
// to the first, so a closed outline must repeat its first point at the end. With fewer than two
// points the result is (0,0).
QPointF nearestPointOn(const QPolygonF& polygon, const QPointF& p) {
    double best = std::numeric_limits<double>::max();
    QPointF nearest;
    for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF ab = polygon[i + 1] - a;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The share of the way along the segment, held between 0 and 1 so that the result never
        // leaves it. For a = (0,0), b = (10,0) and p = (4,3) it is 40 / 100 = 0.4, which gives the
        // point (4,0) at distance 3. A segment of zero length uses its start and so avoids
        // dividing by zero.
        const double t = len2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / len2, 1.0) : 0;
        const QPointF q = a + ab * t;
        const double d = QLineF(p, q).length();
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    return nearest;
}

double distanceToPolygon(const QPointF& p, const QPolygonF& polygon) {
    return QLineF(p, nearestPointOn(polygon, p)).length();
}

// The mean of the corner points, not the centre of the area: closely spaced points pull it towards
// them, and a repeated closing point counts twice. The polygon must hold at least one point.
QPointF centroid(const QPolygonF& polygon) {
    QPointF sum;
    for (const QPointF& p : polygon) sum += p;
    return sum / polygon.size();
}

}  // namespace

class TestTeethDocument : public QObject {
    Q_OBJECT
private slots:
    void documentHasItsForm();
    void pathDataUsesOnlyAllowedCommandsAndTwoDecimals();
    void loadsTeethInDocumentOrder();
    void toothRectangles_data();
    void toothRectangles();
    void toothShapesFollowTheirType_data();
    void toothShapesFollowTheirType();
    void everyLoadGivesFreshTeeth();
    void toothCoversTheHollowOfItsRing();
    void loadingFindsNestedPathsAndKeepsRepeatedIdsInPlace();
    void loadingRejectsIncompleteDocuments_data();
    void loadingRejectsIncompleteDocuments();
    void borderHasNoInsetsAndMovesItsPath();
    void borderStrokesAndDoesNotFill();
};

void TestTeethDocument::documentHasItsForm() {
    QXmlStreamReader xml(shippedDocument());
    QCOMPARE(xml.readNext(), QXmlStreamReader::StartDocument);
    QCOMPARE(xml.documentVersion(), QLatin1String("1.0"));
    QCOMPARE(xml.documentEncoding().toString().toUpper(), QStringLiteral("UTF-8"));
    // Moves to the root element, so the checks that follow and the depth count below start from
    // inside it.
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    QCOMPARE(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
    const QXmlStreamAttributes rootAttributes = xml.attributes();
    QCOMPARE(rootAttributes.size(), 2);  // the namespace declaration is not an attribute here
    QCOMPARE(rootAttributes.value(QLatin1String("id")), QLatin1String("svg"));
    QCOMPARE(rootAttributes.value(QLatin1String("viewBox")), QLatin1String("0 0 346.85 468.26"));

    int paths = 0;
    // The root's start tag has already been read, hence 1. The end tag of the root brings the
    // count to 0 and ends the loop.
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            QCOMPARE(depth, 2);  // paths only, straight under the root
            QCOMPARE(xml.name(), QLatin1String("path"));
            QCOMPARE(xml.attributes().size(), 2);
            QVERIFY(xml.attributes().hasAttribute(QLatin1String("id")));
            QVERIFY(xml.attributes().hasAttribute(QLatin1String("d")));
            ++paths;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Line breaks and indentation between the paths arrive as character tokens too, so
            // whitespace has to be let through.
            QVERIFY2(xml.isWhitespace(), "text in the tooth document");
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            QFAIL("the tooth document holds more than its paths");
        default:
            break;
        }
    }
    // The loop also stops when the reader meets an error, so without this check a document that
    // breaks off after its last path could pass.
    QVERIFY(!xml.hasError());
    QCOMPARE(paths, 52);
}

void TestTeethDocument::pathDataUsesOnlyAllowedCommandsAndTwoDecimals() {
    // One token: a command letter, a number or a comma. The digits before the point may be
    // missing, but the point and two digits after it must be there, so "-.25" and "12.50" match
    // while "5" and "1.5" do not. Spaces are not tokens either.
    static const QRegularExpression token(QStringLiteral("[MmcshlZ]|-?\\d*\\.\\d\\d|,"));
    const auto teeth = shippedPathData();
    QCOMPARE(teeth.size(), 52);
    for (const auto& [id, data] : teeth) {
        // The whole text is the allowed commands, two-decimal numbers and commas.
        qsizetype pos = 0;
        while (pos < data.size()) {
            // The match must begin exactly at pos. An ordinary search would jump over forbidden
            // text to the next valid token and never report it.
            const auto match = token.match(data, pos, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption);
            QVERIFY2(match.hasMatch(), qPrintable("tooth " + id + ": unexpected text at " + QString::number(pos) +
                                                  ": " + data.mid(pos, 12)));
            // Every alternative of the pattern takes at least one character, so pos always grows
            // and the loop ends.
            pos += match.capturedLength();
        }
        QVERIFY2(data.startsWith(u'M'), qPrintable("tooth " + id));
    }
}

// The order matters beyond appearance: ids() follows the document, and the chart tests rely on a
// later tooth lying above an earlier one.
void TestTeethDocument::loadsTeethInDocumentOrder() {
    const ToothSet teeth = loadTeeth();
    QStringList order;
    for (const Expected& e : expectedTeeth) order << QString::fromLatin1(e.id);
    QCOMPARE(teeth.ids(), order);
    // The last two numbers of the document's view box.
    QCOMPARE(teeth.size, QSizeF(346.85, 468.26));
    QVERIFY(teeth.selectedIds().isEmpty());
}

void TestTeethDocument::toothRectangles_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRectF>("rect");
    for (const Expected& e : expectedTeeth)
        QTest::newRow(e.id) << QString::fromLatin1(e.id) << QRectF(e.left, e.top, e.width, e.height);
}

void TestTeethDocument::toothRectangles() {
    QFETCH(QString, id);
    QFETCH(QRectF, rect);
    // Qt Test calls this function once per row; the static set is loaded on the first row and
    // shared, unchanged, by the others.
    static const ToothSet teeth = loadTeeth();
    const Tooth& tooth = teeth.tooth(id);
    QCOMPARE(hundredths(tooth.rect.left()), hundredths(rect.left()));
    QCOMPARE(hundredths(tooth.rect.top()), hundredths(rect.top()));
    QCOMPARE(hundredths(tooth.rect.width()), hundredths(rect.width()));
    QCOMPARE(hundredths(tooth.rect.height()), hundredths(rect.height()));
    // The stored outline starts at the origin.
    QVERIFY(std::abs(tooth.path.controlPointRect().left()) < 1e-9);
    QVERIFY(std::abs(tooth.path.controlPointRect().top()) < 1e-9);
}

void TestTeethDocument::toothShapesFollowTheirType_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kind");
    for (const Expected& e : expectedTeeth) {
        // The two digits of the id are the quadrant and the position in it. "11" and "51" get one
        // mark, "14" gets two marks, but "54" gets an inner ring because its quadrant is above 4;
        // so does "16", whose position is above 5.
        const int quadrant = e.id[0] - '0';
        const int position = e.id[1] - '0';
        const char* kind = position <= 3                          ? "one mark"
                           : quadrant <= 4 && position <= 5       ? "two marks"
                                                                  : "inner ring";
        QTest::newRow(e.id) << QString::fromLatin1(e.id) << QString::fromLatin1(kind);
    }
}

void TestTeethDocument::toothShapesFollowTheirType() {
    QFETCH(QString, id);
    QFETCH(QString, kind);
    static const ToothSet teeth = loadTeeth();
    const Tooth& tooth = teeth.tooth(id);
    const QList<QPolygonF>& contours = tooth.contours;
    // The outline ring takes two contours. One mark makes three; two marks, or the two edges of an
    // inner ring, make four.
    QCOMPARE(contours.size(), kind == "one mark" ? 3 : 4);

    // Outer outline and a contour about 2.9 inside it running the other way.
    const QPolygonF& outer = contours[0];
    const QPolygonF& inner = contours[1];
    // The product is negative only when the signs differ, that is when the contours run in
    // opposite directions. Under the non-zero rule this is what leaves the inside of the ring
    // hollow.
    QVERIFY(signedArea(outer) * signedArea(inner) < 0);
    for (const QPointF& p : inner) {
        const double d = distanceToPolygon(p, outer);
        QVERIFY2(d > 2.5 && d < 3.3, qPrintable(QString("inner contour %1 from the outline").arg(d)));
        // The distance has no sign, so a contour lying 2.9 outside the outline would pass the
        // check above; this one pins it to the inside.
        QVERIFY(outer.containsPoint(p, Qt::WindingFill));
    }
    // Across the ring from each outline point: filled on the ring, hollow
    // just past its inner edge.
    for (qsizetype i = 0; i < outer.size(); i += 4) {
        const QPointF o = outer[i];
        const QPointF in = nearestPointOn(inner, o);
        // The unit vector from the outline towards the inner edge. The midpoint of o and in must
        // be filled, and a point 0.6 beyond the inner edge must not be.
        const QPointF across = (in - o) / QLineF(o, in).length();
        QVERIFY(tooth.path.contains((o + in) / 2));
        QVERIFY(!tooth.path.contains(in + across * 0.6));
    }

    // Marks are filled; a molar's inner ring is a ring again.
    for (qsizetype i = 2; i < contours.size(); ++i) QVERIFY(inner.containsPoint(contours[i][0], Qt::WindingFill));
    if (kind == "inner ring") {
        // The windings inside the fourth contour add up in pairs, +1 -1 +1 -1 = 0, so the centre
        // of the inner ring is hollow like that of the outer one.
        QVERIFY(signedArea(contours[2]) * signedArea(contours[3]) < 0);
        QVERIFY(!tooth.path.contains(centroid(contours[3])));
    } else {
        for (qsizetype i = 2; i < contours.size(); ++i) {
            const QPolygonF& mark = contours[i];
            // A mark has to run the same way as the outer outline: the windings are then +1 -1 +1
            // = 1 and it is filled. Reversed, it would depend on the sum -1, and this check keeps
            // the form uniform.
            QVERIFY(signedArea(mark) * signedArea(outer) > 0);
            // Every point of the mark is drawn.
            int inside = 0;
            const QRectF box = mark.boundingRect();
            // Samples the mark's box on a grid of quarter units and skips the points of the box
            // that lie outside the mark.
            for (double x = box.left(); x < box.right(); x += 0.25) {
                for (double y = box.top(); y < box.bottom(); y += 0.25) {
                    if (!mark.containsPoint({x, y}, Qt::WindingFill)) continue;
                    ++inside;
                    QVERIFY(tooth.path.contains(QPointF(x, y)));
                }
            }
            // Guards against a check that tested nothing: a tiny or degenerate mark would give few
            // or no sample points and pass unnoticed.
            QVERIFY(inside > 10);
        }
    }
}

void TestTeethDocument::everyLoadGivesFreshTeeth() {
    ToothSet first = loadTeeth();
    // Changes the first set before the second is loaded, so any state shared between loads would
    // show up as a selected tooth in the second.
    first.tooth("11").selected = true;
    const ToothSet second = loadTeeth();
    QVERIFY(second.selectedIds().isEmpty());
    QCOMPARE(first.selectedIds(), QStringList{"11"});
}

void TestTeethDocument::toothCoversTheHollowOfItsRing() {
    // The inner square runs the other way and makes a hollow. Relative to the corner (10,20) it
    // spans 3 to 7 on both axes, so (5,5) lies in the hollow, (1,1) on the ring and (11,5) past
    // the right edge.
    const Tooth tooth = Tooth::fromPath(parseSvgPathData(u"M10,20h10v10h-10ZM13,23v4h4v-4Z"));
    QCOMPARE(tooth.rect, QRectF(10, 20, 10, 10));
    QVERIFY(!tooth.path.contains(QPointF(5, 5)));  // the hollow is not drawn
    QVERIFY(tooth.covers(QPointF(5, 5)));          // but it is the tooth
    QVERIFY(tooth.covers(QPointF(1, 1)));
    QVERIFY(!tooth.covers(QPointF(11, 5)));
    // The pair sits on either side of the boundary: quadrants 1 to 4 are permanent teeth, 5 to 8
    // primary ones.
    QVERIFY(!isPrimaryTooth("48"));
    QVERIFY(isPrimaryTooth("51"));
}

void TestTeethDocument::loadingFindsNestedPathsAndKeepsRepeatedIdsInPlace() {
    // The id "21" occurs twice, first inside a group. The later outline replaces the earlier one,
    // but the tooth keeps its first place, so "21" still comes before "11".
    const ToothSet teeth = loadTeethFromDocument(
        "<svg viewBox=\"0 0 10 20\"><g><path id=\"21\" d=\"M0,0h1v1Z\"/></g>"
        "<path id=\"11\" d=\"M5,5h1v1Z\"/><path id=\"21\" d=\"M2,2h3v3Z\"/></svg>");
    QCOMPARE(teeth.size, QSizeF(10, 20));
    QCOMPARE(teeth.ids(), (QStringList{"21", "11"}));
    QCOMPARE(teeth.tooth("21").rect, QRectF(2, 2, 3, 3));
}

void TestTeethDocument::loadingRejectsIncompleteDocuments_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("no view box") << QByteArray("<svg><path id=\"11\" d=\"M0,0h1Z\"/></svg>");
    QTest::newRow("short view box") << QByteArray("<svg viewBox=\"0 0 10\"/>");
    // All four numbers are present; the doubled space alone makes the view box invalid.
    QTest::newRow("view box split by two spaces") << QByteArray("<svg viewBox=\"0 0  10 10\"/>");
    QTest::newRow("path without id") << QByteArray("<svg viewBox=\"0 0 1 1\"><path d=\"M0,0h1Z\"/></svg>");
    QTest::newRow("path without outline") << QByteArray("<svg viewBox=\"0 0 1 1\"><path id=\"11\"/></svg>");
    // The path reader reports half a point as a SvgPathError; a caller of the loader must be able
    // to catch it as a TeethDocumentError.
    QTest::newRow("broken outline") << QByteArray("<svg viewBox=\"0 0 1 1\"><path id=\"11\" d=\"M0\"/></svg>");
    // The path itself is complete and readable, so the error has to come from the missing end tags
    // and not from the outline.
    QTest::newRow("not well-formed") << QByteArray("<svg viewBox=\"0 0 1 1\"><path id=\"11\" d=\"M0,0\">");
    QTest::newRow("empty") << QByteArray();
}

void TestTeethDocument::loadingRejectsIncompleteDocuments() {
    QFETCH(QByteArray, document);
    QVERIFY_THROWS_EXCEPTION(TeethDocumentError, loadTeethFromDocument(document));
}

void TestTeethDocument::borderHasNoInsetsAndMovesItsPath() {
    const QPainterPath path = parseSvgPathData(u"M0,0h10v10h-10Z");
    // A transparent border still has a path: the colour plays no part in the geometry checked
    // here.
    const ToothBorder border(path, 10, Qt::transparent);
    QCOMPARE(border.dimensions(), QMarginsF());
    QCOMPARE(border.outerPath(QRectF(0, 0, 10, 10)), path);
    // The rectangle has the same size as the path, so the result shows a pure move by its corner
    // (5,7).
    QCOMPARE(border.outerPath(QRectF(5, 7, 10, 10)).controlPointRect(), QRectF(5, 7, 10, 10));
    QCOMPARE(border.innerPath(QRectF(5, 7, 10, 10)), border.outerPath(QRectF(5, 7, 10, 10)));
}

void TestTeethDocument::borderStrokesAndDoesNotFill() {
    QImage image(40, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing it first makes alpha 0 mean that nothing was
    // painted there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const ToothBorder border(parseSvgPathData(u"M0,0h30v30h-30Z"), 2, Qt::red);
    border.paint(painter, QRectF(5, 5, 30, 30));
    // The second border is wider than the first and lies over the same line. Painted in a
    // transparent colour, it must leave the red beneath as it was.
    ToothBorder(parseSvgPathData(u"M0,0h30v30h-30Z"), 10, Qt::transparent).paint(painter, QRectF(5, 5, 30, 30));
    painter.end();
    QCOMPARE(image.pixelColor(5, 20), QColor(Qt::red));
    QCOMPARE(image.pixelColor(20, 20).alpha(), 0);
}

KALVO_CORE_TEST_MAIN(TestTeethDocument)
#include "test_teeth_document.moc"
