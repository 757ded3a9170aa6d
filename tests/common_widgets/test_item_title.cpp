// The record title: avatar colour, content, picture and title box.
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/item_title.h"
#include "common_widgets/theme.h"
#include "services/photos/photo_files.h"
#include "support/ink_columns.h"
#include "support/interface_language.h"
#include "support/photo_fixtures.h"
#include "support/test_folders.h"
#include "support/ui_test_main.h"
#include "utils/colors.h"
#include "utils/paths.h"

using namespace kalvo;

namespace {

// Builds small records, wraps them in title items and checks the avatar's colour and content, the
// picture and the limits of the title box. The helper below derives the id from the title, so two
// calls with one title give equal ids. initTestCase has to run first: it points the documents
// folder at a temporary one and sets the light theme whose colours the tests compare with. Two
// tests store a JPEG, wait until its name has settled and hand that name to a record. The last
// test puts many variants on one page and can save it as an image.
RecordTitle titled(const QString& title, bool archived = false) {
    return RecordTitle{QStringLiteral("id-") + title, title, archived, std::nullopt, std::nullopt};
}

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row, QFETCH reading the row's columns. The tests share one documents folder, so those
// that store a picture use their own record id and file name.
class TestItemTitle : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the test slots; a failure here keeps them from running.
    void initTestCase() {
        QVERIFY(_documents.isValid());
        test::setDocumentsDir(_documents.path());
        Theme::apply(ThemeMode::light);
    }

