// Where popups, menus, flyouts and dialogs open: always inside their window
// and the screen. The rules as geometry, then the real controls in a
// window smaller than what they would like to show.
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common_widgets/content_dialog.h"
#include "common_widgets/flyout.h"
#include "common_widgets/popup_placement.h"
#include "support/ui_test_main.h"

using namespace kalvo;
using popup_placement::Side;

// Checks where popups are placed, first as arithmetic on plain rectangles and then with a dialog,
// a flyout and a menu on the screen. The geometry tests use a room of 600 by 400 starting at 0,0.
// The tests with real controls use the window that init builds, 500 by 400, with a button in its
// bottom right corner as the anchor. They wait until the control is exposed before they read its
// geometry, in global coordinates. The macro registers Side as a metatype, so that it can be a
// column of the test tables.
Q_DECLARE_METATYPE(Side)

namespace {

// Edges count as inside: a popup that exactly fills the window passes.
bool inside(const QRect& inner, const QRect& outer) { return outer.contains(inner); }

// A widget of a fixed size, standing for a content larger than the window.
// In a column, as a dialog's body holds it: at least as wide and exactly
// as tall as the size, its own size hint smaller.
QWidget* block(const QSize& size) {
    // The caller gets a widget without a parent and hands it to setContent. The label adds its own
    // height, so the whole is a little taller than the size asked for.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // Without margins the minimum width of the whole stays the width asked for.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Print")));
    auto* w = new QWidget(body);
    w->setMinimumWidth(size.width());
    w->setFixedHeight(size.height());
    column->addWidget(w);
    return body;
}

}  // namespace

