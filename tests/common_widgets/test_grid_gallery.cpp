// The photo grid over the real photo storage: tile sizes, the "+N" mark,
// delete buttons, placeholders and opening the viewer from a tile.
#include <QLabel>
#include <QVBoxLayout>
#include <QToolButton>
#include <algorithm>

#include "common_widgets/content_dialog.h"
#include "common_widgets/gallery_tile.h"
#include "common_widgets/grid_gallery.h"
#include "common_widgets/slideshow/easy_image_view.h"
#include "common_widgets/slideshow/easy_image_view_pager.h"
#include "common_widgets/slideshow/easy_image_viewer_dismissible_dialog.h"
#include "common_widgets/slideshow/image_source_view.h"
#include "common_widgets/slideshow/image_viewer.h"
#include "common_widgets/slideshow/page_controller.h"
#include "support/photo_library.h"
#include "support/ui_test_main.h"

using namespace kalvo;

// One photo library serves the whole run, while each test gets a fresh window. makeGallery()
// parents the gallery to that window, and viewer() and loadingShown() search the same window for
// what a gallery opened, so both depend on the dialogs being created beneath it. Thumbnails,
// viewers and the closing of the loading dialog arrive later and are awaited; the numbers of
// tiles, their places and their buttons are checked straight after construction.
class TestGridGallery : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PhotoLibrary> _library;
    std::unique_ptr<QWidget> _window;
    // Filled once in initTestCase(); tests change only their own copies in the parameters.
    QStringList _names;  // seven photos of appointment "g1"

    // The window owns the gallery, so tests need not delete it. Those that do are testing its
    // destruction.
    GridGallery* makeGallery(GridGallery::Parameters parameters) {
        auto* gallery = new GridGallery(std::move(parameters), _window.get());
        gallery->show();
        return gallery;
    }
    // The defaults give three tiles to a row in a width of 350. mid() stops at the end of the
    // list, so a count above seven yields seven names.
    GridGallery::Parameters photos(int count, int perRow = 3, qreal width = 350) {
        GridGallery::Parameters p;
        p.rowId = "g1";
        p.names = _names.mid(0, count);
        p.perRow = perRow;
        p.width = width;
        return p;
    }
    // Null while no viewer is open, so tests wait for it before using it.
    ImageViewerDialog* viewer() { return _window->findChild<ImageViewerDialog*>(); }
    bool loadingShown() { return _window->findChild<ContentDialog*>("loadingBlockingDialog") != nullptr; }