    void colourFollowsTheTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("palette");
        QTest::newRow("abc") << "abc" << "green";
        QTest::newRow("a") << "a" << "orange";
        QTest::newRow("empty") << "" << "green";
    }
    void colourFollowsTheTitle() {
        QFETCH(QString, title);
        QFETCH(QString, palette);
        ItemTitle one(titled(title), 20, 130);
        RecordTitle other = titled(title);
        // With titled() alone the two ids would be equal too, and a colour taken from the id would
        // pass unnoticed.
        other.id = "another";
        ItemTitle two(other, 20, 130);
        QCOMPARE(one.avatarColor(), two.avatarColor());
        // Stays an invalid colour when the palette has no entry of that name, so a misspelt row
        // fails instead of passing.
        QColor expected;
        for (const auto& e : colorsWithoutYellow())
            if (e.name == palette) expected = e.normal;
        QCOMPARE(one.avatarColor(), expected);
    }

    void givenColourWinsOverArchivedGrey() {
        ItemTitle archived(titled("Ali", true), 13, 116);
        QCOMPARE(archived.avatarColor().alphaF(), 0.2f);
        // rgb() leaves the alpha out, which is why the 0.2 is checked on its own line above.
        QCOMPARE(archived.avatarColor().rgb(), Theme::colors().neutral.rgb());
        ItemTitle coloured(titled("Ali", true), 13, 116, QString(), QColor(Qt::gray));
        QCOMPARE(coloured.avatarColor(), QColor(Qt::gray));
    }

    void renamingCanChangeTheColour() {
        RecordTitle r = titled("abc");
        // The item is given a function instead of a record and reads through it again on request,
        // so no setRecord call follows the change. The lambda refers to r, which therefore has to
        // be declared before the item and outlive it.
        ItemTitle item([&r] { return r; }, 20, 130);
        const QColor before = item.avatarColor();
        r.title = "a";
        // By the rows of colourFollowsTheTitle, "abc" is green and "a" is orange.
        QVERIFY(item.avatarColor() != before);
    }

    void avatarContent_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("content");
        QTest::newRow("first letter") << "Ali" << false << "" << "A";
        QTest::newRow("empty title gives a space") << "" << false << "" << " ";
        QTest::newRow("icon instead of the letter") << "Ali" << false << "add" << "icon:add";
        // Archived goes before a given icon: the row asks for "edit" and still gets the archive
        // icon.
        QTest::newRow("archived shows the archive icon") << "Ali" << true << "edit" << "icon:archive";
        QTest::newRow("arabic letter") << QString::fromUtf8("علي") << false << "" << QString::fromUtf8("ع");
    }
    void avatarContent() {
        QFETCH(QString, title);
        QFETCH(bool, archived);
        QFETCH(QString, icon);
        QFETCH(QString, content);
        ItemTitle item(titled(title, archived), 20, 130, icon);
        QCOMPARE(item.avatarContent(), content);
    }

    // The avatar's content goes through three states: the letter while nothing has arrived, an
    // empty string once the picture is there, and the archive icon when the record becomes
    // archived although it still names a picture.
    void pictureReplacesTheLetterAndIsReleasedAtTheEnd() {
        const QString source = _documents.filePath("face.jpg");
        QVERIFY(test::writeJpeg(source, test::twoColourImage(80, 80, Qt::red, Qt::blue)));
        auto stored = handleNewImage("patient1", source);
        // Storing ends later, so the event loop has to run; QTRY_VERIFY does that while it polls.
        // Reading value() belongs after it.
        QTRY_VERIFY(stored.isSettled());
        const QString name = stored.value();
        QVERIFY(!name.isEmpty());

        RecordTitle r{"patient1", "Ali", false, name, std::nullopt};
        // On the heap, because the test has to destroy the item before its last check.
        auto* item = new ItemTitle(r, 20, 130);
        QCOMPARE(item->avatarContent(), QString("A"));  // until the picture arrives
        item->show();
        QTRY_VERIFY(item->hasPicture());
        QCOMPARE(item->avatarContent(), QString());
        r.archived = true;
        item->setRecord(r);
        QCOMPARE(item->avatarContent(), QString("icon:archive"));

        // A second handle on the same picture, kept by the test so that the decoded state can
        // still be asked after the item is gone.
        auto image = getImage("patient1", name);
        QTRY_VERIFY(image.isSettled());
        QVERIFY(image.value().has_value());
        item->grab();
        // Checked before the delete, so that "not decoded" afterwards means a release and not a
        // picture that was never decoded.
        QVERIFY(image.value()->isDecoded());
        delete item;
        QVERIFY(!image.value()->isDecoded());
    }

    void missingPictureKeepsTheLetter() {
        // Names a file that no test here stores, so the answer is an empty one.
        RecordTitle r{"patient2", "Sara", false, QString("gone.jpg"), std::nullopt};
        ItemTitle item(r, 20, 130);
        item.show();
        item.grab();  // asks for the picture
        // An answer asked for after the item's one arrives after it.
        auto later = getImage("patient2", "gone.jpg");
        QTRY_VERIFY(later.isSettled());
        // Settled without a value: a missing file is an answer, not an endless wait. By now the
        // item has had its own answer too, so the letter below is the final state.
        QVERIFY(!later.value().has_value());
        QVERIFY(!item.hasPicture());
        QCOMPARE(item.avatarContent(), QString("S"));
    }

    // The last constructor argument is the widest the box may be. "Al" needs far less than 100 and
    // still gets 100, the long name stops at 130, and with a limit of 80 the limit wins over the
    // 100.
    void titleBoxKeepsItsLimits() {
        ItemTitle shortTitle(titled("Al"), 20, 130);
        shortTitle.resize(ItemTitle::kWidth, 44);
        QCOMPARE(shortTitle.titleBox().width(), 100.0);
        ItemTitle longTitle(titled("A very long patient name that cannot fit"), 20, 130);
        longTitle.resize(ItemTitle::kWidth, 44);
        QCOMPARE(longTitle.titleBox().width(), 130.0);
        // 0x2026 is the ellipsis character "…"; shownTitle gives the text after cutting.
        QVERIFY(longTitle.shownTitle().endsWith(QChar(0x2026)));
        ItemTitle narrow(titled("Al"), 13, 80);
        narrow.resize(ItemTitle::kWidth, 30);
        QCOMPARE(narrow.titleBox().width(), 80.0);
        QCOMPARE(shortTitle.sizeHint().width(), 200);
    }

    // A title too long for its box is cut at its own end: a Latin name keeps
    // its start and ends in "…" on the right, in a right-to-left window too;
    // an Arabic name ends on the left. The box still leads.
    void aCutTitleEndsInItsOwnDirection_data() {
        QTest::addColumn<bool>("tableCell");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        // Holds a Qt alignment as an int: the side on which the ellipsis is expected. It follows
        // the title's script, so the two Latin rows of a kind agree although their windows run in
        // opposite directions.
        QTest::addColumn<int>("ellipsis");
        const QString latin = "Maximilian Bartholomew Montgomery";
        const QString arabic = "عبد الرحمن بن عبد العزيز الهاشمي";
        // Two kinds of widget times four combinations of language and script make eight rows.
        for (const bool cell : {false, true}) {
            const QString kind = cell ? "table cell, " : "item title, ";
            QTest::newRow(qPrintable(kind + "English, Latin name")) << cell << 0 << latin << int(Qt::AlignRight);
            QTest::newRow(qPrintable(kind + "Arabic, Latin name")) << cell << 2 << latin << int(Qt::AlignRight);
            QTest::newRow(qPrintable(kind + "Arabic, Arabic name")) << cell << 2 << arabic << int(Qt::AlignLeft);
            QTest::newRow(qPrintable(kind + "English, Arabic name")) << cell << 0 << arabic << int(Qt::AlignLeft);
        }
    }
    void aCutTitleEndsInItsOwnDirection() {
        QFETCH(bool, tableCell);
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(int, ellipsis);
        // Has to be in effect before the widget is built, and is declared first so that it
        // outlives the widget.
        test::InterfaceLanguage shown(language);
        const bool rtl = language == 2;
        std::unique_ptr<QWidget> widget;
        int boxLeft = 0;
        int boxRight = 0;
        if (tableCell) {
            auto cell = std::make_unique<DataTableTitleCell>();
            cell->showItem(DataTableItem{"c1", title, false, {}, std::nullopt, std::nullopt}, false);
            cell->resize(cell->sizeHint());
            // Past the avatar (radius 20 and its gap) on the leading side.
            boxLeft = rtl ? 0 : 48;
            // Both ends are inclusive columns. In a cell 200 wide the text lies in 48..199 from
            // left to right and in 0..152 from right to left, where the avatar is on the right.
            boxRight = rtl ? cell->width() - 48 : cell->width() - 1;
            widget = std::move(cell);
        } else {
            auto item = std::make_unique<ItemTitle>(titled(title), 15, 130);
            item->resize(ItemTitle::kWidth, 40);
            // Makes sure the title is really cut; an uncut one would have no ellipsis to look for.
            QVERIFY(item->shownTitle().endsWith(QChar(0x2026)));
            // Rounded inwards, so that a box with fractional edges is never searched outside
            // itself: 48.5 to 178.5 becomes 48..178 on the right and starts at 49 on the left.
            boxLeft = qCeil(item->titleBox().left());
            boxRight = qFloor(item->titleBox().right());
            // The box sits at the leading edge, beside the avatar.
            QVERIFY(rtl ? boxRight > item->width() - 60 : boxLeft < 60);
            widget = std::move(item);
        }
        QCOMPARE(widget->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QImage image = widget->grab().toImage();
        const auto isText = test::near(Theme::colors().text, 120);
        // Finds the first and last column with text-coloured pixels in the box. They are compared
        // with the leading edge below: with boxLeft 48, a first column up to 62 passes.
        const test::InkSpan text = test::inkColumns(image, isText, boxLeft, boxRight);
        // first and last mean something only when ink was found, so this comes before their use.
        QVERIFY(text.found());
        QCOMPARE(test::ellipsisEnd(image, isText, boxLeft, boxRight), ellipsis);
        // The shown part starts at the box's leading edge, as an uncut title would.
        if (rtl) QVERIFY2(boxRight - text.last <= 14, qPrintable(QString("%1 from %2").arg(text.last).arg(boxRight)));
        else QVERIFY2(text.first - boxLeft <= 14, qPrintable(QString("%1 from %2").arg(text.first).arg(boxLeft)));
    }

    void screenshotOfAvatars_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("light") << int(ThemeMode::light);
        QTest::newRow("dark") << int(ThemeMode::dark);
    }
    void screenshotOfAvatars() {
        QFETCH(int, mode);
        Theme::apply(ThemeMode(mode));
        const QString source = _documents.filePath("shot.jpg");
        QVERIFY(test::writeJpeg(source, test::twoColourImage(80, 80, QColor(0xE8, 0xB0, 0x90), QColor(0x30, 0x60, 0x90))));
        auto stored = handleNewImage("patient3", source);
        // The stored name is read further down for the record with a picture, so it must have
        // settled here.
        QTRY_VERIFY(stored.isSettled());

        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->addWidget(new ItemTitle(titled("Ali Benali"), 20, 130));
        column->addWidget(new ItemTitle(titled("Sara Haddad"), 20, 130));
        column->addWidget(new ItemTitle(titled("Sara Haddad"), 15, 115));
        column->addWidget(new ItemTitle(titled(""), 20, 130));
        column->addWidget(new ItemTitle(titled("Archived patient", true), 20, 130));
        column->addWidget(new ItemTitle(titled("New patient"), 13, 116, "add", std::nullopt, 13));
        column->addWidget(new ItemTitle(titled("A very long patient name that cannot fit"), 20, 130));
        column->addWidget(new ItemTitle(titled(QString::fromUtf8("علي بن علي")), 20, 130));
        // Kept in a variable because the page may be grabbed only after this item has its picture.
        auto* withPicture = new ItemTitle(RecordTitle{"patient3", "Karim", false, stored.value(), std::nullopt}, 20, 130);
        column->addWidget(withPicture);
        column->addWidget(new ItemTitle(titled("Compact row"), 1, 130));
        page.resize(240, 460);
        page.show();
        QTRY_VERIFY(withPicture->hasPicture());
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        // Without the environment variable the test still builds the page and waits for the
        // picture, but writes no file. The name relies on light being 0 in ThemeMode.
        if (!dir.isEmpty()) QVERIFY(page.grab().save(dir + QString("/item_title_%1.png").arg(mode ? "dark" : "light")));
        // The theme belongs to the whole application, so it is put back to light.
        Theme::apply(ThemeMode::light);
    }

private:
    // Removed from the disk with its contents when the test object is destroyed.
    QTemporaryDir _documents;
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
KALVO_UI_TEST_MAIN(TestItemTitle)
#include "test_item_title.moc"
