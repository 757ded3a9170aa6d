// Tooth numbers read out as words, in English and in German, and the numbers
// that name no tooth.
#include "services/localization/localization.h"
#include "support/test_main.h"
#include "teeth_selector/iso_to_textual_notation.h"

using namespace kalvo;

// Table-driven: words() runs once for each row of words_data(), with the language set anew every
// time.
class TestIsoToTextualNotation : public QObject {
    Q_OBJECT
private slots:
    // Puts the language back to index 0 after each row, so a German row leaves nothing behind.
    void cleanup() { locale().setCurrentIndex(0); }
    void words_data();
    void words();
};

// The first digit gives dentition, jaw and side: 1 to 4 are permanent and 5 to 8 primary, each
// running upper right, upper left, lower left, lower right. The second digit gives the tooth, so
// 38 is lower left, third molar.
void TestIsoToTextualNotation::words_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("words");
    // Positions in the locale's language list, as setCurrentIndex() takes them; a reordered list
    // would break the rows.
    constexpr int english = 0;
    constexpr int german = 4;
    QTest::newRow("en 11") << english << "11" << "Permanent Upper Right Central Incisor";
    QTest::newRow("en 22") << english << "22" << "Permanent Upper Left Lateral Incisor";
    QTest::newRow("en 33") << english << "33" << "Permanent Lower Left Canine";
    QTest::newRow("en 38") << english << "38" << "Permanent Lower Left Third Molar";
    QTest::newRow("en 44") << english << "44" << "Permanent Lower Right First Premolar";
    QTest::newRow("en 45") << english << "45" << "Permanent Lower Right Second Premolar";
    QTest::newRow("en 16") << english << "16" << "Permanent Upper Right First Molar";
    QTest::newRow("en 27") << english << "27" << "Permanent Upper Left Second Molar";
    // The same second digit means another tooth in a primary quadrant: 54 is a first molar, while
    // 44 is a first premolar.
    QTest::newRow("en 54") << english << "54" << "Primary Upper Right First Molar";
    QTest::newRow("en 65") << english << "65" << "Primary Upper Left Second Molar";
    QTest::newRow("en 71") << english << "71" << "Primary Lower Left Central Incisor";
    QTest::newRow("en 83") << english << "83" << "Primary Lower Right Canine";
    // Positions a primary quadrant lacks leave the tooth word out.
    QTest::newRow("en 56") << english << "56" << "Primary Upper Right";
    // A ninth position is missing from permanent quadrants too, so only the quadrant's words
    // remain, with no trailing space.
    QTest::newRow("en 19") << english << "19" << "Permanent Upper Right";
    // A first digit of 9 names no quadrant, and the result is empty.
    QTest::newRow("en 99") << english << "99" << "";
    QTest::newRow("de 11") << german << "11" << "Bleibend Oberkiefer Rechts Mittlerer Schneidezahn";
    QTest::newRow("de 38") << german << "38" << "Bleibend Unterkiefer Links Dritter Molar";
    QTest::newRow("de 54") << german << "54" << "Milchzahn Oberkiefer Rechts Erster Molar";
    QTest::newRow("de 45") << german << "45" << "Bleibend Unterkiefer Rechts Zweiter Prämolar";
    QTest::newRow("de 62") << german << "62" << "Milchzahn Oberkiefer Links Seitlicher Schneidezahn";
}

void TestIsoToTextualNotation::words() {
    QFETCH(int, language);
    QFETCH(QString, id);
    QFETCH(QString, words);
    // The language must be set before the conversion, which takes its words from the current
    // locale.
    locale().setCurrentIndex(language);
    QCOMPARE(isoToTextualNotation(id), words);
}

KALVO_CORE_TEST_MAIN(TestIsoToTextualNotation)
#include "test_iso_to_textual_notation.moc"
