// Colour rules: the stable pick from a text key, the payment colour, and the
// contrast of text colours with their background.
#include <cmath>
#include <limits>
#include <QColor>

#include "support/test_main.h"
#include "utils/colors.h"

using namespace kalvo;

// Checks functions that depend only on their arguments, mostly as tables: each _data slot supplies
// the rows for the slot of the same name. The pick adds up the UTF-8 bytes of the key and takes
// the remainder by the length of the list, so the order of the palette is part of the result. The
// payment colour rests on comparing two amounts. The contrast tests first fix the ratio against
// known pairs, then use it to judge readableOn over every accent colour.
class TestColors : public QObject {
    Q_OBJECT
private slots:
    void paletteIsTheSevenColoursInOrder() {
        const auto& p = colorsWithoutYellow();
        QCOMPARE(p.size(), 7);
        // The order is fixed because a key picks by position: moving one colour would change the
        // colour of existing keys.
        const QStringList names{"green", "teal", "blue", "purple", "magenta", "red", "orange"};
        for (int i = 0; i < 7; ++i) QCOMPARE(p[i].name, names[i]);
        QCOMPARE(p[0].darkest.rgba(), 0xFF094C09u);
        QCOMPARE(p[2].normal.rgba(), 0xFF0078D4u);
        QCOMPARE(p[5].normal.rgba(), 0xFFE81123u);
        QCOMPARE(p[6].lightest.rgba(), 0xFFFA9E68u);
        // Compares addresses: each call must return the same list and not a fresh copy.
        QCOMPARE(&colorsWithoutYellow(), &p);
    }

