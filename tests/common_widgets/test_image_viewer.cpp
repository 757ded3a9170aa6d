// The full-screen viewer over photos of the real photo storage: image
// sources, paging and counter, the slideshow timer, zoom, keys, dismissal.
#include <QLabel>
#include <QPaintEngine>
#include <QSignalSpy>
#include <QToolButton>
#include <cmath>

#include "common_widgets/border_color_transition.h"
#include "common_widgets/slideshow/easy_image_provider.h"
#include "common_widgets/slideshow/easy_image_view.h"
#include "common_widgets/slideshow/easy_image_view_pager.h"
#include "common_widgets/slideshow/easy_image_viewer_dismissible_dialog.h"
#include "common_widgets/slideshow/image_source_view.h"
#include "common_widgets/slideshow/image_viewer.h"
#include "common_widgets/slideshow/interactive_viewer.h"
#include "common_widgets/slideshow/page_controller.h"
#include "support/installed_seam.h"
#include "support/photo_library.h"
#include "support/test_timers.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// The texts a widget draws, in the order it draws them: it is painted on an
// engine that keeps its texts and draws nothing.
class DrawnTexts : public QPaintDevice {
public:
    // Painting happens here, once, so the texts are complete as soon as the object exists, and
    // later changes to the widget do not reach them.
    explicit DrawnTexts(QWidget* widget) : _size(widget->size()) { widget->render(this); }

    const QStringList& texts() const { return _engine.texts; }
    QPaintEngine* paintEngine() const override { return &_engine; }

protected:
    // QPainter asks these while the widget renders. The size is the widget's own, so its layout
    // and clipping see the real area. A quarter of a millimetre a pixel makes 800 pixels 200 mm,
    // close to the 96 dots an inch answered by default.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth: return _size.width();
            case PdmHeight: return _size.height();
            case PdmWidthMM: return _size.width() / 4;
            case PdmHeightMM: return _size.height() / 4;
            case PdmNumColors: return 0x7fffffff;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            default: return 96;  // the resolutions
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming every feature keeps QPainter from emulating one through other drawing calls, so
        // text arrives as text and not as paths or images.
        Engine() : QPaintEngine(AllFeatures) {}
        QStringList texts;
        // Must be true: a painter whose engine fails to begin stays inactive, and no text would be
        // collected.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        // Overridden although empty, because the base version warns when an engine claims painter
        // paths and does not draw them.
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // One string may arrive as several items, so a reader that wants the whole text has to
        // join the list.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
    };

    QSize _size;
    // Mutable because paintEngine() is const in QPaintDevice, yet has to hand out an engine that
    // painting changes.
    mutable Engine _engine;
};

}  // namespace

class TestImageViewer : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PhotoLibrary> _library;
    // Made anew for each test and the parent of the viewer dialogs, so destroying it also removes
    // a viewer that a test left open.
    std::unique_ptr<QWidget> _window;
    QList<ImageSource> _photos;

    // The answers keep the order of the names. A missing answer ends the whole run through qFatal,
    // since the test macros leave with a plain return, which a function with a result cannot use.
    QList<ImageSource> fullImages(const QString& rowId, const QStringList& names) {
        QList<ImageSource> out;
        for (const QString& name : names) {
            const auto found = getImage(rowId, name, false);
            if (!test::waitSettled(found, 5000)) qFatal("no answer");
            out << *found.value();
        }
        return out;
    }

    // The three pointers are borrowed: they belong to the open dialog and must not be used after
    // it has gone. The pending value settles when the viewer closes, which is how the tests tell a
    // dismissal from a blocked one.
    struct Opened {
        ImageViewerDialog* dialog;
        EasyImageViewPager* pager;
        PageController* controller;
        Pending<void> closed;
    };
    Opened open(std::shared_ptr<const EasyImageProvider> provider, bool endless) {
        Pending<void> closed = showImageViewerPager(_window.get(), provider, QColor(0, 0, 0, 230), endless);
        // This finds the first viewer under the window, so an earlier one must be destroyed before
        // another is opened, or the old one would be returned.
        auto* dialog = _window->findChild<ImageViewerDialog*>();
        if (!dialog || !QTest::qWaitForWindowExposed(dialog)) qFatal("viewer did not open");
        EasyImageViewPager* pager = dialog->content()->pager();
        return {dialog, pager, pager->controller(), closed};
    }
    // The first photos of the imported list are taken. mid() stops at the end of the list, so a
    // count above the four imported would quietly give fewer pages than asked for.
    Opened openPhotos(int count, bool endless = true) {
        return open(std::make_shared<MultiImageProvider>(_photos.mid(0, count)), endless);
    }
    // True at once when nothing moves, so it cannot tell a finished turn from one that never
    // began. Callers therefore compare the page afterwards.
    static bool settle(PageController* controller) {
        return QTest::qWaitFor([controller] { return !controller->isAnimating(); }, 5000);
    }
    // Null when the pager holds no widget for that page, as can happen to pages away from the
    // current one.
    static InteractiveViewer* viewerOf(EasyImageViewPager* pager, int page) {
        EasyImageView* view = pager->pageAt(page);
        return view ? view->interactiveViewer() : nullptr;
    }
    static std::shared_ptr<Timers> oneSecondSlideshow() {
        return std::make_shared<test::ShortTimers>(
            test::ShortTimers::Lengths{{Interval::slideshowPage, std::chrono::milliseconds(1000)}});
    }

    // Each step waits 5 ms, so with 8 steps the drag lasts about 45 ms and is still fast at the
    // release. Multiplying before dividing lands the last step exactly on the end: from x 600 to
    // 200 the moves go 550, 500 and so on to 200.
    static void drag(QWidget* widget, QPoint from, QPoint to, int steps = 8) {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(widget, from + (to - from) * i / steps, 5);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to, 5);
    }

