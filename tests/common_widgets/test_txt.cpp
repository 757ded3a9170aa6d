// Txt: direction from the language or the caller, right-to-left text laid
// out from the right, refresh at every language change without looking the
// words up again, and views that look up again showing the new words.
#include <QVBoxLayout>

#include "common_widgets/txt.h"
#include "services/localization/localization.h"
#include "support/ink_columns.h"
#include "support/interface_language.h"
#include "support/ui_test_main.h"

using namespace kalvo;

namespace {
// The columns of a grab that hold text (darker than the background).
std::pair<int, int> inkColumns(const QImage& image) {
    // Both stay -1 when no column holds ink, so callers must check first before they trust the
    // range.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Half grey is the limit, so faint smoothed edges of a letter do not count. One dark
            // pixel settles a column, and since x only grows, the last hit is the rightmost one.
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Forces black on white so that the threshold in inkColumns does not depend on the theme. The
// label keeps this palette afterwards. The columns are image pixels, so they match widget widths
// at a pixel ratio of 1.
QImage grabbed(Txt& label) {
    label.setAutoFillBackground(true);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(p);
    return label.grab().toImage();
}

// A view that looks its words up when built and again at every change.
class GreetingView : public QWidget {
public:
    // The label must exist before build() runs, because build() writes to it. The listener
    // captures this, which is why the subscription is kept as a member of the view.
    explicit GreetingView(QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        _save = new Txt(QString(), this);
        _save->setKey("saveText");
        layout->addWidget(_save);
        build();
        _changes = kalvo::locale().changes().listen([this](const int&) { build(); });
    }
    Txt* save() const { return _save; }

private:
    // Changes the text of the existing label instead of making a new one, so a pointer taken from
    // save() stays good across language changes.
    void build() { _save->setText(txt("save")); }
    Txt* _save;
    Subscription _changes;
};
}  // namespace

class TestTxt : public QObject {
    Q_OBJECT
private slots:
    // Reset before and after each test: a failed check returns early and would otherwise leave its
    // language to whatever runs next. Index 0 is English, 2 Arabic.
    void init() { locale().setCurrentIndex(0); }
    void cleanup() { locale().setCurrentIndex(0); }

