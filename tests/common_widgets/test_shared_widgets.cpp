// Our own Windows-style widgets: icons, content dialog, flyout, flow layout,
// toggle switch, theme.
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "common_widgets/acrylic_surface.h"
#include "common_widgets/button_styles.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/filled_label.h"
#include "common_widgets/dialogs/close_button_in_dialog.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/flyout.h"
#include "common_widgets/icons.h"
#include "common_widgets/kept_outline.h"
#include "common_widgets/kept_shadow.h"
#include "common_widgets/kept_text.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/progress_ring.h"
#include "common_widgets/theme.h"
#include "common_widgets/toggle_switch.h"
#include "support/ink_columns.h"
#include "support/interface_language.h"
#include "support/ui_test_main.h"

using namespace kalvo;

// Exercises the shared widgets and drawing helpers on real Qt objects. Much of it works on pixels:
// a widget is grabbed into an image and its colours are searched, or a kept drawing is compared
// with the same thing drawn by Qt directly. The other tests send clicks, keys and events to
// dialogs, a flyout and a switch, or compare layout geometry with sums done by hand. init sets the
// light theme before each row, because some tests leave the application dark. The screenshot test
// at the end puts many of the widgets on one page and saves it when a folder is given.
class TestSharedWidgets : public QObject {
    Q_OBJECT
private slots:
    void init() { Theme::apply(ThemeMode::light); }