private slots:
    // Runs once, before the first window, so the tests share the same four photos and what has
    // already been read of them.
    void initTestCase() {
        _library = std::make_unique<test::PhotoLibrary>();
        _photos = fullImages("a1", _library->importPhotos("a1", 4));
    }
    // The tests' mouse positions depend on this size, such as the strips above and below a fitted
    // photo. The window must be exposed before a viewer opens over it.
    void init() {
        _window = std::make_unique<QWidget>();
        _window->resize(800, 700);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    // Runs after a failed test too, where an early return has skipped the rest, so no viewer leaks
    // into the next test.
    void cleanup() { _window.reset(); }
    void cleanupTestCase() { _library.reset(); }

    // A count of 0 does not mean an empty list here: it selects the single-photo source. With
    // three photos the last index is 3 - 1 = 2, the upper bound in the message.
    void imageSourcesRefuseIndexesOutside_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        QTest::newRow("single, index 1") << 0 << 1 << "index" << "The index value must only be 0.";
        QTest::newRow("single, index -1") << 0 << -1 << "index" << "The index value must only be 0.";
        QTest::newRow("three, index 3") << 3 << 3 << "index" << "The index value must be between 0 and 2.";
        QTest::newRow("three, index -1") << 3 << -1 << "index" << "The index value must be between 0 and 2.";
    }
    void imageSourcesRefuseIndexesOutside() {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, argument);
        QFETCH(QString, message);
        std::unique_ptr<EasyImageProvider> provider;
        if (count == 0)
            provider = std::make_unique<SingleImageProvider>(_photos[0]);
        else
            provider = std::make_unique<MultiImageProvider>(_photos.mid(0, count));
        try {
            provider->imageBuilder(index);
            QFAIL("no error");
        } catch (const InvalidArgumentError& e) {
            QCOMPARE(e.name(), argument);
            QCOMPARE(e.message(), message);
        }
        // A refused index leaves the source usable: the valid one still gives its photo.
        QCOMPARE(provider->imageBuilder(0), _photos[0]);
    }
    // The last index of an empty list is 0 - 1 = -1, so no starting index fits, not even the
    // default one. The refusal comes from the constructor, before there is a source to ask.
    void anEmptyMultiSourceIsRefused() {
        try {
            MultiImageProvider provider({});
            QFAIL("no error");
        } catch (const InvalidArgumentError& e) {
            QCOMPARE(e.name(), QString("initialIndex"));
            QCOMPARE(e.message(), QString("The initialIndex value must be between 0 and -1."));
        }
    }

    void onePhotoHasNoCounterNoButtonsAndOnePage() {
        showImageViewer(_window.get(), _photos[0], QColor(0, 0, 0, 230));
        auto* dialog = _window->findChild<ImageViewerDialog*>();
        QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
        EasyImageViewPager* pager = dialog->content()->pager();
        QCOMPARE(pager->counterText(), QString());
        QVERIFY(!pager->findChild<QToolButton*>("viewerNext"));
        QVERIFY(!pager->findChild<QWidget*>("viewerCounter"));
        QVERIFY(pager->findChild<EasyImageView*>("easy_image_view_0"));
        // The key is delivered before keyClick returns, so a turn would already be running at the
        // next check and no wait is needed.
        QTest::keyClick(pager, Qt::Key_Right);
        QVERIFY(!pager->controller()->isAnimating());
        QCOMPARE(pager->controller()->page(), 0.0);
    }

    void twoOrMorePhotosShowCounterAndButtons() {
        const Opened v = openPhotos(3);
        QCOMPARE(v.pager->counterText(), QString("1/3"));
        // The visible label is read as well as counterText(), as the two could differ if the label
        // were not updated.
        QCOMPARE(v.pager->findChild<QWidget*>("viewerCounter")->findChild<QLabel*>()->text(), QString("1/3"));
        for (const char* name : {"viewerPrevious", "viewerPlay", "viewerNext"})
            QVERIFY2(v.pager->findChild<QToolButton*>(name), name);
        // The row stays left to right in a right-to-left language.
        QCOMPARE(v.pager->findChild<QToolButton*>("viewerPrevious")->parentWidget()->parentWidget()->layoutDirection(),
                 Qt::LeftToRight);
    }

    // Pages count on without end while the photo is the page modulo the count. Four clicks reach
    // page 4, and 4 % 3 = 1 is the second photo, hence "2/3".
    void counterWrapsOnEndlessPages() {
        const Opened v = openPhotos(3);
        auto* next = v.pager->findChild<QToolButton*>("viewerNext");
        const QStringList expected = {"2/3", "3/3", "1/3", "2/3"};
        for (const QString& text : expected) {
            QTest::mouseClick(next, Qt::LeftButton);
            // Each turn must end before the next click, so that every click starts from a whole
            // page.
            QVERIFY(settle(v.controller));
            QCOMPARE(v.pager->counterText(), text);
        }
        // Page 3 shows the first photo again.
        QCOMPARE(v.controller->page(), 4.0);
        // Page 3 may have been dropped after it was left, so null passes. The object name carries
        // the index of the photo, not of the page: page 4 is named with 1.
        QVERIFY(v.pager->pageAt(3) == nullptr || v.pager->pageAt(3)->objectName() == "easy_image_view_0");
        QCOMPARE(v.pager->pageAt(4)->objectName(), QString("easy_image_view_1"));
    }

    // The position is rounded first and wrapped after. 2.49 gives page 2 and "3/3"; 2.5 gives page
    // 3, and 3 % 3 = 0 makes "1/3", not "4/3". 302.2 gives 302, and 302 % 3 = 2 makes "3/3".
    void counterNeverShowsMoreThanTheCount_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("counter");
        QTest::newRow("before half-way") << 2.49 << "3/3";
        QTest::newRow("half-way") << 2.5 << "1/3";
        QTest::newRow("after") << 2.9 << "1/3";
        QTest::newRow("far pages") << 302.2 << "3/3";
    }
    void counterNeverShowsMoreThanTheCount() {
        QFETCH(double, position);
        QFETCH(QString, counter);
        const Opened v = openPhotos(3);
        // A jump has no animation, so the counter can be read at a fractional position that a turn
        // would only pass through.
        v.controller->jumpTo(position);
        QCOMPARE(v.pager->counterText(), counter);
    }

    // Endless paging is on here, so this also shows that it runs forward only: from page 0 there
    // is no wrap to the last photo.
    void previousAndLeftOnTheFirstPageDoNothing() {
        const Opened v = openPhotos(3);
        QTest::mouseClick(v.pager->findChild<QToolButton*>("viewerPrevious"), Qt::LeftButton);
        QVERIFY(!v.controller->isAnimating());
        QTest::keyClick(v.pager, Qt::Key_Left);
        QVERIFY(!v.controller->isAnimating());
        QCOMPARE(v.controller->page(), 0.0);
        QCOMPARE(v.pager->counterText(), QString("1/3"));
    }

    // With two photos the last page is 1. The first key shows that paging works at all, the second
    // that it ends there.
    void withoutEndlessPagingTheLastPageStops() {
        const Opened v = openPhotos(2, false);
        QTest::keyClick(v.pager, Qt::Key_Right);
        QVERIFY(settle(v.controller));
        QCOMPARE(v.controller->page(), 1.0);
        QTest::keyClick(v.pager, Qt::Key_Right);
        QVERIFY(!v.controller->isAnimating());
        QCOMPARE(v.controller->page(), 1.0);
    }

    void theSlideshowTimerAdvancesWhilePlaying() {
        // Longer than the 800 ms page animation, as the real 10 seconds are.
        test::InstalledSeam<Timers> timers(timersSeam(), oneSecondSlideshow());
        // Opened after the short interval is installed, so that the pager's timer is set up with
        // it.
        const Opened v = openPhotos(3);
        QSignalSpy ticks(&v.pager->slideshowTimer(), &QTimer::timeout);
        // Not playing: the timer fires and nothing moves.
        QVERIFY(ticks.wait(2000));
        QCOMPARE(v.controller->page(), 0.0);

        QTest::mouseClick(v.pager->findChild<QToolButton*>("viewerPlay"), Qt::LeftButton);
        QVERIFY(v.pager->isPlaying());
        // A tick every 1000 ms and a turn of 800 ms leave the page resting about 200 ms on a whole
        // number, long enough for the repeated comparison to meet it exactly.
        QTRY_COMPARE_WITH_TIMEOUT(v.controller->page(), 1.0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(v.controller->page(), 2.0, 5000);

        QTest::mouseClick(v.pager->findChild<QToolButton*>("viewerPlay"), Qt::LeftButton);
        QVERIFY(!v.pager->isPlaying());
        // Pausing may come in the middle of a turn, which still runs to its end. The page is noted
        // only after that, so no particular number is assumed.
        QVERIFY(settle(v.controller));
        const double stoppedAt = v.controller->page();
        // Dropping the earlier ticks makes the two awaited ones fall after the pause. Without them
        // an unchanged page would prove nothing.
        ticks.clear();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 8000);
        QCOMPARE(v.controller->page(), stoppedAt);
    }

    void nAdvancesBringTheFirstPhotoBack() {
        test::InstalledSeam<Timers> timers(timersSeam(), oneSecondSlideshow());
        const Opened v = openPhotos(3);
        v.pager->togglePlaying();
        // Three advances of a second each reach page 3, and 3 % 3 = 0 is the first photo under a
        // new page number.
        QTRY_COMPARE_WITH_TIMEOUT(v.controller->page(), 3.0, 10000);
        QVERIFY(settle(v.controller));
        QCOMPARE(v.pager->counterText(), QString("1/3"));
        QCOMPARE(v.pager->pageAt(3)->objectName(), QString("easy_image_view_0"));
    }

    void oneArrowPressMovesOnePage() {
        const Opened v = openPhotos(4);
        // The keys below are sent straight to the pager whatever has the focus, so focus is
        // checked separately: real keys need it.
        QVERIFY(v.pager->hasFocus());
        // Press and release are sent apart, so that the release, coming after the turn has ended,
        // is seen to start no second one.
        QTest::keyPress(v.pager, Qt::Key_Right);
        QVERIFY(settle(v.controller));
        QTest::keyRelease(v.pager, Qt::Key_Right);
        QVERIFY(!v.controller->isAnimating());
        QCOMPARE(v.controller->page(), 1.0);
        // A held key repeats, each repeat one page.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        // Sent by hand because the event must carry the auto-repeat flag, which QTest's key
        // functions do not set.
        QApplication::sendEvent(v.pager, &repeat);
        QVERIFY(settle(v.controller));
        QCOMPARE(v.controller->page(), 2.0);
        QTest::keyClick(v.pager, Qt::Key_Left);
        QVERIFY(settle(v.controller));
        QCOMPARE(v.controller->page(), 1.0);
        QTest::keyClick(v.pager, Qt::Key_Up);
        QVERIFY(!v.controller->isAnimating());
    }

    // Scaling by 2 about (300, 200) must leave that point in place, so the offset is 300 - 2 * 300
    // = -300 across and 200 - 2 * 200 = -200 down.
    void doubleClickZoomsToTwiceAboutThePointAndBack() {
        const Opened v = openPhotos(2);
        InteractiveViewer* viewer = viewerOf(v.pager, 0);
        QVERIFY(viewer);
        const QPoint point(300, 200);
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, point);
        // The zoom is animated, so its matrix and the locks that follow from it are compared once
        // it has come to rest.
        QTRY_VERIFY(!v.pager->pageAt(0)->isAnimating());
        QCOMPARE(v.pager->pageAt(0)->transformation(), QTransform(2, 0, 0, 2, -300, -200));
        QVERIFY(!v.pager->isPagingEnabled());
        QVERIFY(!v.dialog->content()->canDismiss());

        QTest::mouseDClick(viewer, Qt::LeftButton, {}, point);
        QTRY_VERIFY(!v.pager->pageAt(0)->isAnimating());
        QVERIFY(v.pager->pageAt(0)->transformation().isIdentity());
        QVERIFY(v.pager->isPagingEnabled());
        QVERIFY(v.dialog->content()->canDismiss());
    }

    // A double click does not simply toggle: below twice the size it goes on to 2x, and at 3x,
    // beyond it, back to the whole photo.
    void aPinchedPhotoDoubleClickedGoesToTheTappedPointOrBack_data() {
        QTest::addColumn<qreal>("pinched");
        QTest::addColumn<bool>("backToOne");
        QTest::newRow("1.5x zooms in") << 1.5 << false;
        QTest::newRow("3x returns") << 3.0 << true;
    }
    void aPinchedPhotoDoubleClickedGoesToTheTappedPointOrBack() {
        QFETCH(qreal, pinched);
        QFETCH(bool, backToOne);
        const Opened v = openPhotos(2);
        InteractiveViewer* viewer = viewerOf(v.pager, 0);
        // Sets the scale directly in place of a pinch gesture, with no offset, so content and
        // shown points differ by the factor alone.
        viewer->setTransformation(QTransform(pinched, 0, 0, pinched, 0, 0));
        // Content point (200, 100) shows at (200, 100) * pinched.
        const QPoint shown(static_cast<int>(200 * pinched), static_cast<int>(100 * pinched));
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, shown);
        QTRY_VERIFY(!v.pager->pageAt(0)->isAnimating());
        // For 1.5x the click at (300, 150) is content point (200, 100). At 2x with an offset of
        // (-200, -100) that point shows at 2 * 200 - 200 = 200 and 2 * 100 - 100 = 100, its place
        // in the unzoomed photo, not under the pointer.
        if (backToOne)
            QVERIFY(v.pager->pageAt(0)->transformation().isIdentity());
        else
            QCOMPARE(v.pager->pageAt(0)->transformation(), QTransform(2, 0, 0, 2, -200, -100));
    }

    void zoomAboveOneBlocksPagingAndDismissal() {
        const Opened v = openPhotos(3);
        InteractiveViewer* viewer = viewerOf(v.pager, 0);
        QTest::mouseDClick(viewer, Qt::LeftButton, {}, QPoint(400, 300));
        QTRY_VERIFY(!v.pager->pageAt(0)->isAnimating());
        // Kept to tell a drag that panned from one that was merely ignored.
        const QTransform zoomed = v.pager->pageAt(0)->transformation();

        drag(viewer, QPoint(600, 300), QPoint(200, 300));
        QVERIFY(!v.controller->isAnimating());
        QCOMPARE(v.controller->page(), 0.0);
        // The drag panned the photo instead.
        QVERIFY(v.pager->pageAt(0)->transformation() != zoomed);

        // Dismissal would close at once, inside the release.
        drag(viewer, QPoint(400, 100), QPoint(400, 550));
        // The drag went 450 pixels down, further than the 400 that close an unzoomed viewer in
        // aDownwardSwipeCloses, so only the zoom can have held it back.
        QVERIFY(!v.closed.isSettled());
        QVERIFY(v.dialog->isVisible());
    }

    void anUnzoomedDragTurnsThePage() {
        const Opened v = openPhotos(3);
        drag(viewerOf(v.pager, 0), QPoint(700, 300), QPoint(100, 300));
        QVERIFY(settle(v.controller));
        QCOMPARE(v.controller->page(), 1.0);
        QCOMPARE(v.pager->counterText(), QString("2/3"));
    }

    void aDownwardSwipeCloses() {
        const Opened v = openPhotos(2);
        drag(viewerOf(v.pager, 0), QPoint(400, 100), QPoint(400, 500));
        QTRY_VERIFY(v.closed.isSettled());
    }

    // Neither distance nor speed is enough here: 41 pixels in all, the last one after 200 ms, and
    // another 150 ms before the release.
    void aShortDownwardDragSettlesBack() {
        const Opened v = openPhotos(2);
        InteractiveViewer* viewer = viewerOf(v.pager, 0);
        QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(400, 100));
        QTest::mouseMove(viewer, QPoint(400, 140), 5);
        // Slowed down to no fling speed before letting go.
        QTest::mouseMove(viewer, QPoint(400, 141), 200);
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(400, 141), 150);
        auto* area = v.dialog->findChild<QWidget*>("dismissible_easy_image_viewer_dialog");
        // The area moves down with the drag and returns by itself, so its position is polled until
        // it is back at the top.
        QTRY_COMPARE(area->y(), 0);
        QVERIFY(!v.closed.isSettled());
    }

    // The fit takes the smaller of 800 / 320 = 2.5 and 700 / 240 = 2.9, so the photo is 600 high
    // and starts at y = 50. A click at 300 is on it, one at 20 beside it.
    void aTapBesideThePhotoClosesAndOnItDoesNot() {
        const Opened v = openPhotos(2);
        InteractiveViewer* viewer = viewerOf(v.pager, 0);
        // 320 x 240 photos fitted into 800 x 700 fill the width: the ground
        // lies 50 pixels above and below.
        QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(400, 300));
        // Waits for as long as a tap beside would.
        QTRY_VERIFY(!viewer->isTapPending());
        // A close may be queued rather than immediate, so the queue is run before claiming that
        // the viewer stayed open.
        QVERIFY(test::runQueued());
        QVERIFY(!v.closed.isSettled());
        QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(400, 20));
        QTRY_VERIFY(v.closed.isSettled());
    }

    void theCloseButtonCloses() {
        const Opened v = openPhotos(2);
        QTest::mouseClick(v.dialog->findChild<QToolButton*>("viewerClose"), Qt::LeftButton);
        QTRY_VERIFY(v.closed.isSettled());
    }

    void anUnreadablePhotoShowsTheFailureView() {
        const QString name = _library->addBrokenPhoto("a2", "broken.jpg");
        // The lookup itself still answers for a broken photo; the failure appears only when the
        // view reads the picture.
        const auto found = getImage("a2", name, false);
        QTRY_VERIFY(found.isSettled());
        const Opened v = open(std::make_shared<MultiImageProvider>(QList<ImageSource>{*found.value(), _photos[0]}), true);
        auto* photo = v.pager->pageAt(0)->findChild<ImageSourceView*>();
        QVERIFY(photo->hasFailed());
        // Drawn in pieces, one for each font the emoji need.
        QCOMPARE(DrawnTexts(photo).texts().join(""), QString("🖼️💥🚫"));
        // Grabbed on every run, so the failure view is painted within the whole dialog even when
        // no screenshot is to be saved.
        const QPixmap shot = v.dialog->grab();
        QVERIFY(!shot.isNull());
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(shot.save(dir + "/viewer-failure.png"));
    }

    void aPhotoReadForTheFirstTimeFadesIn() {
        // An earlier test may have read this photo already, and a photo at hand does not fade in.
        _photos[1].evict();
        ImageSourceView fresh(_photos[1], std::chrono::milliseconds(300), QEasingCurve::OutCubic);
        QVERIFY(fresh.isFadingIn());
        QCOMPARE(fresh.opacity(), 0.0);
        QTRY_COMPARE(fresh.opacity(), 1.0);
        // Must be built after the first view has finished: that one has read the photo, so this
        // one shows it at full opacity from the start.
        ImageSourceView ready(_photos[1], std::chrono::milliseconds(300), QEasingCurve::OutCubic);
        QVERIFY(!ready.isFadingIn());
        QCOMPARE(ready.opacity(), 1.0);
    }

    void screenshotZoomed() {
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        if (dir.isEmpty()) QSKIP("set KALVO_SCREENSHOT_DIR to write screenshots");
        const Opened v = openPhotos(4);
        QTest::mouseDClick(viewerOf(v.pager, 0), Qt::LeftButton, {}, QPoint(200, 300));
        QTRY_VERIFY(!v.pager->pageAt(0)->isAnimating());
        v.pager->togglePlaying();
        // The border animates only for a while, so the screenshot waits for a moment when it does.
        QTRY_VERIFY(v.pager->findChild<BorderColorTransition*>()->isAnimating());
        QVERIFY(v.dialog->grab().save(dir + "/viewer-zoomed.png"));
        QPointer<ImageViewerDialog> closing = v.dialog;
        v.dialog->accept();
        // The pointer clears itself when the dialog is deleted. Waiting for that keeps the next
        // open from finding the old dialog under the window.
        QTRY_VERIFY(!closing);
        const Opened u = openPhotos(4);
        QVERIFY(u.dialog->grab().save(dir + "/viewer.png"));
    }
};

// The class is declared in a source file, so its moc output is included below; without it the
// signal and slot tables would be missing at link time.
KALVO_UI_TEST_MAIN(TestImageViewer)
#include "test_image_viewer.moc"