    void followsTheLanguageDirection();
    void givenDirectionWins();
    void rightToLeftTextStartsAtTheRight_data();
    void rightToLeftTextStartsAtTheRight();
    void refreshKeepsTheWords();
    void viewThatLooksUpAgainShowsTheNewWords();
    void absentTextShowsEmpty();
    void keyAndSemanticsLabel();
    void maxLinesAndEllipsis();
    void aCutTextEndsInItsOwnDirection_data();
    void aCutTextEndsInItsOwnDirection();
};

void TestTxt::followsTheLanguageDirection() {
    Txt a("one"), b("two");
    QCOMPARE(a.effectiveDirection(), Direction::ltr);
    QCOMPARE(a.layoutDirection(), Qt::LeftToRight);
    locale().setCurrentIndex(2);
    // Only the first label is waited for. The second is then checked without a wait, so one
    // language change must have reached both by that time.
    QTRY_COMPARE(a.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(b.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(a.effectiveDirection(), Direction::rtl);
    locale().setCurrentIndex(0);
    QTRY_COMPARE(a.layoutDirection(), Qt::LeftToRight);
    QCOMPARE(b.layoutDirection(), Qt::LeftToRight);
}

void TestTxt::givenDirectionWins() {
    Txt fixed("12:30");
    fixed.setDirection(Direction::ltr);
    // This label shows when the change has arrived. Without waiting for it, the check on the fixed
    // label could pass merely because nothing had happened yet.
    Txt follows("x");
    locale().setCurrentIndex(2);
    QTRY_COMPARE(follows.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(fixed.layoutDirection(), Qt::LeftToRight);
    // A right-to-left parent does not turn it around either.
    QWidget parent;
    // Qt hands a parent's direction down to children that have none set explicitly, so the child
    // has to set its own.
    parent.setLayoutDirection(Qt::RightToLeft);
    Txt child("abc", &parent);
    child.setDirection(Direction::ltr);
    QCOMPARE(child.layoutDirection(), Qt::LeftToRight);
    // Taking the given direction back returns the label to the language, which is still index 2
    // here, hence right-to-left.
    fixed.setDirection(std::nullopt);
    QCOMPARE(fixed.effectiveDirection(), Direction::rtl);
}

void TestTxt::rightToLeftTextStartsAtTheRight_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromTheRight");
    QTest::newRow("English") << 0 << "Save" << false;
    QTest::newRow("Arabic") << 2 << "حفظ" << true;
    // Latin letters under Arabic still start at the right: the side comes from the language, not
    // from the script of the text.
    QTest::newRow("Latin text in Arabic") << 2 << "USD" << true;
}

void TestTxt::rightToLeftTextStartsAtTheRight() {
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(bool, fromTheRight);
    locale().setCurrentIndex(language);
    Txt label(text);
    // Far wider than any of the words, so the ink lies clearly in one half of the box.
    label.resize(300, 30);
    const auto [first, last] = inkColumns(grabbed(label));
    // An empty grab gives -1 for both ends, which would satisfy the left-hand check below.
    QVERIFY(first >= 0);
    if (fromTheRight) {
        // Of columns 0 to 299, the text must begin past the middle and end within the last 30.
        QVERIFY2(first > 150 && last >= 270, qPrintable(QString("%1..%2").arg(first).arg(last)));
    } else {
        QVERIFY2(first <= 30 && last < 150, qPrintable(QString("%1..%2").arg(first).arg(last)));
    }
}

void TestTxt::refreshKeepsTheWords() {
    // The word is looked up once, here, and handed over as a plain string. The label therefore has
    // nothing to translate later and may change only its direction.
    Txt label(txt("save"));
    locale().setCurrentIndex(1);
    QTRY_COMPARE(label.layoutDirection(), Qt::LeftToRight);
    locale().setCurrentIndex(2);
    QTRY_COMPARE(label.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(label.text(), QStringLiteral("Save"));
}

void TestTxt::viewThatLooksUpAgainShowsTheNewWords() {
    GreetingView view;
    QCOMPARE(view.save()->text(), QStringLiteral("Save"));
    locale().setCurrentIndex(4);
    QTRY_COMPARE(view.save()->text(), QStringLiteral("Speichern"));
    locale().setCurrentIndex(2);
    QTRY_COMPARE(view.save()->text(), QStringLiteral("حفظ"));
    QCOMPARE(view.save()->layoutDirection(), Qt::RightToLeft);
    // setKey() also sets the object name, which is what findChild() searches by.
    QCOMPARE(view.findChild<Txt*>("saveText"), view.save());
}

void TestTxt::absentTextShowsEmpty() {
    Txt label;
    QCOMPARE(label.text(), QString());
    label.resize(100, 20);
    // No text leaves no dark column, so the start value of -1 comes back.
    QCOMPARE(inkColumns(grabbed(label)).first, -1);
}

void TestTxt::keyAndSemanticsLabel() {
    Txt label("7");
    label.setKey("patientCount");
    label.setSemanticsLabel("seven patients");
    QCOMPARE(label.objectName(), QStringLiteral("patientCount"));
    QCOMPARE(label.accessibleName(), QStringLiteral("seven patients"));
}

void TestTxt::maxLinesAndEllipsis() {
    const QString longText = "one two three four five six seven eight nine ten eleven twelve";
    Txt wrapping(longText);
    Txt oneLine(longText);
    oneLine.setMaxLines(1);
    // The hint of a label limited to one line serves as the measure of a line, whatever font the
    // machine uses.
    const int lineHeight = oneLine.sizeHint().height();
    QVERIFY(wrapping.hasHeightForWidth());
    // The text is far too long for 80 pixels, so an unlimited label has to grow to three lines or
    // more. With one line the height no longer depends on the width.
    QVERIFY(wrapping.heightForWidth(80) >= 3 * lineHeight);
    QVERIFY(!oneLine.hasHeightForWidth());

    Txt twoLines(longText);
    twoLines.setMaxLines(2);
    QVERIFY(twoLines.heightForWidth(80) <= 2 * lineHeight + 1);

    // An elided line ends inside the box; a clipped one runs to its edge.
    oneLine.setOverflow(Txt::Overflow::ellipsis);
    oneLine.resize(120, lineHeight);
    // Same text, same box and no overflow set, so the two grabs differ only in how the line is
    // cut.
    Txt clipped(longText);
    clipped.setMaxLines(1);
    clipped.resize(120, lineHeight);
    const auto elidedInk = inkColumns(grabbed(oneLine));
    const auto clippedInk = inkColumns(grabbed(clipped));
    QVERIFY(elidedInk.second < 120);
    QVERIFY(clippedInk.second >= elidedInk.second);
}

// A text cut with an ellipsis ends in "…" at its own end: a Latin name on
// the right, in a right-to-left window too, an Arabic one on the left;
// either starts at the window's leading edge.
void TestTxt::aCutTextEndsInItsOwnDirection_data() {
    // The side is passed as an int so that it can be compared directly with what ellipsisEnd()
    // returns.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ellipsis");
    const QString latin = "Maximilian Bartholomew Montgomery";
    const QString arabic = "عبد الرحمن بن عبد العزيز الهاشمي";
    QTest::newRow("English, Latin name") << 0 << latin << int(Qt::AlignRight);
    QTest::newRow("Arabic, Latin name") << 2 << latin << int(Qt::AlignRight);
    QTest::newRow("Arabic, Arabic name") << 2 << arabic << int(Qt::AlignLeft);
    QTest::newRow("English, Arabic name") << 0 << arabic << int(Qt::AlignLeft);
}

void TestTxt::aCutTextEndsInItsOwnDirection() {
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, ellipsis);
    test::InterfaceLanguage shown(language);
    Txt label(text);
    label.setOverflow(Txt::Overflow::ellipsis);
    label.setMaxLines(1);
    // The line limit is set first so that the hint is one line high. At 160 pixels the long names
    // do not fit and have to be cut.
    label.resize(160, label.sizeHint().height());
    const QImage image = grabbed(label);
    const auto isInk = [](const QColor& c) { return qGray(c.rgb()) < 128; };
    // The qualified name picks the shared helper that takes a test for ink, not the function of
    // the same name above.
    const test::InkSpan ink = test::inkColumns(image, isInk);
    QVERIFY(ink.found());
    QCOMPARE(test::ellipsisEnd(image, isInk), ellipsis);
    // The leading edge follows the language even when the ellipsis follows the script: a Latin
    // name in Arabic must reach column 150 of 160, while its ellipsis is also on the right.
    if (language == 2) QVERIFY2(ink.last >= 150, qPrintable(QString::number(ink.last)));
    else QVERIFY2(ink.first <= 10, qPrintable(QString::number(ink.first)));
}

KALVO_UI_TEST_MAIN(TestTxt)
#include "test_txt.moc"