private slots:
    void initTestCase() {
        _library = std::make_unique<test::PhotoLibrary>();
        // The photos are imported once for all tests, so no test may remove them from the storage;
        // the delete test only records the name it is given.
        _names = _library->importPhotos("g1", 7);
    }
    void init() {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 700);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }
    void cleanup() { _window.reset(); }
    void cleanupTestCase() { _library.reset(); }

    void tileSideArithmetic_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<qreal>("side");
        QTest::newRow("panel gallery") << 350.0 << 3 << (350.0 - 48) / 3;
        // The width gives up 16 pixels for each tile in a row before it is divided: (200 - 4 * 16)
        // / 4 = 34. The other rows follow the same rule, with 48 taken off for three tiles and 16
        // for one.
        QTest::newRow("card") << 200.0 << 4 << 34.0;
        QTest::newRow("one per row") << 116.0 << 1 << 100.0;
    }
    void tileSideArithmetic() {
        QFETCH(qreal, width);
        QFETCH(int, perRow);
        QFETCH(qreal, side);
        QCOMPARE(GridGallery::computedSide(width, perRow), side);
    }
    void aGivenTileSideKeepsThePlayIconAtHalfTheComputedSide() {
        GridGallery::Parameters p = photos(7, 4, 200);
        // The given side sets the size of the tiles, yet the play icon still follows the computed
        // side: (200 - 64) / 4 = 34, and half of that is 17, not half of 43.
        p.tileSide = 43;
        p.maxItems = 4;
        GridGallery* gallery = makeGallery(p);
        QCOMPARE(gallery->tiles().size(), 4);
        for (GalleryTile* tile : gallery->tiles()) QCOMPARE(tile->size(), QSize(43, 43));
        QCOMPARE(gallery->playButton()->size(), QSize(43, 43));
        QCOMPARE(gallery->playButton()->iconSize(), QSize(17, 17));
        QCOMPARE(gallery->width(), 200);
        // Four tiles fit on the first row, the play tile wraps.
        QCOMPARE(gallery->tiles().at(3)->y(), gallery->tiles().at(0)->y());
        // Four tiles need 4 + 4 * 43 + 3 * 4 + 4 = 192 of the 200 pixels. A fifth would need 239,
        // so it goes to the next row.
        QVERIFY(gallery->playButton()->y() > gallery->tiles().at(0)->y());
    }
    void aPanelGalleryHasTilesOfAThird() {
        GridGallery* gallery = makeGallery(photos(3));
        QCOMPARE(gallery->tileSide(), (350.0 - 48) / 3);
        // The side is 100.67, but the widget is 100 wide: the fraction is cut off, not rounded up.
        QCOMPARE(gallery->tiles().at(0)->width(), 100);
        // Three tiles on a row, 4 pixels apart inside a 4-pixel padding.
        QCOMPARE(gallery->tiles().at(0)->pos(), QPoint(4, 4));
        // The second tile starts after the padding, one tile and one gap: 4 + 100 + 4 = 108.
        QCOMPARE(gallery->tiles().at(1)->pos(), QPoint(108, 4));
        QCOMPARE(gallery->tiles().at(2)->y(), 4);
        // Two rows: the play tile wraps onto the second and fits inside.
        QCOMPARE(gallery->height(), 4 + 100 + 4 + 100 + 4);
        // The play tile ends at 4 + 100 + 4 + 100 = 208, and the bottom padding makes 212. The 1
        // is there because QRect::bottom() lies one pixel above that edge.
        QCOMPARE(gallery->playButton()->geometry().bottom() + 1 + 4, gallery->height());
    }

    void overflowCounts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("maxItems");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("mark");
        // The photo under the mark counts as hidden. Of seven photos with four tiles, three are
        // seen plainly, so the mark says 7 - 3 = 4.
        QTest::newRow("7 of 4") << 7 << 4 << 4 << 4;
        QTest::newRow("5 of 4") << 5 << 4 << 4 << 2;
        // With exactly as many photos as tiles nothing is hidden, so there is no mark; a "+1"
        // never appears, since one photo more already gives "+2".
        QTest::newRow("4 of 4") << 4 << 4 << 4 << 0;
        QTest::newRow("3 of 4") << 3 << 4 << 3 << 0;
        // A limit of 0 means no limit.
        QTest::newRow("all") << 7 << 0 << 7 << 0;
    }
    void overflowCounts() {
        QFETCH(int, count);
        QFETCH(int, maxItems);
        QFETCH(int, tiles);
        QFETCH(int, mark);
        // The static arithmetic is checked first, then the built gallery against the same numbers,
        // so a failure shows which of the two is off.
        QCOMPARE(GridGallery::visibleCount(count, maxItems), tiles);
        QCOMPARE(GridGallery::overflowCount(count, maxItems), mark);
        GridGallery::Parameters p = photos(count);
        p.maxItems = maxItems;
        GridGallery* gallery = makeGallery(p);
        QCOMPARE(gallery->tiles().size(), tiles);
        QList<QWidget*> marks;
        for (GalleryTile* tile : gallery->tiles())
            if (tile->overflowMark()) marks << tile->overflowMark();
        if (mark == 0) {
            QVERIFY(marks.isEmpty());
        } else {
            QCOMPARE(marks.size(), 1);
            // The mark belongs to the last visible tile and no other.
            QCOMPARE(gallery->tiles().last()->overflowMark(), marks.first());
            QCOMPARE(marks.first()->findChild<QLabel*>()->text(), "+" + QString::number(mark));
        }
        QVERIFY(gallery->playButton() != nullptr);
    }

    void emptyAndSingleGalleries() {
        GridGallery* empty = makeGallery(photos(0));
        QVERIFY(empty->tiles().isEmpty());
        // With no photo or a single one there is no slideshow to play, so the play button is null
        // and callers must check for it.
        QVERIFY(!empty->playButton());
        GridGallery* one = makeGallery(photos(1));
        QCOMPARE(one->tiles().size(), 1);
        QVERIFY(!one->playButton());
    }

    void deleteIsOfferedOnlyWhenAskedAndNotReadOnly_data() {
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("callback") << true << false;
        QTest::newRow("callback, read-only") << true << true;
        QTest::newRow("no callback") << false << false;
    }
    void deleteIsOfferedOnlyWhenAskedAndNotReadOnly() {
        QFETCH(bool, withCallback);
        QFETCH(bool, readOnly);
        QStringList deleted;
        GridGallery::Parameters p = photos(2);
        if (withCallback) p.onDelete = [&deleted](const QString& name) { deleted << name; };
        p.readOnly = readOnly;
        GridGallery* gallery = makeGallery(p);
        QToolButton* button = gallery->tiles().at(1)->deleteButton();
        // The button exists only if a callback was given and the gallery is not read-only.
        // Read-only wins over a callback.
        QCOMPARE(button != nullptr, withCallback && !readOnly);
        // The rows without a button end here, as there is nothing left to click.
        if (!button) return;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(deleted, QStringList{_names.at(1)});
        // The gallery never changes its own list.
        QCOMPARE(gallery->tiles().size(), 2);
        // The click on the delete button must not also count as a tap on the tile beneath, which
        // would start loading the photo.
        QVERIFY(!loadingShown());
    }

    void slideshowOrderStartsWithTheChosenPhoto_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("order");
        // The chosen photo moves to the front and the others keep their order; the list is not
        // rotated, which would give c, d, a, b.
        QTest::newRow("middle") << QStringList{"a", "b", "c", "d"} << "c" << QStringList{"c", "a", "b", "d"};
        QTest::newRow("first") << QStringList{"a", "b", "c"} << "a" << QStringList{"a", "b", "c"};
        // A name that occurs twice is shown once.
        QTest::newRow("twice") << QStringList{"a", "b", "a"} << "a" << QStringList{"a", "b"};
    }
    void slideshowOrderStartsWithTheChosenPhoto() {
        QFETCH(QStringList, names);
        QFETCH(QString, start);
        QFETCH(QStringList, order);
        QCOMPARE(GridGallery::slideshowOrder(names, start), order);
    }

    void thumbnailsComeFromThePhotoStorage() {
        GridGallery::Parameters p = photos(3);
        // No photo of this name was imported, so its tile stands for one that cannot be loaded.
        p.names << "gone.jpg";
        GridGallery* gallery = makeGallery(p);
        for (int i = 0; i < 3; ++i) QTRY_VERIFY(gallery->tiles().at(i)->hasThumbnail());
        // Only images that have arrived are listed: three for four tiles.
        QCOMPARE(gallery->displayedImages().size(), 3);
        QVERIFY(gallery->displayedImages().at(0).path().endsWith("thumbnails/thumb_" + _names.at(0)));
        // A missing photo keeps its ring and ignores a tap.
        GalleryTile* missing = gallery->tiles().at(3);
        QVERIFY(!missing->hasThumbnail());
        QTest::mouseClick(missing, Qt::LeftButton);
        QVERIFY(!loadingShown());
        QVERIFY(!viewer());
    }

    void aTileOpensItsPhotoAlone() {
        GridGallery* gallery = makeGallery(photos(3));
        QTRY_VERIFY(gallery->tiles().at(1)->hasThumbnail());
        QTest::mouseClick(gallery->tiles().at(1), Qt::LeftButton);
        QTRY_VERIFY(viewer() != nullptr);
        QTRY_VERIFY(!loadingShown());
        EasyImageViewPager* pager = viewer()->content()->pager();
        // A photo opened alone has no counter, unlike the slideshow with its "1/4".
        QCOMPARE(pager->counterText(), QString());
        auto* photo = pager->pageAt(0)->findChild<ImageSourceView*>();
        // The viewer shows the photo from the appointment's own folder, not the thumbnail the tile
        // was showing.
        QVERIFY(photo->source().path().endsWith("appointments/g1/" + _names.at(1)));
        QCOMPARE(viewer()->barrierColor(), QColor(0, 0, 0, 230));
    }

    void theMarkOpensTheCoveredPhoto() {
        GridGallery::Parameters p = photos(7);
        p.maxItems = 4;
        GridGallery* gallery = makeGallery(p);
        // The mark covers the fourth tile, so this click lands on the mark. It must open the photo
        // beneath it, just as an uncovered tile would.
        QTest::mouseClick(gallery->tiles().at(3), Qt::LeftButton);
        QTRY_VERIFY(viewer() != nullptr);
        auto* photo = viewer()->content()->pager()->pageAt(0)->findChild<ImageSourceView*>();
        QVERIFY(photo->source().path().endsWith(_names.at(3)));
    }

    void thePlayTileOpensEveryPhotoInOrderWithPlaceholders() {
        GridGallery::Parameters p = photos(3);
        // The order is now first photo, missing one, second, third. The index in the slideshow is
        // therefore one ahead of _names after the gap.
        p.names.insert(1, "gone.jpg");
        GridGallery* gallery = makeGallery(p);
        QTest::mouseClick(gallery->playButton(), Qt::LeftButton);
        QTRY_VERIFY(viewer() != nullptr);
        QTRY_VERIFY(!loadingShown());
        EasyImageViewPager* pager = viewer()->content()->pager();
        QCOMPARE(pager->counterText(), QString("1/4"));
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            pager->controller()->jumpTo(i);
            shown << pager->pageAt(i)->findChild<ImageSourceView*>()->source().path();
        }
        QVERIFY(shown[0].endsWith(_names.at(0)));
        // The missing photo keeps its place as a placeholder and is not skipped, which is why the
        // counter speaks of four pages.
        QCOMPARE(shown[1], GridGallery::kPlaceholder);
        QVERIFY(shown[2].endsWith(_names.at(1)));
        QVERIFY(shown[3].endsWith(_names.at(2)));
        QVERIFY(!pager->pageAt(3)->findChild<ImageSourceView*>()->hasFailed());
        // Endless: on past the last page.
        pager->controller()->jumpTo(4);
        // Four pages have the indexes 0 to 3, so index 4 wraps round to page 0 and the counter
        // reads 1 again.
        QCOMPARE(pager->counterText(), QString("1/4"));
    }

    void aSlideshowFromAChosenPhotoStartsThere() {
        GridGallery* gallery = makeGallery(photos(4));
        gallery->openSlideShow(_names.at(2));
        QTRY_VERIFY(viewer() != nullptr);
        auto* first = viewer()->content()->pager()->pageAt(0)->findChild<ImageSourceView*>();
        QVERIFY(first->source().path().endsWith(_names.at(2)));
    }

    void noViewerOpensForAGalleryNoLongerShown() {
        GridGallery* gallery = makeGallery(photos(3));
        const Pending<void> opening = gallery->openSingleImage(_names.at(0));
        // The loading dialog is already up when the call returns, so it can be checked without
        // waiting.
        QVERIFY(loadingShown());
        gallery->hide();
        // The pending result must settle even though the viewer is withheld, or a caller waiting
        // for it would hang. Waiting for it first also gives the check for no viewer its meaning,
        // as the opening is over by then.
        QTRY_VERIFY(opening.isSettled());
        QTRY_VERIFY(!loadingShown());
        QVERIFY(!viewer());
        const Pending<void> deleted = gallery->openSlideShow(_names.at(0));
        // The gallery is destroyed with the opening still under way. What remains must finish
        // without it, close the loading dialog and settle the result.
        delete gallery;
        QTRY_VERIFY(deleted.isSettled());
        QTRY_VERIFY(!loadingShown());
        QVERIFY(!viewer());
    }

    void disposalReleasesTheShownPixels() {
        GridGallery* gallery = makeGallery(photos(2));
        QTRY_VERIFY(gallery->tiles().at(0)->hasThumbnail());
        gallery->openSingleImage(_names.at(0));
        QTRY_VERIFY(viewer() != nullptr);
        // The list is copied because the gallery is about to be deleted. The copies see the pixels
        // being released, so they can be asked afterwards.
        const QList<ImageSource> shown = gallery->displayedImages();
        // At least one thumbnail and the photo in the viewer are listed, so the release is checked
        // for both kinds.
        QVERIFY(shown.size() >= 2);
        for (const ImageSource& source : shown) QVERIFY(source.isDecoded());
        // The viewer is closed before the gallery goes, so it no longer shows the pixels that are
        // released next.
        viewer()->accept();
        delete gallery;
        for (const ImageSource& source : shown) QVERIFY(!source.isDecoded());
        // The handles stay cached and decode again.
        const auto again = getImage("g1", _names.at(0), false);
        QTRY_VERIFY(again.isSettled());
        QVERIFY(*again.value() == shown.last() || *again.value() == shown.first());
        QVERIFY(!again.value()->image().isNull());
    }

    void screenshot() {
        const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
        // Without the variable the test counts as skipped, so normal runs write no files.
        if (dir.isEmpty()) QSKIP("set KALVO_SCREENSHOT_DIR to write screenshots");
        auto* frame = new QWidget(_window.get());
        frame->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(frame);
        GridGallery::Parameters panel = photos(5);
        panel.names << "gone.jpg";
        panel.onDelete = [](const QString&) {};
        layout->addWidget(new GridGallery(panel, frame));
        GridGallery::Parameters card = photos(7, 4, 200);
        card.tileSide = 43;
        card.maxItems = 4;
        layout->addWidget(new GridGallery(card, frame));
        frame->adjustSize();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // Every thumbnail that exists has arrived.
        const QList<GalleryTile*> tiles = frame->findChildren<GalleryTile*>();
        // The missing photo is let through by name. It never gets a thumbnail, and waiting for one
        // would run into the timeout.
        QTRY_VERIFY(std::all_of(tiles.begin(), tiles.end(),
                                [](const GalleryTile* t) { return t->hasThumbnail() || t->name() == "gone.jpg"; }));
        // save() returns false if the file cannot be written, for example when the directory does
        // not exist, and the test then fails.
        QVERIFY(frame->grab().save(dir + "/gallery.png"));
    }
};

KALVO_UI_TEST_MAIN(TestGridGallery)
#include "test_grid_gallery.moc"