    void everyNamedIconRendersFromItsFile_data() {
        QTest::addColumn<QString>("name");
        // One row per name, so a failure tells which icon is missing.
        for (const char* n : {"home", "doctors", "patients", "calendar", "labworks", "expenses", "statistics",
                              "settings", "lock", "contact", "add", "edit", "archive", "restore", "delete", "save",
                              "dismiss", "close", "chevronUp", "chevronDown", "chevronLeft", "chevronRight", "back",
                              "forward", "phone", "signOut", "switcher", "error", "warning", "info", "success",
                              "check", "refresh", "search", "menu"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void everyNamedIconRendersFromItsFile() {
        QFETCH(QString, name);
        QVERIFY(Icons::has(name));
        QVERIFY(QFile::exists(Icons::file(name)));
        const QImage image = Icons::pixmap(name, 24, Qt::red).toImage();
        bool painted = false;
        // One pixel is enough: visible, with red in it and no green. An icon drawn in its file's
        // own black or white would not pass, and neither would an empty picture. Both loops stop
        // at the first hit.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0 && qRed(image.pixel(x, y)) > 0 && qGreen(image.pixel(x, y)) == 0;
        QVERIFY2(painted, "the icon draws in the asked colour");
    }

    void iconsAreDrawnOncePerSizeAndColour() {
        const QIcon red = Icons::icon("add", Qt::red);
        const QPixmap first = red.pixmap(24);
        // Equal cache keys mean the same pixel data, not just an equal picture, so this shows that
        // the second request drew nothing new.
        QCOMPARE(Icons::icon("add", Qt::red).pixmap(24).cacheKey(), first.cacheKey());
        QVERIFY(red.pixmap(32).cacheKey() != first.cacheKey());
        // Compared as images, since two separate pixmaps have different keys even when they look
        // the same.
        QVERIFY(Icons::icon("add", Qt::blue).pixmap(24).toImage() != first.toImage());
        // An empty size (a layout not yet done) draws nothing and warns of nothing.
        QTest::failOnWarning(QRegularExpression("QPainter"));
        QVERIFY(red.pixmap(QSize(0, 0)).isNull());
        // Just something to paint on; its content is never looked at. The check is that painting
        // into an empty rectangle raises no QPainter warning.
        QPixmap target(10, 10);
        QPainter painter(&target);
        red.paint(&painter, QRect());
    }

    void routeCodePointsMapToIcons_data() {
        // An int column, narrowed to char16_t at the call.
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<QString>("name");
        QTest::newRow("home") << 0xE80F << "home";
        QTest::newRow("doctors") << 0xEAD4 << "doctors";
        QTest::newRow("patients") << 0xE54E << "patients";
        QTest::newRow("calendar") << 0xE787 << "calendar";
        QTest::newRow("labworks") << 0xE99C << "labworks";
        QTest::newRow("expenses") << 0xE496 << "expenses";
        QTest::newRow("statistics") << 0xE999 << "statistics";
        QTest::newRow("settings") << 0xE713 << "settings";
        QTest::newRow("lock") << 0xE72E << "lock";
        QTest::newRow("contact") << 0xE77B << "contact";
        QTest::newRow("menu") << 0xE700 << "menu";
        // A code point without an icon gives an empty name and a null icon, not a warning or some
        // default picture.
        QTest::newRow("unknown") << 0x1234 << "";
    }
    void routeCodePointsMapToIcons() {
        QFETCH(int, codePoint);
        QFETCH(QString, name);
        QCOMPARE(Icons::nameFor(char16_t(codePoint)), name);
        QCOMPARE(Icons::icon(char16_t(codePoint)).isNull(), name.isEmpty());
    }

    // The first line relies on init having set the light theme. The dark theme stays on at the
    // end, and the next init takes it back.
    void themeSwitchesColours() {
        QCOMPARE(Theme::colors().background, QColor(Qt::white));
        Theme::apply(ThemeMode::dark);
        QVERIFY(Theme::isDark());
        // The u suffix is needed because QRgb is unsigned and QCOMPARE wants the same type on both
        // sides. The number reads as alpha, red, green, blue.
        QCOMPARE(Theme::colors().background.rgba(), 0xFF1E1E1Eu);
        // The application's palette has to follow the theme as well, since plain Qt widgets take
        // their colours from it.
        QCOMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFF1E1E1Eu);
        QCOMPARE(Theme::colors().accent.rgba(), 0xFF0078D4u);
    }

    void applicationStyleKeepsStandardIconsByDirection() {
        QStyle* style = QApplication::style();
        const QIcon back = style->standardIcon(QStyle::SP_ArrowBack);
        // Made once, then handed out again.
        QCOMPARE(style->standardIcon(QStyle::SP_ArrowBack).cacheKey(), back.cacheKey());
        const QImage forward = style->standardIcon(QStyle::SP_ArrowForward).pixmap(16).toImage();
        // Mirrored while the application runs right to left, or when an
        // option says so: the arrow points the other way.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // Taken while the application runs right to left; the icon keeps that direction although
        // the application is turned back before it is drawn.
        const QIcon mirrored = style->standardIcon(QStyle::SP_ArrowBack);
        // Restored before the comparison, because a failing QCOMPARE leaves the function at once
        // and would leave the application mirrored for the tests after it.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Back from right to left has to look like forward from left to right. Pixels are
        // compared, as the two are separate icons.
        QCOMPARE(mirrored.pixmap(16).toImage(), forward);
        QStyleOption option;
        option.direction = Qt::RightToLeft;
        // The application is left to right again here, so the option's direction goes before the
        // application's. The same key shows that the mirrored icon was found again, not made a
        // second time.
        QCOMPARE(style->standardIcon(QStyle::SP_ArrowBack, &option).cacheKey(), mirrored.cacheKey());
        // The mirrored icon did not replace the first one: both directions are kept side by side.
        QCOMPARE(style->standardIcon(QStyle::SP_ArrowBack).cacheKey(), back.cacheKey());
    }

    // A button's icon and text are one unit in the middle, mirrored from
    // right to left, with the same gap between them and room to the border,
    // in a styled button (the dialogs' close button) as in a plain one,
    // sized to fit or wider.
    void buttonKeepsItsTextBesideItsIcon_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<int>("extraWidth");
        // Two languages, two widths and two kinds of button make eight rows.
        for (const int language : {0, 2}) {
            const QString name = language == 0 ? "English" : "Arabic";
            for (const int extra : {0, 120}) {
                const QString width = extra ? ", wide" : "";
                QTest::newRow(qPrintable(name + ", close button" + width)) << language << true << extra;
                QTest::newRow(qPrintable(name + ", plain button" + width)) << language << false << extra;
            }
        }
    }
    void buttonKeepsItsTextBesideItsIcon() {
        QFETCH(int, language);
        QFETCH(bool, styled);
        QFETCH(int, extraWidth);
        // Set before the button is made, because its text and direction come from the language.
        // Being declared first, it also outlives the button.
        test::InterfaceLanguage shown(language);
        std::unique_ptr<QPushButton> button;
        if (styled) button = std::make_unique<CloseButtonInDialog>("close");
        else button = std::make_unique<QPushButton>(txt("fullStats"));
        // A red icon tells its pixels from the text's.
        button->setIcon(Icons::icon("dismiss", Qt::red));
        // The size hint is asked after the icon is set, so it has room for the icon. With 120
        // extra pixels the test would notice an icon that stays at the border while the text is
        // centred.
        button->resize(button->sizeHint() + QSize(extraWidth, 0));
        const QImage image = button->grab().toImage();
        // Measures the columns with strong red: over 180 red, under 90 green and blue.
        const test::InkSpan icon = test::inkColumns(image, [](const QColor& c) {
            return c.red() > 180 && c.green() < 90 && c.blue() < 90;
        });
        // The close button writes in white, the plain one in the theme's text colour.
        const QColor text = styled ? QColor(Qt::white) : Theme::colors().text;
        // Strong red is ruled out before the distance to the text colour is looked at. Otherwise
        // the icon could be counted as text and the two spans would overlap.
        const test::InkSpan words = test::inkColumns(image, [&](const QColor& c) {
            return !(c.red() > 180 && c.green() < 90) && test::near(text, 120)(c);
        });
        QVERIFY(icon.found() && words.found());
        // Put together before the checks, so that each of them can report the measured columns.
        const QString seen = QString("icon %1..%2, text %3..%4 in %5")
                                 .arg(icon.first).arg(icon.last).arg(words.first).arg(words.last).arg(image.width());
        const bool rtl = language == 2;
        // Mirrored: the icon leads.
        QVERIFY2(rtl ? icon.first > words.last : icon.last < words.first, qPrintable(seen));
        // The few pixels of the left-to-right button (4, the blanks before the text, the
        // icon's own margin), not the rest of a wide button.
        const int gap = rtl ? icon.first - words.last : words.first - icon.last;
        // With the icon ending at column 30 and the text starting at 40 the gap is 10, which
        // passes. A text centred by itself in the wide button would be much further away.
        QVERIFY2(gap >= 4 && gap <= 16, qPrintable(seen));
        // Together in the middle, clear of the border.
        const int left = std::min(icon.first, words.first);
        // The free columns after the last ink: in an image 120 wide with its last ink at column
        // 109, 120 - 1 - 109 = 10. Left and right may differ by up to 8, since glyphs and icon
        // carry blank margins of their own.
        const int right = image.width() - 1 - std::max(icon.last, words.last);
        QVERIFY2(left >= 6 && right >= 6 && qAbs(left - right) <= 8, qPrintable(seen));
    }

    void buttonStyles() {
        QCOMPARE(greyButtonStyle().background.rgba(), 0xFF323130u);
        QCOMPARE(dangerButtonStyle().background.rgba(), 0xFFE81123u);
        QCOMPARE(filledButtonStyle().background.rgba(), 0xFFD83B01u);
        // The same object on each call. This matters because callers such as the dialog test pass
        // its address on as a pointer.
        QCOMPARE(&greyButtonStyle(), &greyButtonStyle());
        QPushButton b;
        applyButtonStyle(&b, greyButtonStyle());
        // The style's colour 0xFF323130 written out for a style sheet: 0x32 = 50, 0x31 = 49, 0x30
        // = 48, and alpha 0xFF = 255.
        QVERIFY(b.styleSheet().contains("rgba(50,49,48,255)"));
    }

    // A filled label draws its fill behind the text, its corners rounded
    // away, the text in the colour given.
    void filledLabelDrawsItsRoundedFill() {
        QWidget surface;
        surface.setAutoFillBackground(true);
        // A known white behind the label, so that its cut corners can be told from the fill.
        QPalette white = surface.palette();
        white.setColor(QPalette::Window, Qt::white);
        surface.setPalette(white);
        surface.resize(80, 30);
        // Without text, so that no glyph can cover the pixel in the middle. The text colour is
        // therefore checked on the palette and not in the picture.
        auto* label = new FilledLabel(QString(), &surface);
        label->setGeometry(0, 0, 80, 30);
        label->setFill(QColor(0xFF0078D4), 10);
        label->setTextColor(Qt::white);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        // The surface is grabbed and not the label, because the corners have to show what lies
        // behind.
        const QImage picture = surface.grab().toImage();
        // With a radius of 10 the corner pixel is outside the rounding and stays white. Two pixels
        // from the left at half height, row 15 of 30, the side is straight and the fill is there.
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(40, 15), QColor(0xFF0078D4));
        QCOMPARE(picture.pixelColor(2, 15), QColor(0xFF0078D4));
    }