class TestPopupPlacement : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row, so a control left open by one row cannot disturb the next. The two
    // stretches push the button into the bottom right corner, where a popup has no room below or
    // to the right.
    void init() {
        _window = std::make_unique<QWidget>();
        _window->setGeometry(40, 30, 500, 400);
        auto* column = new QVBoxLayout(_window.get());
        column->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        _corner = new QPushButton(QStringLiteral("More"), _window.get());
        row->addWidget(_corner);
        column->addLayout(row);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    // Destroys the button and whatever popup is still a child of the window; _corner is valid
    // again only after the next init.
    void cleanup() { _window.reset(); }

    void fitInside_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("expected");
        const QRect room(0, 0, 600, 400);
        QTest::newRow("already inside") << QRect(10, 10, 100, 50) << QRect(10, 10, 100, 50);
        // 550 + 100 = 650 is 50 past the edge, so x becomes 600 - 100 = 500. The size is kept as
        // long as it fits the room.
        QTest::newRow("past the right edge") << QRect(550, 10, 100, 50) << QRect(500, 10, 100, 50);
        QTest::newRow("above the top") << QRect(10, -103, 100, 50) << QRect(10, 0, 100, 50);
        QTest::newRow("below the bottom") << QRect(10, 380, 100, 50) << QRect(10, 350, 100, 50);
        // Too tall to be moved in: the top goes to 0 and the height is cut from 924 to 400. The
        // next row does the same for the width, 700 to 600.
        QTest::newRow("taller than the room") << QRect(10, -103, 100, 924) << QRect(10, 0, 100, 400);
        QTest::newRow("wider than the room") << QRect(-20, 10, 700, 50) << QRect(0, 10, 600, 50);
    }
    void fitInside() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, expected);
        QCOMPARE(popup_placement::fitInside(wanted, QRect(0, 0, 600, 400)), expected);
    }

    void nextTo_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<Side>("preferred");
        QTest::addColumn<bool>("rightEdges");
        QTest::addColumn<QRect>("expected");
        const QSize size(200, 100);
        // There are 4 pixels between anchor and popup: 50 + 20 + 4 = 74.
        QTest::newRow("below, room enough") << QRect(50, 50, 40, 20) << Side::below << false << QRect(QPoint(50, 74), size);
        // Below would end at 370 + 20 + 4 + 100 = 494, past 400, so the popup goes above: 370 - 4
        // - 100 = 266.
        QTest::newRow("below, no room: above")
            << QRect(50, 370, 40, 20) << Side::below << false << QRect(QPoint(50, 266), size);
        // Above would start at 10 - 4 - 100 = -94, so it goes below: 10 + 20 + 4 = 34.
        QTest::newRow("above, no room: below") << QRect(50, 10, 40, 20) << Side::above << false << QRect(QPoint(50, 34), size);
        // The side is kept, but x 560 would end at 760; it moves to 600 - 200 = 400.
        QTest::newRow("above at the right edge: moved in")
            << QRect(560, 370, 40, 20) << Side::above << false << QRect(QPoint(400, 266), size);
        // The anchor's right edge is 300 + 40 = 340, so x is 340 - 200 = 140. In the next row the
        // same sum gives 10 + 40 - 200 = -150, which is moved to 0.
        QTest::newRow("right edges lined up")
            << QRect(300, 50, 40, 20) << Side::below << true << QRect(QPoint(140, 74), size);
        QTest::newRow("right edges at the left edge: moved in")
            << QRect(10, 50, 40, 20) << Side::below << true << QRect(QPoint(0, 74), size);
    }
    void nextTo() {
        QFETCH(QRect, anchor);
        QFETCH(Side, preferred);
        QFETCH(bool, rightEdges);
        QFETCH(QRect, expected);
        QCOMPARE(popup_placement::nextTo(anchor, QSize(200, 100), QRect(0, 0, 600, 400), preferred, rightEdges),
                 expected);
    }

    // A window partly off the screen offers just its visible part as room. Without a widget the
    // room is an empty rectangle.
    void theRoomIsTheWindowOnItsScreen() {
        const QRect room = popup_placement::roomOf(_corner);
        QCOMPARE(room, _window->geometry().intersected(_window->screen()->availableGeometry()));
        QVERIFY(popup_placement::roomOf(nullptr).isEmpty());
    }

    void aDialogTallerThanTheWindowFitsItAndScrolls_data() {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("small") << QSize(300, 100) << false;
        QTest::newRow("taller than the window") << QSize(400, 900) << true;
        QTest::newRow("wider than the window") << QSize(700, 100) << true;
    }
    void aDialogTallerThanTheWindowFitsItAndScrolls() {
        QFETCH(QSize, content);
        QFETCH(bool, scrolls);
        auto* dialog = new ContentDialog(_window.get());
        // Closing at the end of the test also destroys the dialog; the flyout and menu tests do
        // the same.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setTitle(QStringLiteral("Preview"));
        // Larger than the 500 by 400 window both ways, so it is the window that limits the dialog
        // and not this size.
        dialog->setMaximumDialogSize(QSize(800, 900));
        dialog->setContent(block(content));
        QPushButton* close = dialog->addAction(QStringLiteral("Close"), QDialog::Rejected);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Polled, because the size may still settle after the dialog is exposed.
        QTRY_VERIFY(inside(dialog->frameGeometry(), _window->geometry()));
        // Too wide counts as scrolling too, not just too tall. For the width check that follows,
        // the 700 wide content has to get at least 400.
        QCOMPARE(dialog->isScrolling(), scrolls);
        // As wide as its content wants while the window has the room.
        QVERIFY2(dialog->content()->width() >= qMin(content.width(), 400), qPrintable(QString::number(dialog->content()->width())));
        // Its action button is inside the window, where it can be clicked.
        QVERIFY(inside(popup_placement::globalRect(close), _window->geometry()));
        dialog->close();
    }

    void aFlyoutAtTheBottomOpensAboveItsAnchor() {
        auto* flyout = new Flyout(_window.get());
        flyout->setAttribute(Qt::WA_DeleteOnClose);
        flyout->setContent(block(QSize(260, 120)));
        flyout->showAt(_corner);
        QVERIFY(QTest::qWaitForWindowExposed(flyout));
        QVERIFY(inside(flyout->frameGeometry(), _window->geometry()));
        // Both rectangles are global: a popup's geometry() is already so, while the button's has
        // to be converted. A bottom strictly smaller than the top means that they do not overlap.
        QVERIFY(flyout->geometry().bottom() < popup_placement::globalRect(_corner).top());
        flyout->close();
    }

    void aMenuAtTheRightEdgeStaysInTheWindow_data() {
        QTest::addColumn<Side>("side");
        QTest::newRow("above") << Side::above;
        QTest::newRow("below") << Side::below;
    }
    // The anchor is in the bottom corner, so "below" has no room either; what counts for both
    // sides is that the menu ends up in the window.
    void aMenuAtTheRightEdgeStaysInTheWindow() {
        QFETCH(Side, side);
        auto* menu = new QMenu(_window.get());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Long entries make the menu much wider than the button, so that lining up their left
        // edges would cross the window's right edge.
        for (int i = 0; i < 4; ++i) menu->addAction(QStringLiteral("A rather long entry of the menu %1").arg(i));
        popup_placement::popupMenu(menu, _corner, side);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(inside(menu->geometry(), _window->geometry()));
        menu->close();
    }

private:
    std::unique_ptr<QWidget> _window;
    // Owned by _window through Qt's parent relation, hence a plain pointer.
    QPushButton* _corner = nullptr;
};

// The moc include that follows gives the Q_OBJECT class above its meta object.
KALVO_UI_TEST_MAIN(TestPopupPlacement)
#include "test_popup_placement.moc"
