// Photo storage against a real temporary documents folder: import, stored
// names, thumbnails, refused path components, the handle cache, deletion.
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "services/photos/image_memory_cache.h"
#include "services/photos/local_file_storage.h"
#include "services/photos/photo_files.h"
#include "services/photos/thumbnail_maker.h"
#include "support/fake_clock.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/photo_fixtures.h"
#include "support/test_folders.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/paths.h"
#include "utils/simple_hash.h"

using namespace kalvo;

namespace {
// Turns a Pending result into a plain value so that the tests can read from top to bottom. It
// returns a value, so QVERIFY, which leaves with a bare return, cannot be used here; a result that
// never settles ends the program through qFatal.
template <class T>
T settled(const Pending<T>& pending) {
    if (!test::waitSettled(pending, 10000)) qFatal("result never settled");
    return pending.value();
}
}  // namespace

// Files on disk and the storage's path cache carry over from one test to the next; only the memory
// cache is emptied in between. Tests that count cached handles or look for missing files therefore
// use record ids of their own.
class TestPhotoStorage : public QObject {
    Q_OBJECT
    QTemporaryDir _documents;
    QTemporaryDir _picked;  // where "picked" files live, outside the photo folder

    // The folder the storage is expected to use below the documents folder.
    // initializeCreatesTheFolders() compares it with the storage's own answer, and the other tests
    // build their expected paths on it.
    QString base() const { return QDir(_documents.path()).filePath("kalvo_files"); }
    // Writes the file outside the photo folder, so that an import has to make a real copy. Like
    // settled(), it returns a value and has to stop with qFatal.
    QString pickedJpeg(const QString& fileName, const QImage& image, int orientation = 0) {
        const QString path = QDir(_picked.path()).filePath(fileName);
        if (!test::writeJpeg(path, image, orientation)) qFatal("cannot write fixture");
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(_documents.isValid() && _picked.isValid());
        // The folder is redirected before the storage is reset, so what the storage sets up
        // afterwards belongs to the temporary folder.
        test::setDocumentsDir(_documents.path());
        localFileStorage().reset();
    }
    // Tests compare the exact number of cached handles, so each one has to start from zero.
    void init() { imgMemoryCache().clear(); }
    void cleanupTestCase() {
        test::setDocumentsDir(QString());
    }

    void initializeCreatesTheFolders() {
        localFileStorage().initialize();
        for (const char* sub : {"patients", "appointments", "labwork", "expenses", "thumbnails"})
            QVERIFY2(QFileInfo(QDir(base()).filePath(sub)).isDir(), sub);
        QCOMPARE(localFileStorage().getBaseDirectory().path(), base());
    }

    void simpleHashGivesTheKnownNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        QTest::newRow("abc") << "abc" << "hqkxfr8xr8xr8xr8x";
        QTest::newRow("empty") << "" << "haaaaaaaaaaaaaaaa";
    }
    void simpleHashGivesTheKnownNames() {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(simpleHash(text), hash);
    }
    void simpleHashOfALongPathStaysInItsAlphabet() {
        const QString h = simpleHash("C:\\Users\\clinic\\Pictures\\Ünïcode photo 2024.JPG");
        // An h and 16 characters from a-z and 0-9, whatever the input holds. Backslashes, the
        // colon, spaces and accented letters must not get through, because the hash becomes part
        // of a file name.
        QVERIFY(QRegularExpression("^h[a-z0-9]{16}$").match(h).hasMatch());
        // The same text gives the same hash on a second call.
        QCOMPARE(simpleHash("C:\\Users\\clinic\\Pictures\\Ünïcode photo 2024.JPG"), h);
    }

    void storedNameRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("ext");
        QTest::newRow("extension") << "habc.JPG" << "habc" << ".JPG";
        // The split is at the last dot, so "h.tar.gz" has the stem "h.tar" and the extension
        // ".gz". Without a dot the extension is empty and the digest ends the name.
        QTest::newRow("two dots") << "h.tar.gz" << "h.tar" << ".gz";
        QTest::newRow("none") << "habc" << "habc" << "";
    }
    void storedNameRule() {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QFETCH(QString, ext);
        // The digest covers the row id, the milliseconds and the full name, joined without
        // separators, here "r1" + "1700000000123" + name. Only the first 8 hex digits are used, so
        // the stored name for "habc.JPG" is habc_, those 8 digits, then .JPG.
        const QString md5 = QString::fromLatin1(
            QCryptographicHash::hash(("r1" + QString::number(1700000000123LL) + name).toUtf8(),
                                     QCryptographicHash::Md5)
                .toHex()
                .left(8));
        QCOMPARE(LocalFileStorage::storedNameFor("r1", 1700000000123LL, name), stem + "_" + md5 + ext);
    }

    void importingAJpegStoresItWithAThumbnail() {
        // The picture is wider than tall, and its two colours show whether the thumbnail was
        // stretched, cropped or mirrored.
        const QString source = pickedJpeg("x.JPG", test::twoColourImage(300, 200, Qt::red, Qt::blue));
        const QString stored = settled(handleNewImage("r", source, "patients"));
        // The first part is the hash of the source path, not of the picture's content, and the
        // extension keeps its capitals.
        QVERIFY(QRegularExpression("^" + simpleHash(source) + "_[0-9a-f]{8}\\.JPG$").match(stored).hasMatch());
        const QString copy = QDir(base()).filePath("patients/r/" + stored);
        QVERIFY(QFileInfo(copy).isFile());
        // The path cache is keyed by the stored name alone, without record id or folder, so it
        // relies on stored names being distinct.
        QCOMPARE(localFileStorage().pathCache().value(stored), copy);

        QImageReader thumb(QDir(base()).filePath("thumbnails/thumb_" + stored));
        // Lets the reader judge by the bytes, so the next check is about the real format and not
        // about the file's extension.
        thumb.setDecideFormatFromContent(true);
        QCOMPARE(thumb.format(), QByteArray("jpeg"));
        const QImage image = thumb.read();
        QCOMPARE(image.size(), QSize(150, 150));
        // Aspect ratio not kept: the left half stays the left half.
        QVERIFY(test::near(image.pixelColor(30, 75), Qt::red));
        // Columns 30 and 120 lie well away from the seam at 75, where scaling and JPEG compression
        // mix the two colours.
        QVERIFY(test::near(image.pixelColor(120, 75), Qt::blue));
    }

    void exifOrientationComesOutUpright() {
        // Orientation 6: the stored pixels must turn 90 degrees clockwise,
        // so the left (red) half ends up on top.
        const QString source =
            pickedJpeg("rotated.jpg", test::twoColourImage(200, 100, Qt::red, Qt::blue), 6);
        // The two readers check the fixture itself: the stored pixels are 200 x 100, and only with
        // the orientation applied do they become 100 x 200. Without that, the test could pass on a
        // picture that needs no turning.
        QImageReader plain(source);
        QCOMPARE(plain.read().size(), QSize(200, 100));
        QImageReader upright(source);
        upright.setAutoTransform(true);
        QCOMPARE(upright.read().size(), QSize(100, 200));
        const QString stored = settled(handleNewImage("r", source));
        const QImage image(QDir(base()).filePath("thumbnails/thumb_" + stored));
        QCOMPARE(image.size(), QSize(150, 150));
        QVERIFY(test::near(image.pixelColor(75, 30), Qt::red));
        QVERIFY(test::near(image.pixelColor(75, 120), Qt::blue));
    }

    void nearestNeighbourUsesTheWholePartOfTheScaledIndex() {
        QImage source(4, 3, QImage::Format_ARGB32);
        // Red holds the column (0, 60, 120, 180) and green the row (0, 100, 200), so each scaled
        // pixel tells which source pixel it came from.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 3; ++y) source.setPixel(x, y, qRgb(x * 60, y * 100, 7));
        const QImage scaled = ThumbnailMaker::nearestNeighbour(source, 150, 150);
        QCOMPARE(scaled.size(), QSize(150, 150));
        // Column 37: 37*4/150 = 0.98 -> 0 (pixel-centre sampling would give 1).
        QCOMPARE(qRed(scaled.pixel(37, 0)), 0);
        // 38 * 4 / 150 = 1.01, so this is the first column taken from source column 1.
        QCOMPARE(qRed(scaled.pixel(38, 0)), 60);
        // The last column gives 149 * 4 / 150 = 3.97, which is cut down to 3. Rounding up would
        // read past the four source columns.
        QCOMPARE(qRed(scaled.pixel(149, 0)), 180);
        // Row 49: 49*3/150 = 0.98 -> 0; row 50 -> 1.
        QCOMPARE(qGreen(scaled.pixel(0, 49)), 0);
        QCOMPARE(qGreen(scaled.pixel(0, 50)), 100);
    }

    void aFileThatIsNotAnImageIsStoredWithoutThumbnail() {
        const QString source = QDir(_picked.path()).filePath("notes.jpg");
        QVERIFY(test::writeFile(source, "this is not a picture"));
        test::LogCapture log;
        // No folder is given, so the file goes below "appointments", as the next checks show.
        const QString stored = settled(handleNewImage("r2", source));
        QVERIFY(!stored.isEmpty());
        QVERIFY(QFileInfo(QDir(base()).filePath("appointments/r2/" + stored)).isFile());
        QVERIFY(!QFileInfo::exists(QDir(base()).filePath("thumbnails/thumb_" + stored)));
        // A file that cannot be decoded still counts as a successful import, so nothing is logged.
        QVERIFY(log.records().empty());

        // By default getImage() asks for the thumbnail, and none was made; the third argument
        // false asks for the photo itself.
        QVERIFY(!settled(getImage("r2", stored)).has_value());
        const auto full = settled(getImage("r2", stored, false));
        QVERIFY(full.has_value());
        QVERIFY(full->image().isNull());
        // Has to come after image(): decoding happens on that call, and only then is the failure
        // known.
        QVERIFY(full->hasFailed());
    }

    void aFailedCopyGivesAnEmptyName() {
        test::LogCapture log;
        // The copy fails because the source does not exist. The result still settles, with an
        // empty name, so callers have to test for that and not wait for an error.
        const QString stored = settled(handleNewImage("r3", QDir(_picked.path()).filePath("gone.jpg")));
        QCOMPARE(stored, QString());
        QVERIFY(log.containsPlain("Error saving image: "));
        QVERIFY(!log.records().empty() && log.records().back().message.contains("STACKTRACE:"));
    }

    void twoImportsOfOneFileGetDifferentNames() {
        const QString source = pickedJpeg("same.jpg", test::twoColourImage(20, 20, Qt::green, Qt::green));
        qint64 ms = 1700000000000LL;
        std::optional<test::InstalledSeam<Clock>> stepping;
        // Each reading of the clock is one millisecond later than the one before. With the real
        // clock both imports could fall into the same millisecond, and the same path, row and time
        // would give the same stored name.
        stepping.emplace(clockSeam(), std::make_shared<test::FakeClock>(
                                          std::function<QDateTime()>([&ms] { return QDateTime::fromMSecsSinceEpoch(ms++); })));
        const QString first = settled(handleNewImage("r4", source));
        const QString second = settled(handleNewImage("r4", source));
        // Destroys the seam before the checks, so a failing check cannot leave it in place; ms,
        // which the clock refers to, is still alive at this point.
        stepping.reset();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
    }

    void refusedComponents_data() {
        QTest::addColumn<QString>("rowId");
        QTest::addColumn<QString>("name");
        QTest::newRow("name climbs") << "r" << "../x";
        QTest::newRow("name with slash") << "r" << "a/b";
        QTest::newRow("name with backslash") << "r" << "a\\b";
        QTest::newRow("name is dot-dot") << "r" << "..";
        QTest::newRow("name is dot") << "r" << ".";
        QTest::newRow("name empty") << "r" << "";
        QTest::newRow("name with colon") << "r" << "c:x";
        // Joined from parts, because a C string literal would end at the NUL and leave only "a".
        QTest::newRow("name with NUL") << "r" << QString("a") + QChar(u'\0') + "b";
        // Here the name is harmless and the row id is not, so each component has to be refused by
        // itself.
        QTest::newRow("row climbs") << ".." << "outside.jpg";
        QTest::newRow("row with slash") << "a/b" << "x.jpg";
        QTest::newRow("both climb") << "../.." << "../outside.jpg";
    }
    void refusedComponents() {
        QFETCH(QString, rowId);
        QFETCH(QString, name);
        // Files a climbing name would reach: beside and above the photo folder.
        const QString besideBase = QDir(_documents.path()).filePath("outside.jpg");
        QVERIFY(test::writeJpeg(besideBase, test::twoColourImage(10, 10, Qt::red, Qt::red)));
        const QString inAppointments = QDir(base()).filePath("appointments/outside.jpg");
        QVERIFY(test::writeJpeg(inAppointments, test::twoColourImage(10, 10, Qt::red, Qt::red)));
        const QString thumbBeside = QDir(base()).filePath("thumb_x");
        QVERIFY(test::writeFile(thumbBeside, "x"));

        test::LogCapture log;
        QVERIFY(!settled(getImage(rowId, name, false)).has_value());
        QVERIFY(!settled(getImage(rowId, name, true)).has_value());
        // The folder argument is held to the same rule, even when the row id and the name are both
        // acceptable.
        QVERIFY(!settled(getImage(rowId, "x.jpg", false, "../appointments")).has_value());
        QCOMPARE(settled(deleteImage(rowId, name)), false);
        // An import takes only the row id and makes up the stored name itself. The bad names play
        // no part, so it succeeds for "r" and gives an empty name for the other rows.
        QCOMPARE(settled(handleNewImage(rowId, besideBase)).isEmpty(), rowId != "r");
        QVERIFY(log.containsPlain("Refused"));
        // A refused request must leave no entry behind in the memory cache.
        QCOMPARE(imgMemoryCache().size(), size_t(0));
        QVERIFY(QFileInfo::exists(besideBase));
        QVERIFY(QFileInfo::exists(inAppointments));
        QVERIFY(QFileInfo::exists(thumbBeside));
        // Nothing was created outside the record folders either.
        QVERIFY(!QFileInfo::exists(QDir(_documents.path()).filePath("a")));
        QVERIFY(!QFileInfo::exists(QDir(base()).filePath("a")));
    }

    void theFiftyFirstKeyDropsTheFirst() {
        const QString source = pickedJpeg("cache.jpg", test::twoColourImage(30, 30, Qt::red, Qt::blue));
        const QString stored = settled(handleNewImage("c", source));
        // A thumbnail is found by name alone, so each record id is its own key.
        for (int i = 0; i < 50; ++i) QVERIFY(settled(getImage("k" + QString::number(i), stored)).has_value());
        // Fifty entries is the limit. The import added none, or the count would already be off
        // here.
        QCOMPARE(imgMemoryCache().size(), size_t(50));
        // Reads the oldest entry again just before the cache overflows; if a hit renewed an entry,
        // k1 would be dropped in its place.
        const auto firstHit = settled(getImage("k0", stored));
        QVERIFY(settled(getImage("k50", stored)).has_value());
        QCOMPARE(imgMemoryCache().size(), size_t(50));
        // The hit on k0 did not move it: it was still the first inserted.
        QVERIFY(!imgMemoryCache().contains("k0_" + stored + "_thumb"));
        QVERIFY(imgMemoryCache().contains("k1_" + stored + "_thumb"));
        QVERIFY(imgMemoryCache().contains("k50_" + stored + "_thumb"));
        // A cached handle is the same handle on the next call.
        QVERIFY(settled(getImage("k1", stored)) == settled(getImage("k1", stored)));
        // The caller's own handle is still there after the cache has let go of its entry.
        QVERIFY(firstHit.has_value());
    }

    void aMissingFileIsLookedForAgainLater() {
        QVERIFY(!settled(getImage("late", "later.jpg", false)).has_value());
        // The miss is not remembered. A cached "not found" would keep hiding the file that is
        // written next.
        QCOMPARE(imgMemoryCache().size(), size_t(0));
        QVERIFY(QDir().mkpath(QDir(base()).filePath("appointments/late")));
        QVERIFY(test::writeJpeg(QDir(base()).filePath("appointments/late/later.jpg"),
                                test::twoColourImage(8, 8, Qt::red, Qt::red)));
        const auto found = settled(getImage("late", "later.jpg", false));
        QVERIFY(found.has_value());
        QCOMPARE(found->image().size(), QSize(8, 8));
    }

    void aCachedPathWhoseFileWentIsDropped() {
        const QString source = pickedJpeg("moved.jpg", test::twoColourImage(8, 8, Qt::red, Qt::red));
        const QString stored = settled(handleNewImage("m", source));
        QVERIFY(localFileStorage().pathCache().contains(stored));
        // Removed directly, without telling the storage, so the path cache now names a file that
        // is gone.
        QVERIFY(QFile::remove(QDir(base()).filePath("appointments/m/" + stored)));
        QVERIFY(!localFileStorage().getImagePath("m", "appointments", stored).has_value());
        // The lookup checked the disk and threw the stale entry out; a cached path alone is not
        // taken as proof that the file exists.
        QVERIFY(!localFileStorage().pathCache().contains(stored));
    }

    void deleteRemovesPhotoThumbnailAndHandles() {
        const QString source = pickedJpeg("del.jpg", test::twoColourImage(40, 40, Qt::red, Qt::blue));
        const QString stored = settled(handleNewImage("d", source));
        QVERIFY(settled(getImage("d", stored)).has_value());
        QVERIFY(settled(getImage("d", stored, false)).has_value());
        // Thumbnail and full photo are cached under separate keys, so one photo can hold two
        // entries and a deletion has to clear both.
        QCOMPARE(imgMemoryCache().size(), size_t(2));

        QCOMPARE(settled(deleteImage("d", stored)), true);
        QCOMPARE(imgMemoryCache().size(), size_t(0));
        QVERIFY(!QFileInfo::exists(QDir(base()).filePath("appointments/d/" + stored)));
        QVERIFY(!QFileInfo::exists(QDir(base()).filePath("thumbnails/thumb_" + stored)));
        QVERIFY(!localFileStorage().pathCache().contains(stored));
        // Deleting a photo that does not exist counts as success, so false is left for cases such
        // as the refused names above.
        QCOMPARE(settled(deleteImage("d", "never-there.jpg")), true);
    }

    void deleteLeavesAPatientsProfilePicture() {
        const QString source = pickedJpeg("profile.jpg", test::twoColourImage(40, 40, Qt::red, Qt::blue));
        const QString stored = settled(handleNewImage("p", source, "patients"));
        // The result is true although the picture under "patients" stays, so true does not mean
        // that a file was removed.
        QCOMPARE(settled(deleteImage("p", stored)), true);
        QVERIFY(QFileInfo::exists(QDir(base()).filePath("patients/p/" + stored)));
    }

    void anEvictedSourceDecodesAgain() {
        const QString source = pickedJpeg("evict.jpg", test::twoColourImage(12, 12, Qt::red, Qt::red));
        const QString stored = settled(handleNewImage("e", source));
        const auto handle = settled(getImage("e", stored, false));
        // Getting a handle does not decode the picture; the first call of image() does.
        QVERIFY(handle.has_value() && !handle->isDecoded());
        QCOMPARE(handle->image().size(), QSize(12, 12));
        QVERIFY(handle->isDecoded());
        // Drops the decoded pixels but leaves the handle usable: the next image() call decodes
        // again, and holders need not ask for a new one.
        handle->evict();
        QVERIFY(!handle->isDecoded());
        QCOMPARE(handle->image().size(), QSize(12, 12));
    }
};

KALVO_CORE_TEST_MAIN(TestPhotoStorage)
#include "test_photo_storage.moc"