    // A rounded shape painted from its kept corners looks as the shape drawn
    // directly, at sizes below, at and above the picture kept, however far
    // the painter is moved: translucent fill and border, a pill whose
    // radius follows its height, square corners.
    void keptOutlinesLookAsTheShapeDrawnDirectly_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("bordered");
        QTest::newRow("card") << QSize(420, 260) << 5.0 << true;
        QTest::newRow("pill") << QSize(96, 22) << 5.0 << true;
        // The outline is inset by half a pixel on each side, so the box is 18 high and the radius
        // drops from 10 to 9.
        QTest::newRow("badge as high as its radius") << QSize(120, 19) << 10.0 << false;
        // The box is 8 by 6 here, so the radius becomes 3 instead of 5. In the tall and thin row
        // the box is 4 wide and the radius 2.
        QTest::newRow("smaller than the corners") << QSize(9, 7) << 5.0 << true;
        QTest::newRow("the picture's own size") << QSize(15, 15) << 5.0 << true;
        QTest::newRow("one pixel past it") << QSize(16, 16) << 5.0 << true;
        QTest::newRow("tall and thin") << QSize(5, 300) << 5.0 << false;
        QTest::newRow("square corners") << QSize(50, 40) << 0.0 << true;
    }
    void keptOutlinesLookAsTheShapeDrawnDirectly() {
        QFETCH(QSize, size);
        QFETCH(qreal, radius);
        QFETCH(bool, bordered);
        // Translucent on purpose: a place painted twice, or a seam between two pieces, would come
        // out darker.
        const QColor fill(40, 90, 200, 150);
        // Without a border its colour is transparent, so that the key below differs from that of a
        // bordered shape.
        const QColor border = bordered ? QColor(0, 0, 0, 60) : QColor(Qt::transparent);
        // Draws the shape from 0,0 in the size it is handed and not in the row's size, because
        // paintKeptOutline calls it for the picture it wants to keep.
        const auto draw = [&](QPainter& p, const QSize& at) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(bordered ? QPen(border, 1) : QPen(Qt::NoPen));
            p.setBrush(fill);
            // Half a pixel in on each side puts the one pixel wide pen on pixel centres: for 420
            // by 260 the box runs from 0.5 to 419.5 and the border stays sharp.
            const QRectF box = QRectF(QPointF(0, 0), QSizeF(at)).adjusted(0.5, 0.5, -0.5, -0.5);
            // Never more than half the shorter side, or the corners would meet.
            const qreal r = qMin(radius, qMin(box.width(), box.height()) / 2);
            p.drawRoundedRect(box, r, r);
        };
        for (const QPoint& offset : {QPoint(0, 0), QPoint(7, 3), QPoint(31, 12)}) {
            // The extra 40 by 20 holds the largest offset, 31 by 12, with 9 and 8 pixels to spare,
            // so a stray pixel beside the shape is seen as well.
            QImage direct(size + QSize(40, 20), QImage::Format_ARGB32_Premultiplied);
            direct.fill(QColor(0xFFF3F2F1));
            // Starts as a copy of the same background, so the two images can differ only by what
            // is painted next.
            QImage kept = direct;
            {
                // The painters live in blocks of their own, because painting has to be finished
                // before the pixels are read.
                QPainter p(&direct);
                p.translate(offset);
                draw(p, size);
            }
            {
                QPainter p(&kept);
                // The place is split between the painter and the rectangle: x is offset - 1 from
                // the painter plus 1 from the rectangle, y comes from the rectangle alone. For
                // offset 7,3 that is 6 + 1 = 7 and 0 + 3 = 3, the same spot as above, so both
                // parts have to be honoured.
                p.translate(offset.x() - 1, 0);
                // The braces hold the key of the kept picture. Whatever draw uses besides the size
                // has to be in it, here fill, border and radius, or one shape would be shown with
                // another's corners. Rows that agree in these share a key, so one kept picture has
                // to serve their different sizes.
                paintKeptOutline(p, QRect(QPoint(1, offset.y()), size),
                                 {"testOutline", fill.rgba(), border.rgba(), radius}, draw, fill);
            }
            // The largest difference in a single channel, alpha included, over the whole image.
            int worst = 0;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x) {
                    const QRgb a = direct.pixel(x, y);
                    const QRgb b = kept.pixel(x, y);
                    worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                      qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))});
                }
            // Composed once instead of fill then border: a step of rounding at most.
            QVERIFY2(worst <= 2, qPrintable(QString("at %1,%2: %3").arg(offset.x()).arg(offset.y()).arg(worst)));
        }
    }

    // A text drawn from its kept layout is drawn pixel for pixel as drawText
    // draws it, at every alignment, in both directions, in a rectangle too
    // small for it (cut as drawText cuts it), and again from the layout kept.
    void keptTextsLookAsDrawText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("bold");
        // Right-to-left letters followed by a colon and a digit, so the parts have to be reordered
        // as well as aligned.
        const QString arabic = QString::fromUtf8("\u0627\u0644\u0645\u0648\u0639\u062f: 3");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int centre = Qt::AlignCenter;
        const int right = Qt::AlignRight | Qt::AlignTop;
        QTest::newRow("caption at the left") << "Appointment: 12" << left << QSize(160, 24) << false << true;
        QTest::newRow("two lines centred") << "Pay\nUSD" << centre << QSize(60, 50) << false << true;
        QTest::newRow("at the right, from right to left") << "Price" << right << QSize(90, 20) << true << false;
        // The flag and the painter's direction disagree here, as they do in the wrapped row of
        // that kind, so that a layout following the painter alone would be found out.
        QTest::newRow("forced left to right in a right-to-left painter")
            << "Tue 4/03 2099 - 10:30 AM" << int(left | Qt::TextForceLeftToRight) << QSize(220, 22) << true << true;
        QTest::newRow("arabic, forced right to left") << arabic << int(left | Qt::TextForceRightToLeft) << QSize(140, 22)
                                                      << true << false;
        QTest::newRow("arabic centred") << arabic << centre << QSize(140, 30) << false << true;
        // The flag asks for tabs to be expanded but the text has none. The last row has both.
        QTest::newRow("bottom, expanded tabs asked, none given")
            << "100.5" << int(Qt::AlignRight | Qt::AlignBottom | Qt::TextExpandTabs) << QSize(70, 40) << false << false;
        // The text is longer than 50 pixels and has to stop at the rectangle's edge. The row with
        // TextDontClip draws the same words past it.
        QTest::newRow("too narrow: cut") << "Underpaid by a long way" << left << QSize(50, 20) << false << true;
        QTest::newRow("too low for its second line") << "Pay\nUSD" << centre << QSize(60, 14) << false << true;
        QTest::newRow("not cut when asked not to") << "Underpaid by a long way" << int(left | Qt::TextDontClip)
                                                   << QSize(50, 20) << false << false;
        // With TextSingleLine the newline counts as a space and not as a line break.
        QTest::newRow("single line") << "a\nb" << int(left | Qt::TextSingleLine) << QSize(60, 20) << false << false;
        const QString notes = "Check-up and treatment plan, then a filling on 36 next week";
        QTest::newRow("wrapped at the left") << notes << int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
                                             << QSize(120, 90) << false << false;
        QTest::newRow("wrapped at the right, forced left to right in a right-to-left painter")
            << notes << int(Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap | Qt::TextForceLeftToRight)
            << QSize(150, 90) << true << true;
        QTest::newRow("wrapped and centred, cut below") << notes << int(centre | Qt::TextWordWrap) << QSize(100, 40)
                                                       << false << true;
        // The first word is longer than the 60 pixel line, so wrapping between words alone cannot
        // make it fit; whatever drawText does with it has to be matched.
        QTest::newRow("wrapped, a word wider than the line") << "Pulpotomy-and-crown on 36" << int(left | Qt::TextWordWrap)
                                                           << QSize(60, 80) << false << false;
        QTest::newRow("wrapped lines of their own") << "Healing well\nCome back in two weeks"
                                                    << int(Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap)
                                                    << QSize(110, 90) << false << false;
        // By their names, this row and the last one go to drawText instead of a kept layout. What
        // is asked of them is the same: an image equal to the direct one.
        QTest::newRow("left aside for drawText: wrapped from right to left")
            << arabic + " " + arabic + " " + arabic << int(Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap)
            << QSize(90, 90) << true << false;
        QTest::newRow("left aside for drawText: a tab") << "a\tb" << int(left | Qt::TextExpandTabs) << QSize(90, 20)
                                                        << false << false;
    }
    void keptTextsLookAsDrawText() {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(QSize, size);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, bold);
        QFont font = QApplication::font();
        font.setPointSizeF(12);
        font.setBold(bold);
        // Each row is either bold or italic, so no row is drawn in the plain font.
        font.setItalic(!bold);
        // Away from 0,0, so that a layout drawn without the rectangle's position would be noticed.
        const QRect rect(QPoint(7, 5), size);
        // Both ways share image, font, pen and direction and differ in one call, so a difference
        // in the result has to come from that call.
        const auto paint = [&](bool kept) {
            // With the rectangle at 7,5 there remain 13 pixels on the right and 9 below, where
            // text that should have been cut, or should not have been, becomes visible.
            QImage image(size + QSize(20, 14), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0xFFF3F2F1));
            QPainter p(&image);
            p.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            p.setFont(font);
            p.setPen(QColor(0xFF323130));
            if (kept)
                drawKeptText(p, rect, flags, text);
            else
                p.drawText(rect, flags, text);
            return image;
        };
        const QImage direct = paint(false);
        QCOMPARE(paint(true), direct);
        // The same call again, now answered from the layout kept by the first. Equality is exact
        // here; unlike the outlines, no rounding is allowed.
        QCOMPARE(paint(true), direct);
    }

    // A kept shadow looks as the drop shadow effect draws it, under a card
    // on a rounded opaque background, however the card is moved or grown,
    // and when it is drawn again from the shadow kept.
    void aKeptShadowLooksAsTheDropShadowEffect() {
        // Builds a fresh window and card for one kind of shadow and grabs the window at each place
        // in turn, so both kinds start from the same state.
        const auto picture = [](bool kept, const QList<QRect>& places) {
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette grey = window.palette();
            grey.setColor(QPalette::Window, QColor(0xFFF3F2F1));
            window.setPalette(grey);
            window.resize(300, 200);
            auto* card = new QFrame(&window);
            card->setObjectName("shadowedCard");
            // The name in the selector matters: QLabel is a QFrame too, and without the name the
            // label on the card would get the background as well.
            card->setStyleSheet("QFrame#shadowedCard { background: white; border-radius: 4px; }");
            auto* text = new QLabel("Payment summary", card);
            text->move(12, 8);
            const QColor colour(0, 0, 0, 90);
            if (kept) {
                // Constructing it on the card is the whole set-up here, while Qt's effect has to
                // be handed over with setGraphicsEffect. Blur 10, offset 0,1 and the colour are
                // the same in both branches.
                new KeptShadowEffect(card, 10, QPointF(0, 1), colour);
            } else {
                auto* shadow = new QGraphicsDropShadowEffect(card);
                shadow->setBlurRadius(10);
                shadow->setOffset(0, 1);
                shadow->setColor(colour);
                card->setGraphicsEffect(shadow);
            }
            QList<QImage> drawn;
            for (const QRect& place : places) {
                // One card is moved through the places instead of being made anew, so a shadow
                // kept from an earlier place may be used for the next.
                card->setGeometry(place);
                drawn << window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            }
            return drawn;
        };
        // The first three places share the size 200 by 80 and differ in position, so the kept
        // shadow can be drawn again. The last grows to 231 by 97, where a shadow kept for the old
        // size would no longer fit. All four end well inside the 300 by 200 window, leaving room
        // for the blur.
        const QList<QRect> places{{20, 20, 200, 80}, {21, 37, 200, 80}, {33, 50, 200, 80}, {20, 21, 231, 97}};
        const QList<QImage> kept = picture(true, places);
        const QList<QImage> effect = picture(false, places);
        for (int i = 0; i < places.size(); ++i) {
            int worst = 0;
            for (int y = 0; y < kept[i].height(); ++y)
                for (int x = 0; x < kept[i].width(); ++x) {
                    const QRgb a = kept[i].pixel(x, y);
                    const QRgb b = effect[i].pixel(x, y);
                    // Alpha is left out, as the window's background is opaque.
                    worst = std::max({worst, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                      qAbs(qBlue(a) - qBlue(b))});
                }
            QVERIFY2(worst <= 2, qPrintable(QString("place %1: %2").arg(i).arg(worst)));
        }
    }

    // A message that does not fit beside the title goes under it and uses
    // the bar's whole width; the bar is as high as its text, however much
    // room the column around it has.
    void infoBarFitsItsMessage_data() {
        // The width of the column and not of the bar, which is narrower by the layout's margins.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("under");
        const QString longMessage =
            "The following permissions apply to the users listed above and offline access. However, "
            "administrators like you, have unrestricted access in the application, unless you're offline.";
        QTest::newRow("long message, narrow card") << 400 << longMessage << true;
        QTest::newRow("long message, wide card") << 900 << longMessage << true;
        QTest::newRow("short message") << 400 << "Invalid username or password" << false;
    }
    void infoBarFitsItsMessage() {
        QFETCH(int, width);
        QFETCH(QString, message);
        QFETCH(bool, under);
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        // Made without a parent; adding it to the layout makes the column its owner.
        auto* bar = new InfoBar;
        bar->setSeverity(InfoBar::Severity::warning);
        bar->setTitle("User Permissions");
        bar->setMessage(message);
        layout->addWidget(bar);
        layout->addWidget(new QLabel("below"));
        // Far more height than the two need.
        column.resize(width, 500);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // The labels are found by object name. If the bar renamed them, the pointers would be null
        // and the next lines would crash instead of failing.
        auto* title = bar->findChild<QLabel*>("infoBarTitle");
        auto* text = bar->findChild<QLabel*>("infoBarMessage");
        QCOMPARE(title->text(), QString("User Permissions"));
        // Polled until the layouts have settled, since the positions checked below are right only
        // then. The height has to be what the bar needs at its width; stretched into the 500 pixel
        // column it would be far larger.
        QTRY_COMPARE(bar->height(), bar->heightForWidth(bar->width()));
        if (under) {
            QCOMPARE(text->x(), title->x());
            QVERIFY(text->y() >= title->geometry().bottom());
            // The message's lines run across the bar, not in a column beside the title.
            QVERIFY(text->width() >= bar->width() - 80);
        } else {
            // The short message starts to the right of the title and on the same line.
            QVERIFY(text->x() > title->geometry().right());
            QCOMPARE(text->y(), title->y());
        }
        // What the bar reports has to agree with where the labels really are.
        QCOMPARE(bar->isStacked(), under);
    }

    void dialogActionGivesItsAnswer_data() {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("answer");
        // Rejected is 0 and Accepted is 1 in QDialog. The actions are added in that order, so a
        // button's index and its answer are the same number here.
        QTest::newRow("first action") << 0 << 0;
        QTest::newRow("second action") << 1 << 1;
    }
    void dialogActionGivesItsAnswer() {
        QFETCH(int, pressed);
        QFETCH(int, answer);
        QWidget window;
        window.resize(600, 400);
        window.show();
        auto* dialog = new ContentDialog(&window);
        dialog->setTitle("Delete", "delete");
        dialog->setContentText("sureDeleteItem");
        dialog->addAction("Back", QDialog::Rejected);
        // The style is passed by address, which works because dangerButtonStyle returns a
        // reference that outlasts this call.
        dialog->addAction("Delete", QDialog::Accepted, &dangerButtonStyle());
        QSignalSpy finished(dialog, &QDialog::finished);
        // open() returns at once, so the test can go on and click; exec() would block here.
        dialog->open();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->actionWidgets().size(), 2);
        // actionWidgets keeps the order in which the actions were added. The cast relies on
        // addAction having made push buttons.
        QTest::mouseClick(static_cast<QPushButton*>(dialog->actionWidgets()[pressed]), Qt::LeftButton);
        // Exactly one finished signal: a click that both gave its answer and closed the dialog
        // again would count two.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toInt(), answer);
        QVERIFY(!dialog->isVisible());
        delete dialog;
    }

    void escapeClosesOnlyDismissibleDialogs() {
        QWidget window;
        window.show();
        // Declared after the window, so it is destroyed first; a child on the stack must not be
        // left for its parent to delete. No setDismissible call is made, so this is the default
        // behaviour.
        ContentDialog dismissible(&window);
        dismissible.open();
        QTest::keyClick(&dismissible, Qt::Key_Escape);
        QVERIFY(!dismissible.isVisible());
        // Leaving with Escape has to read as a refusal, never as an accepted question.
        QCOMPARE(dismissible.result(), int(QDialog::Rejected));

        ContentDialog blocking(&window);
        blocking.setDismissible(false);
        blocking.open();
        QTest::keyClick(&blocking, Qt::Key_Escape);
        // Neither Escape nor a plain close() may end it, so both are tried before the check.
        // closeWith, which brings an answer, still does.
        blocking.close();
        QVERIFY(blocking.isVisible());
        blocking.closeWith(QDialog::Accepted);
        QVERIFY(!blocking.isVisible());
    }

    void flyoutOpensAtItsAnchorAndClosesOnLeave() {
        QWidget window;
        window.resize(400, 300);
        auto* anchor = new QPushButton("anchor", &window);
        anchor->move(20, 20);
        window.show();
        auto* flyout = new Flyout(&window);
        flyout->setContent(new QLabel("Are you sure?"));
        // Without this, the leave event sent below would not be expected to close it.
        flyout->setCloseOnLeave(true);
        QSignalSpy closed(flyout, &Flyout::closed);
        flyout->showAt(anchor);
        QVERIFY(flyout->isVisible());
        QCOMPARE(flyout->anchor(), anchor);
        // The flyout is a window of its own with global coordinates, so the anchor's lower edge is
        // mapped to the screen first. With the button at 20,20 in a window 300 high there is room
        // below.
        QVERIFY(flyout->geometry().top() >= anchor->mapToGlobal(QPoint(0, anchor->height())).y());
        QEvent leave(QEvent::Leave);
        // Sent directly, so no real mouse is needed, and handled before the call returns; the next
        // line can check without waiting.
        QApplication::sendEvent(flyout, &leave);
        QVERIFY(!flyout->isVisible());
        QCOMPARE(closed.size(), 1);
    }

    void flowLayoutWrapsAndCentres() {
        QWidget host;
        // 12 is the space between boxes on a line, 8 the space between lines.
        auto* flow = new FlowLayout(&host, 12, 8);
        flow->setLineAlignment(Qt::AlignHCenter);
        QList<QWidget*> boxes;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget(&host);
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            boxes << w;
        }
        // Three boxes need 3 * 100 + 2 * 12 = 324, which fits 400 in one line.
        QCOMPARE(flow->heightForWidth(400), 30);
        // Two boxes need 212 and fit 220, a third does not: two lines of 30 with 8 between them,
        // 68 in all.
        QCOMPARE(flow->heightForWidth(220), 30 + 8 + 30);
        // A box is exactly as wide as the room and still fits, one per line, with two spaces of 8.
        QCOMPARE(flow->heightForWidth(100), 30 * 3 + 16);
        flow->setGeometry(QRect(0, 0, 220, 68));
        // The first line is 212 wide, so (220 - 212) / 2 = 4 is left on each side, and the second
        // box starts at 4 + 100 + 12 = 116. The third is centred alone: (220 - 100) / 2 = 60, and
        // y is 30 + 8 = 38.
        QCOMPARE(boxes[0]->geometry(), QRect(4, 0, 100, 30));
        QCOMPARE(boxes[1]->geometry(), QRect(116, 0, 100, 30));
        QCOMPARE(boxes[2]->geometry(), QRect(60, 38, 100, 30));
        // With nothing in it there is no line, hence no height and no spacing either.
        FlowLayout empty;
        QCOMPARE(empty.heightForWidth(100), 0);
    }

    void toggleSwitchToggles() {
        ToggleSwitch toggle("Dark");
        // mouseClick aims at the middle of the widget, so the switch gets its proper size first.
        toggle.resize(toggle.sizeHint());
        toggle.show();
        QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        // One signal per change, on the way on and on the way off.
        QCOMPARE(toggled.size(), 2);
    }

    void screenshotOfTheSharedWidgets_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << int(ThemeMode::light);
        QTest::newRow("dark") << int(ThemeMode::dark);
    }
    void screenshotOfTheSharedWidgets() {
        QFETCH(int, mode);
        Theme::apply(ThemeMode(mode));
        QWidget page;
        page.setAutoFillBackground(true);
        page.resize(520, 260);
        auto* flow = new FlowLayout(&page, 12, 8);
        flow->setContentsMargins(12, 12, 12, 12);
        auto* surface = new AcrylicSurface;
        surface->setFixedSize(150, 60);
        surface->setElevation(1);
        flow->addWidget(surface);
        auto* info = new InfoBar;
        info->setSeverity(InfoBar::Severity::warning);
        info->setTitle("Warning");
        info->setMessage("Something to know");
        info->setClosable(true);
        flow->addWidget(info);
        auto* on = new ToggleSwitch("On");
        on->setChecked(true);
        flow->addWidget(on);
        flow->addWidget(new ToggleSwitch("Off"));
        auto* ring = new ProgressRing;
        ring->setFixedSize(32, 32);
        flow->addWidget(ring);
        // Points at the shared styles. withFontSize is called through a pointer to const, so the
        // larger font is on the value it returns and the shared style stays as it is for others.
        for (const auto* style : {&greyButtonStyle(), &dangerButtonStyle()}) {
            auto* b = new QPushButton(Icons::icon(QStringLiteral("save"), Qt::white), "Save");
            applyButtonStyle(b, style->withFontSize(13));
            flow->addWidget(b);
        }
        for (const char* n : {"home", "doctors", "patients", "calendar", "labworks", "expenses", "statistics",
                              "settings", "lock", "contact", "archive", "phone"}) {
            auto* l = new QLabel;
            l->setPixmap(Icons::pixmap(n, 24));
            flow->addWidget(l);
        }
        page.show();
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        // The mode is used as a truth value, so the name is right as long as light is 0 in
        // ThemeMode.
        const QString name = QString("/shared_widgets_%1.png").arg(mode ? "dark" : "light");
        // Without the folder the test still builds and shows the page in both themes, but compares
        // and writes nothing.
        if (!dir.isEmpty()) QVERIFY(page.grab().save(dir + name));
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included here, after the class it
// describes.
KALVO_UI_TEST_MAIN(TestSharedWidgets)
#include "test_shared_widgets.moc"
