// The photo import dialog never imports; the payment pill and the
// time-difference line show what they are given and draw it where labels
// would; a plain label measures itself as any label would.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common_widgets/dialogs/import_dialog.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/payment_pill.h"
#include "common_widgets/plain_label.h"
#include "common_widgets/time_difference.h"
#include "support/ui_test_main.h"

using namespace kalvo;

namespace {

// The columns of `image` holding pixels near `colour`.
QList<int> inkColumns(const QImage& image, const QColor& colour) {
    // Filled from left to right with each column once, so first() and last() are the outermost
    // ink. The list is empty when nothing matches, which callers must check before asking for
    // either.
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, which lets slightly blended glyph edges
            // count. Against white, a pixel of 240, 240, 240 differs by 45 and is ink; one of 230,
            // 230, 230 differs by 75 and is not.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 60) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

}  // namespace

// Each test builds its own widgets, so the one thing shared between them is the application's
// layout direction.
class TestImportAndPills : public QObject {
    Q_OBJECT
private slots:
    void importDialogOnlyCancels() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        // Owned by the window, which is on the stack and deletes the dialog at the end of the
        // test, after a failed check too.
        auto* dialog = new ImportDialog(&window);
        // open() returns at once, where exec() would block the test until the dialog was closed.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* bar = dialog->findChild<InfoBar*>("importUnavailable");
        QVERIFY(bar);
        QCOMPARE(bar->title(), QString("Importing photos from link"));
        QCOMPARE(bar->message(), QString("Photo import from URLs is not available in offline mode."));
        QVERIFY(!dialog->linkField()->isEnabled());
        QCOMPARE(dialog->linkField()->placeholderText(), QString("Enter a URL that contains photos"));
        QVERIFY(!dialog->importButton()->isEnabled());
        // A disabled button takes no click, so the dialog must still be there afterwards.
        QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        auto* cancel = dialog->findChild<QPushButton*>("closeButtonInDialog_cancel");
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    void paymentPillShowsTitleAndValue() {
        PaymentPill pill(Qt::white, "Price", "50.0", QColor(0xFFD83B01));
        QCOMPARE(pill.title(), QString("Price"));
        QCOMPARE(pill.value(), QString("50.0"));
        QCOMPARE(pill.backgroundColor(), std::optional<QColor>(QColor(0xFFD83B01)));
        PaymentPill plain(Qt::black, "Paid", "0.0");
        // Without the fourth argument there is no colour at all, which is different from holding
        // an invalid one.
        QVERIFY(!plain.backgroundColor());
    }

    // The pill draws its title, its line and its value in its text colour,
    // one after the other from its leading edge.
    void paymentPillDrawsInItsTextColour_data() {
        // An invalid background colour in a row stands for none and is turned into an empty
        // optional when the pill is built.
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("direction");
        QTest::newRow("white on orange") << QColor(Qt::white) << QColor(0xFFD83B01) << int(Qt::LeftToRight);
        QTest::newRow("dark on the surface") << QColor(0xFF323130) << QColor() << int(Qt::LeftToRight);
        QTest::newRow("right to left") << QColor(Qt::white) << QColor(0xFF0078D4) << int(Qt::RightToLeft);
    }
    void paymentPillDrawsInItsTextColour() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(int, direction);
        PaymentPill pill(text, "Price", "1200.0", background.isValid() ? std::optional<QColor>(background) : std::nullopt);
        pill.setLayoutDirection(Qt::LayoutDirection(direction));
        pill.resize(pill.sizeHint());
        QImage image(pill.size(), QImage::Format_ARGB32);
        // Mid-grey is far from every text colour in the rows: white differs by 381 and the dark
        // text by 237, both well over the 60 allowed, so bare ground never counts as ink.
        image.fill(QColor(0x80, 0x80, 0x80));
        // Leaving out the window background flag keeps the widget from first filling its area with
        // the palette colour over the grey.
        pill.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QList<int> ink = inkColumns(image, text);
        QVERIFY(!ink.isEmpty());
        // Inside the room around the texts, and across most of it.
        QVERIFY2(ink.first() >= 8 && ink.last() < pill.width() - 8, qPrintable(QString("%1..%2").arg(ink.first()).arg(ink.last())));
        // The room at both ends takes 16 of the 30 pixels and the other 14 allow for the blank
        // sides of glyphs. A pill 120 wide needs ink spanning more than 90.
        QVERIFY(ink.last() - ink.first() > pill.width() - 30);
        // The line: a column of ink 12 pixels high between the texts, nearer
        // the title ("Price" in bold italic is the narrower text), which comes
        // first in reading order.
        int line = -1;
        // Pixels must equal the text colour exactly here, unlike in inkColumns, so blended edges
        // do not add to a count. A column with exactly 12 of them is taken as the line; if several
        // match, the last one stays.
        for (int x = 0; x < image.width(); ++x) {
            int run = 0;
            for (int y = 0; y < image.height(); ++y) run += image.pixelColor(x, y) == text ? 1 : 0;
            if (run == 12) line = x;
        }
        QVERIFY(line >= 0);
        const int middle = (ink.first() + ink.last()) / 2;
        // Reading from the right mirrors the order, so the shorter title and the line after it
        // move to the other side of the middle.
        QVERIFY(direction == Qt::LeftToRight ? line < middle : line > middle);
    }