    void pickFromPalette_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("colour");
        // 97 + 98 + 99 = 294 = 42 * 7, so the remainder is 0 and the first colour is picked.
        QTest::newRow("abc sums to 294") << "abc" << "green";
        // 99 = 14 * 7 + 1, the second colour.
        QTest::newRow("c") << "c" << "teal";
        QTest::newRow("a") << "a" << "orange";
        // The two UTF-8 bytes are 195 and 188; their sum 383 leaves 5, which is red. Counting the
        // single character code 252 would leave 0 and give green.
        QTest::newRow("u-umlaut counts both bytes") << QString::fromUtf8("ü") << "red";
        QTest::newRow("empty key picks the first") << "" << "green";
        QTest::newRow("sum differing by 7 shares") << "h" << "orange";  // 104 = 97 + 7
        // Six bytes that add up to 1105, which leaves 6. A sum of signed bytes would be negative
        // here.
        QTest::newRow("arabic letters") << QString::fromUtf8("علي") << "orange";
    }
    void pickFromPalette() {
        QFETCH(QString, key);
        QFETCH(QString, colour);
        QCOMPARE(getDeterministicItem(colorsWithoutYellow(), key).name, colour);
        QCOMPARE(getDeterministicItem(colorsWithoutYellow(), key), getDeterministicItem(colorsWithoutYellow(), key));
    }

    void pickFromOtherLists_data() {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("one item") << QList<int>{42} << "anything" << 42;
        QTest::newRow("three items, 294 mod 3 = 0") << QList<int>{1, 2, 3} << "abc" << 1;
        QTest::newRow("two items, 97 mod 2 = 1") << QList<int>{1, 2} << "a" << 2;
        // There is no remainder by a length of zero, so an empty list must be caught first; an int
        // then comes out as 0.
        QTest::newRow("empty list gives the default") << QList<int>{} << "abc" << 0;
        QTest::newRow("empty list and empty key") << QList<int>{} << "" << 0;
    }
    void pickFromOtherLists() {
        QFETCH(QList<int>, list);
        QFETCH(QString, key);
        QFETCH(int, expected);
        QCOMPARE(getDeterministicItem(list, key), expected);
    }

    void emptyListGivesTheGivenFallback() {
        const QList<AccentColor> none;
        // The third argument replaces the default value when the list is empty. The next line
        // shows the same for a std::vector.
        QCOMPARE(getDeterministicItem(none, "abc", accentRed()).name, QString("red"));
        QCOMPARE(getDeterministicItem(std::vector<QString>{}, "abc", QString("none")), QString("none"));
        // -1 stands for no position, so a caller must check it before using it as an index.
        QCOMPARE(deterministicIndex("abc", 0), -1);
    }

    void paymentColour_data() {
        // Every ordering comparison with a NaN is false, so such an amount counts as neither over
        // nor under and gets no colour.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("expected");  // 0 none, 1 blue, 2 underpaid
        QTest::newRow("overpaid") << 150.0 << 100.0 << 1;
        // A difference of 0.1 is enough; amounts are not rounded to whole units first.
        QTest::newRow("a little over nothing") << 0.1 << 0.0 << 1;
        QTest::newRow("underpaid") << 50.0 << 100.0 << 2;
        QTest::newRow("nothing paid") << 0.0 << 30.0 << 2;
        QTest::newRow("equal") << 100.0 << 100.0 << 0;
        QTest::newRow("both zero") << 0.0 << 0.0 << 0;
        QTest::newRow("paid not a number") << nan << 100.0 << 0;
        QTest::newRow("price not a number") << 100.0 << nan << 0;
    }
    void paymentColour() {
        QFETCH(double, paid);
        QFETCH(double, price);
        QFETCH(int, expected);
        const auto colour = colorBasedOnPayments(paid, price);
        if (expected == 0) {
            QVERIFY(!colour.has_value());
        } else {
            QVERIFY(colour.has_value());
            // The colour for overpaid is the same value as the palette's normal blue, checked
            // above.
            QCOMPARE(colour->rgba(), expected == 1 ? 0xFF0078D4u : 0xFFD83B01u);
        }
    }

    void contrastOfKnownPairs_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance: 1.05 / 0.05 =
        // 21, the highest possible.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor(0x2B, 0x2B, 0x2B) << QColor(0x2B, 0x2B, 0x2B) << 1.0;
        // This grey has a luminance of about 0.181, and 1.05 / 0.231 is about 4.54, just over the
        // 4.5 asked for below.
        QTest::newRow("grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("either order") << QColor(Qt::white) << QColor(0x76, 0x76, 0x76) << 4.54;
    }
    void contrastOfKnownPairs() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The expected ratios are written with two decimals, hence the tolerance.
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
    }

    // Every shade of the palette, as text on a dark card and on white.
    void readableShadesOfThePalette_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("background");
        for (const AccentColor& accent : accentColors()) {
            // The number in a row's name is the position here: 0 is the darkest shade and 4 the
            // lightest. Each accent gives ten rows, five shades on two backgrounds.
            const QList<QColor> shades{accent.darkest, accent.dark, accent.normal, accent.light, accent.lightest};
            for (qsizetype i = 0; i < shades.size(); ++i) {
                const QString name = accent.name + " " + QString::number(i);
                QTest::newRow(qPrintable(name + " on dark")) << shades[i] << QColor(0x2B, 0x2B, 0x2B);
                QTest::newRow(qPrintable(name + " on white")) << shades[i] << QColor(Qt::white);
            }
        }
    }
    void readableShadesOfThePalette() {
        QFETCH(QColor, colour);
        QFETCH(QColor, background);
        const QColor readable = readableOn(colour, background);
        // 4.5 is the WCAG AA minimum for text of normal size. It must hold for every row, whether
        // the colour had to be changed or not.
        QVERIFY2(contrastRatio(readable, background) >= 4.5, qPrintable(readable.name()));
        // A colour that already reads is kept as it is.
        if (contrastRatio(colour, background) >= 4.5) QCOMPARE(readable, colour);
    }
};

KALVO_CORE_TEST_MAIN(TestColors)
#include "test_colors.moc"