    // The line under a card: its glyphs and text in the middle of the width.
    void timeDifferenceSitsInTheMiddle_data() {
        // Both parities are tried because centring has to round when the room left over is odd.
        QTest::addColumn<int>("width");
        QTest::newRow("even room") << 300;
        QTest::newRow("odd room") << 301;
    }
    void timeDifferenceSitsInTheMiddle() {
        QFETCH(int, width);
        TimeDifference line("After 3 days");
        line.resize(width, line.sizeHint().height());
        QImage image(line.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QList<int> ink = inkColumns(image, QColor(0xFF8A8886));
        QVERIFY(!ink.isEmpty());
        // Compares the free columns on both sides. At width 301, ink from 100 to 198 leaves 100 on
        // the left and 300 - 198 = 102 on the right, a difference of 2, which just passes.
        QVERIFY2(qAbs(ink.first() - (width - 1 - ink.last())) <= 2,
                 qPrintable(QString("%1..%2 of %3").arg(ink.first()).arg(ink.last()).arg(width)));
        // From glyph to glyph, each drawn within its square.
        QVERIFY(ink.last() - ink.first() >= line.sizeHint().width() - 16);
    }

    // A plain label tells the sizes a label tells, measured once, and
    // measures anew when its text, font or room changes.
    void plainLabelMeasuresAsALabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("margin");
        QTest::addColumn<bool>("wrap");
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("caption") << "Procedures" << true << left << QMargins() << 0 << false;
        QTest::newRow("two lines, centred, in margins") << "Pay\nUSD" << true << int(Qt::AlignCenter)
                                                        << QMargins(8, 2, 8, 2) << 0 << false;
        QTest::newRow("Arabic") << QString::fromUtf8("ملاحظات قبل العملية") << false << left << QMargins() << 0 << false;
        QTest::newRow("with a margin") << "Appointment: 12" << false << left << QMargins(1, 2, 3, 4) << 3 << false;
        QTest::newRow("empty") << "" << false << left << QMargins() << 0 << false;
        QTest::newRow("wrapped") << "A longer note that wraps onto lines" << false << left << QMargins() << 0 << true;
        QTest::newRow("wrapped, short") << "Healing well" << false << left << QMargins() << 0 << true;
        QTest::newRow("wrapped, long, in margins")
            << QString("Check-up and treatment plan, ").repeated(12) << true << left << QMargins(3, 1, 4, 2) << 2
            << true;
        QTest::newRow("wrapped, lines of their own") << "Amoxicillin 500 mg\nIbuprofen 400 mg\nRinse twice a day"
                                                     << false << left << QMargins() << 0 << true;
        QTest::newRow("wrapped, Arabic") << QString::fromUtf8("ملاحظات قبل العملية ").repeated(6) << false
                                         << int(Qt::AlignRight | Qt::AlignVCenter) << QMargins() << 0 << true;
    }
    // A real QLabel with the same settings gives every expected value, so the test holds no pixel
    // numbers and does not depend on the fonts installed.
    void plainLabelMeasuresAsALabel() {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(int, alignment);
        QFETCH(QMargins, margins);
        QFETCH(int, margin);
        QFETCH(bool, wrap);
        QLabel label(text);
        PlainLabel plain(text);
        for (QLabel* l : {&label, static_cast<QLabel*>(&plain)}) {
            QFont f = l->font();
            f.setBold(bold);
            l->setFont(f);
            l->setAlignment(Qt::Alignment(alignment));
            l->setContentsMargins(margins);
            l->setMargin(margin);
            l->setWordWrap(wrap);
        }
        QCOMPARE(plain.sizeHint(), label.sizeHint());
        QCOMPARE(plain.minimumSizeHint(), label.minimumSizeHint());
        // The heights a layout asks for, some twice.
        for (int width : {40, 120, 230, 120, 600, 40, 2000, 0}) {
            QCOMPARE(plain.hasHeightForWidth(), label.hasHeightForWidth());
            QCOMPARE(plain.heightForWidth(width), label.heightForWidth(width));
        }
        // A second label of the same text measures the same.
        PlainLabel again(text);
        // Font and alignment are copied from the first plain label, so this one matches it in
        // everything that decides its size.
        again.setFont(plain.font());
        again.setAlignment(plain.alignment());
        again.setContentsMargins(margins);
        again.setMargin(margin);
        again.setWordWrap(wrap);
        QCOMPARE(again.sizeHint(), label.sizeHint());
        QCOMPARE(again.heightForWidth(230), label.heightForWidth(230));
        // The setters are called through QLabel pointers and are not virtual, so the plain label
        // has to notice the change by other means and drop what it measured before.
        for (QLabel* l : {&label, static_cast<QLabel*>(&plain)}) {
            l->setText(text + " and more");
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() + 3);
            l->setFont(f);
        }
        QCOMPARE(plain.sizeHint(), label.sizeHint());
        QCOMPARE(plain.heightForWidth(230), label.heightForWidth(230));
        // Only the margins change here, so sizes kept from the step before would show up as a
        // difference.
        for (QLabel* l : {&label, static_cast<QLabel*>(&plain)}) l->setContentsMargins(margins + QMargins(5, 5, 5, 5));
        QCOMPARE(plain.sizeHint(), label.sizeHint());
        QCOMPARE(plain.minimumSizeHint(), label.minimumSizeHint());
        QCOMPARE(plain.heightForWidth(230), label.heightForWidth(230));
        // Bounds on its width (a label keeps the hints it told before they came).
        QLabel bounded(text);
        PlainLabel plainBounded(text);
        for (QLabel* l : {&bounded, static_cast<QLabel*>(&plainBounded)}) {
            l->setFont(plain.font());
            l->setAlignment(Qt::Alignment(alignment));
            l->setMargin(margin);
            l->setWordWrap(wrap);
            // The bounds are set before any hint is asked for, so both labels first measure with
            // them in place.
            l->setMinimumWidth(150);
            l->setMaximumWidth(400);
        }
        QCOMPARE(plainBounded.sizeHint(), bounded.sizeHint());
        QCOMPARE(plainBounded.minimumSizeHint(), bounded.minimumSizeHint());
        // 100 lies below the minimum width of 150 and 300 between the bounds, so both sides of the
        // lower limit are compared.
        QCOMPARE(plainBounded.heightForWidth(100), bounded.heightForWidth(100));
        QCOMPARE(plainBounded.heightForWidth(300), bounded.heightForWidth(300));
    }

    void timeDifferenceStaysLeftToRight() {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        TimeDifference line("3 days");
        // Put back before the checks, since a failed one returns at once and would leave the later
        // tests running right to left.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(line.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(line.text(), QString("3 days"));
    }
};

// As the class stands in a source file, its moc output has to be included after it for the test
// slots to be found and run.
KALVO_UI_TEST_MAIN(TestImportAndPills)
#include "test_import_and_pills.moc"
