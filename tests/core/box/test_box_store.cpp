// Box files: what opening makes of files on disk (byte for byte), what writes
// append, compaction, clearing, rollback of a failed write, the registry of
// open boxes and the lock against a second process.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <sys/resource.h>

#include "core/box/box_frame.h"
#include "core/box/box_store.h"
#include "support/console_capture.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// Frames written out by hand (checksums computed outside this code base).
const QByteArray kA1 = QByteArray::fromHex("11000000 01016104 01000000 31cd01da 67");        // "a" = "1"
// fromHex() skips the blanks, so the grouping in these literals is only for reading. Tests join
// the frames with + to describe a whole file, which makes a change of the format on disk show up
// as a byte difference.
const QByteArray kB22 = QByteArray::fromHex("12000000 01016204 02000000 323254d9 30a0");     // "b" = "22"
const QByteArray kC333 = QByteArray::fromHex("13000000 01016304 03000000 333333c6 b45a11");  // "c" = "333"
const QByteArray kAx = QByteArray::fromHex("11000000 01016104 01000000 78f9f8da 68");        // "a" = "x"
const QByteArray kDeleteA = QByteArray::fromHex("0b000000 0101613c 8107bd");                 // deletes "a"
const QByteArray kInt7 = QByteArray::fromHex("17000000 00070000 00040500 00007365 76656eaa 6cb3f5");  // 7 = "seven"
const QByteArray kAccents = QByteArray::fromHex("13000000 0102c3a9 04020000 00c3bc34 c478e8");      // "é" = "ü"
const QByteArray kKeyType2 = QByteArray::fromHex("11000000 02016104 01000000 31083d57 5e");  // key type 2
// The damage is in the key alone. The checksum has to match, otherwise opening would cut the frame
// off as corrupt and never come to decode the key.
const QByteArray kBadUtf8Key = QByteArray::fromHex("11000000 0101ff04 01000000 31ac0c2d d8");  // key byte 0xFF

// The last letter takes two bytes in UTF-8, so 253 + 2 gives exactly the longest key allowed. One
// more "k" makes 256 and must be refused.
const QString kLongKey = QString(253, QLatin1Char('k')) + QString::fromUtf8("é");  // 255 UTF-8 bytes
QByteArray longKeyFrame() {
    return QByteArray::fromHex("0f010000 01ff") + kLongKey.toUtf8() + QByteArray::fromHex("04010000 0076 ad96c798");
}

// The checksum ends the frame, so flipping one bit of the last byte leaves length, key and value
// intact. The frame is taken by value, which keeps the shared constants unchanged; it must not be
// empty.
QByteArray withBadChecksum(QByteArray frame) {
    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x01);
    return frame;
}

// A failed check in here returns from this helper only. The test is marked as failed, but its
// caller carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The marker keeps a file that is absent apart from one that is empty, which reads as "".
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

// Lists the box in key order as "key=value". Integer keys get a "#", so that 7 and the text "7"
// cannot be confused. Each key comes from the box itself, so get() has a value to dereference.
QStringList describe(const Box& box) {
    QStringList out;
    for (const auto& key : box.keys()) out << (key.isText() ? key.text() : "#" + key.describe()) + "=" + *box.get(key);
    return out;
}

// Makes one step of the switch to the compacted file fail as the file
// system would; the other works on the disk.
class FailingCompactionFiles : public DiskCompactionFiles {
public:
    explicit FailingCompactionFiles(BoxCompactionStep failing) : _failing(failing) {}
    bool reopen(QFile& file) override {
        // The comparison comes first, so the failing step returns false without touching the disk
        // at all.
        return _failing != BoxCompactionStep::reopen && DiskCompactionFiles::reopen(file);
    }
    bool replace(const QString& from, const QString& to) override {
        return _failing != BoxCompactionStep::replace && DiskCompactionFiles::replace(from, to);
    }

private:
    BoxCompactionStep _failing;
};

}  // namespace

class TestBoxStore : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void openRecoversFiles_data();
    void openRecoversFiles();
    void openFailsOnUndecodableFrame_data();
    void openFailsOnUndecodableFrame();
    void writesAppendExactFrames();
    void tooLongKeyChangesNothing();
    void keysAreOrdered();
    void namesAreLowerCasedAndOpenBoxesShared();
    void failedOpenIsForgotten();
    void compactionThreshold_data();
    void compactionThreshold();
    void compactionCopiesLiveFramesInFileOrder();
    void compactionOfShortenedFileFails();
    void failedCompactionAfterAWriteIsLoggedAndRetried();
    void failedSwitchToTheCompactedFileKeepsTheOldFile_data();
    void failedSwitchToTheCompactedFileKeepsTheOldFile();
    void clearEmptiesFile();
    void failedWriteRollsBack();
    void secondProcessCannotOpenLockedBox();

private:
    std::shared_ptr<Box> openBox(const QString& name, const QString& folder);
    Pending<std::shared_ptr<Box>> startOpen(const QString& name, const QString& folder);
    QStringList _opened;
};

Pending<std::shared_ptr<Box>> TestBoxStore::startOpen(const QString& name, const QString& folder) {
    // Noted before the open is tried, so that cleanup() also closes names whose opening fails or
    // never settles.
    _opened << name;
    return BoxStore::instance().open(name, folder);
}

// Gives null after a warning when opening fails or does not settle in time, so callers check the
// pointer before they use it. Tests that expect a failure call startOpen() and look at the error
// themselves.
std::shared_ptr<Box> TestBoxStore::openBox(const QString& name, const QString& folder) {
    auto opening = startOpen(name, folder);
    if (!test::waitSettled(opening) || opening.hasError()) {
        qWarning() << "open failed:" << test::settledError(opening);
        return nullptr;
    }
    return opening.value();
}

void TestBoxStore::cleanup() {
    // The store is shared by the whole process, so a box left open would be handed to the next
    // data row that uses the same name. Names may appear twice here or be closed already. The
    // test's temporary folder is gone by this time.
    for (const auto& name : std::as_const(_opened)) BoxStore::instance().close(name);
    _opened.clear();
}

void TestBoxStore::openRecoversFiles_data() {
    QTest::addColumn<QByteArray>("boxFile");      // "<missing>" for no file
    QTest::addColumn<QByteArray>("compactFile");  // "<missing>" for no file
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("console");
    QTest::addColumn<QByteArray>("boxFileAfter");
    QTest::addColumn<int>("obsolete");

    const QByteArray none("<missing>");
    const QString recovering = QStringLiteral("Recovering corrupted box.");
    const QString restoring = QStringLiteral("Restoring compacted file.");

    QTest::newRow("no files: empty box file") << none << none << QStringList{} << QStringList{} << QByteArray("") << 0;
    // The file holds b, a, c, but the contents are listed by key. Opening leaves the order in the
    // file alone.
    QTest::newRow("intact frames") << kB22 + kA1 + kC333 << none << QStringList{"a=1", "b=22", "c=333"}
                                   << QStringList{} << kB22 + kA1 + kC333 << 0;
    // Only 9 of the 19 bytes of the last frame are there. The file is cut back to the end of the
    // second frame.
    QTest::newRow("last frame cut short") << kA1 + kB22 + kC333.left(9) << none << QStringList{"a=1", "b=22"}
                                          << QStringList{recovering} << kA1 + kB22 << 0;
    QTest::newRow("last frame lacks its checksum") << kA1 + kB22.left(kB22.size() - 4) << none << QStringList{"a=1"}
                                                   << QStringList{recovering} << kA1 << 0;
    // Three bytes are too few even for the four-byte length that starts a frame.
    QTest::newRow("three bytes left over") << kA1 + QByteArray("\x01\x02\x03", 3) << none << QStringList{"a=1"}
                                           << QStringList{recovering} << kA1 << 0;
    // Everything from the first bad frame on is dropped, even the intact frame behind it: "c" is
    // lost although its own bytes are good.
    QTest::newRow("bad checksum mid-file") << kA1 + withBadChecksum(kB22) + kC333 << none << QStringList{"a=1"}
                                           << QStringList{recovering} << kA1 << 0;
    QTest::newRow("frame length below 8") << kA1 + QByteArray::fromHex("04000000") + kB22 << none
                                          << QStringList{"a=1"} << QStringList{recovering} << kA1 << 0;
    // The length claims 255 bytes where only 6 are left in the file.
    QTest::newRow("frame longer than the file") << kA1 + QByteArray::fromHex("ff000000 0101") << none
                                                << QStringList{"a=1"} << QStringList{recovering} << kA1 << 0;
    QTest::newRow("bad first frame drops everything") << withBadChecksum(kA1) + kB22 << none << QStringList{}
                                                      << QStringList{recovering} << QByteArray("") << 0;
    // One obsolete frame, not two: the frame of the deleted key counts, the deletion frame itself
    // does not. The next row confirms this, with a deletion that hits nothing and a count of 0.
    QTest::newRow("deletion frame") << kA1 + kB22 + kDeleteA << none << QStringList{"b=22"} << QStringList{}
                                    << kA1 + kB22 + kDeleteA << 1;
    QTest::newRow("deletion of an absent key") << kDeleteA + kB22 << none << QStringList{"b=22"} << QStringList{}
                                               << kDeleteA + kB22 << 0;
    QTest::newRow("replaced value") << kA1 + kB22 + kAx << none << QStringList{"a=x", "b=22"} << QStringList{}
                                    << kA1 + kB22 + kAx << 1;
    QTest::newRow("integer key") << kInt7 + kA1 << none << QStringList{"#7=seven", "a=1"} << QStringList{}
                                 << kInt7 + kA1 << 0;
    QTest::newRow("UTF-8 key and value") << kAccents << none << QStringList{QString::fromUtf8("é=ü")}
                                         << QStringList{} << kAccents << 0;
    QTest::newRow("255-byte key") << longKeyFrame() + kA1 << none << QStringList{"a=1", kLongKey + "=v"}
                                  << QStringList{} << longKeyFrame() + kA1 << 0;
    // When both files exist the box file wins. The compaction file may be incomplete, so its "b"
    // and "c" are ignored and the file is removed.
    QTest::newRow("leftover compaction file beside the box file")
        << kA1 << kB22 + kC333 << QStringList{"a=1"} << QStringList{} << kA1 << 0;
    // With no box file, the compaction file is the only copy of the data and takes its place.
    QTest::newRow("compaction file without the box file")
        << none << kA1 + kB22 << QStringList{"a=1", "b=22"} << QStringList{restoring} << kA1 + kB22 << 0;
    // The restored file goes through the same recovery as any other, so both messages appear,
    // restoring first.
    QTest::newRow("restored compaction file cut short")
        << none << kA1 + kB22.left(5) << QStringList{"a=1"} << QStringList{restoring, recovering} << kA1 << 0;
}

void TestBoxStore::openRecoversFiles() {
    QFETCH(QByteArray, boxFile);
    QFETCH(QByteArray, compactFile);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, console);
    QFETCH(QByteArray, boxFileAfter);
    QFETCH(int, obsolete);

    QTemporaryDir dir;
    const QString boxPath = dir.filePath("fixture.kvbox");
    const QString compactPath = dir.filePath("fixture.kvbox.compact");
    if (boxFile != "<missing>") writeFile(boxPath, boxFile);
    if (compactFile != "<missing>") writeFile(compactPath, compactFile);

    // Has to be in place before the box is opened, since the messages are printed during opening.
    test::ConsoleCapture consoleLines;
    auto box = openBox("fixture", dir.path());
    QVERIFY(box);
    QCOMPARE(describe(*box), contents);
    QCOMPARE(consoleLines.lines(), console);
    QCOMPARE(readFile(boxPath), boxFileAfter);
    QCOMPARE(QFileInfo(boxPath).size(), qint64(boxFileAfter.size()));
    // The box keeps its own idea of where the file ends and appends there. If it differed from the
    // real size after a cut, the next frame would leave a gap or overwrite a good one.
    QCOMPARE(box->fileEnd(), qint64(boxFileAfter.size()));
    QCOMPARE(box->obsoleteFrames(), obsolete);
    QVERIFY(!QFile::exists(compactPath));
    // The lock is a separate, empty file named after the box without its extension.
    QVERIFY(QFile::exists(dir.filePath("fixture.lock")));
    QCOMPARE(QFileInfo(dir.filePath("fixture.lock")).size(), qint64(0));

    // The next frame goes right after the last good one.
    QVERIFY(test::waitSettled(box->put("z", "9")));
    QCOMPARE(readFile(boxPath).left(boxFileAfter.size()), boxFileAfter);
}

// Each file starts with a good frame, which shows that one undecodable frame makes the whole
// opening fail instead of giving a partly filled box.
void TestBoxStore::openFailsOnUndecodableFrame_data() {
    QTest::addColumn<QByteArray>("boxFile");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown key type") << kA1 + kKeyType2 << "Unsupported key type. Frame might be corrupted.";
    QTest::newRow("malformed UTF-8 key") << kA1 + kBadUtf8Key << "Box key is not valid UTF-8. Frame might be corrupted.";
}

void TestBoxStore::openFailsOnUndecodableFrame() {
    QFETCH(QByteArray, boxFile);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString boxPath = dir.filePath("broken.kvbox");
    writeFile(boxPath, boxFile);

    test::ConsoleCapture console;
    auto opening = startOpen("broken", dir.path());
    QVERIFY(test::waitSettled(opening));
    QCOMPARE(test::settledError(opening), error);
    // A frame that was written this way is not cut off as damage.
    QCOMPARE(readFile(boxPath), boxFile);
    // No recovery message may appear, because nothing was recovered: the file stays as it was and
    // the error goes to the caller.
    QVERIFY(console.lines().isEmpty());
    QVERIFY(!BoxStore::instance().isOpen("broken"));
}

void TestBoxStore::writesAppendExactFrames() {
    QTemporaryDir dir;
    auto box = openBox("writes", dir.path());
    QVERIFY(box);
    const QString path = box->filePath();

    auto first = box->put("a", "1");
    QCOMPARE(box->get("a").value_or("<none>"), QString("1"));  // visible at once
    QVERIFY(test::waitSettled(first));
    QVERIFY(!first.hasError());
    QCOMPARE(readFile(path), kA1);

    // Frames go out in the order given, so the integer key is last in the file although it comes
    // first among the keys.
    QVERIFY(test::waitSettled(box->putAll({{"b", "22"}, {"c", "333"}, {quint32(7), "seven"}})));
    QCOMPARE(readFile(path), kA1 + kB22 + kC333 + kInt7);
    QVERIFY(test::waitSettled(box->put("a", "x")));
    QCOMPARE(readFile(path), kA1 + kB22 + kC333 + kInt7 + kAx);
    // The second value of "a" is appended and the first stays in the file as dead weight until a
    // compaction.
    QCOMPARE(box->obsoleteFrames(), 1);
    QCOMPARE(box->values(), (QStringList{"seven", "x", "22", "333"}));

    // The same contents come back after the box is opened again.
    BoxStore::instance().close("writes");
    // The close just before matters: without it the store would hand back the box already open and
    // the file would not be read again.
    auto again = openBox("writes", dir.path());
    QVERIFY(again);
    QCOMPARE(describe(*again), (QStringList{"#7=seven", "a=x", "b=22", "c=333"}));
    QCOMPARE(again->obsoleteFrames(), 1);
}

void TestBoxStore::tooLongKeyChangesNothing() {
    QTemporaryDir dir;
    auto box = openBox("longkeys", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->put(kLongKey, "v")));
    QCOMPARE(readFile(box->filePath()), longKeyFrame());

    // A batch is taken whole or not at all. "fine" comes before the key that is too long, yet it
    // reaches neither memory nor the file.
    auto tooLong = box->putAll({{"fine", "1"}, {kLongKey + "k", "2"}});
    QVERIFY(test::waitSettled(tooLong));
    QCOMPARE(test::settledError(tooLong), QString("Box keys are at most 255 UTF-8 bytes long."));
    QVERIFY(!box->containsKey("fine"));
    QCOMPARE(readFile(box->filePath()), longKeyFrame());
}

void TestBoxStore::keysAreOrdered() {
    QTemporaryDir dir;
    auto box = openBox("order", dir.path());
    QVERIFY(box);
    const QString bmp = QString(QChar(0xFFFF));
    // This character is above 0xFFFF as a code point but starts with a smaller UTF-16 unit.
    // Sorting by code point or by UTF-8 bytes would swap the last two values expected below.
    const QString astral = QString::fromUcs4(U"\U00010000");  // leading surrogate 0xD800
    QVERIFY(test::waitSettled(
        box->putAll({{"b", "b"}, {bmp, "bmp"}, {"a", "a"}, {astral, "astral"}, {"B", "B"}, {quint32(2), "2"}, {quint32(1), "1"}})));
    // Integer keys first, then text by UTF-16 code units (0xD800 < 0xFFFF).
    QCOMPARE(box->values(), (QStringList{"1", "2", "B", "a", "b", "astral", "bmp"}));
}

void TestBoxStore::namesAreLowerCasedAndOpenBoxesShared() {
    QTemporaryDir dir;
    // Two opens before the first has finished: one box, one lock.
    auto first = startOpen("Mixed_Case", dir.path() + "\\");
    auto second = startOpen("mixed_case", dir.path());
    // Shows that the second request really came while the first was pending; otherwise the test
    // would only cover a box that is already open.
    QVERIFY(!first.isSettled());
    QVERIFY(test::waitSettled(first));
    QVERIFY(test::waitSettled(second));
    QCOMPARE(test::settledError(first), QString());
    QCOMPARE(test::settledError(second), QString());
    QCOMPARE(first.value().get(), second.value().get());
    QCOMPARE(first.value()->name(), QString("mixed_case"));
    // The first request gave the folder with a trailing backslash. Finding the file directly in
    // the folder shows that the backslash was dropped and not made part of a path.
    QVERIFY(QFile::exists(dir.filePath("mixed_case.kvbox")));
    QVERIFY(QFile::exists(dir.filePath("mixed_case.lock")));

    auto later = openBox("MIXED_CASE", dir.path());
    QCOMPARE(later.get(), first.value().get());
    // Three requests in different spellings leave one box file and one lock.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"mixed_case.kvbox", "mixed_case.lock"}));
}

void TestBoxStore::failedOpenIsForgotten() {
    QTemporaryDir dir;
    // A plain file where a folder is needed makes the path impossible, so the opening fails
    // whatever rights the user has.
    writeFile(dir.filePath("plain-file"), "x");
    auto failing = startOpen("retried", dir.filePath("plain-file/sub"));
    QVERIFY(test::waitSettled(failing));
    QVERIFY(failing.hasError());
    QVERIFY(!BoxStore::instance().isOpen("retried"));

    // A remembered failure would come back here. The same name in a usable folder has to start a
    // fresh attempt.
    auto box = openBox("retried", dir.path());
    QVERIFY(box);
    QVERIFY(BoxStore::instance().isOpen("retried"));
}

void TestBoxStore::compactionThreshold_data() {
    QTest::addColumn<int>("liveKeys");
    QTest::addColumn<int>("rewrites");
    QTest::addColumn<bool>("compacted");
    // More than 60 obsolete frames, and more than 15 % of the live keys.
    QTest::newRow("1 key, 60 rewrites") << 1 << 60 << false;
    // Both limits must be exceeded. With few keys the 60 decides; at 400 keys 15 % is also 60, and
    // at 500 it is 75, so there 75 rewrites are still too few and 76 are enough.
    QTest::newRow("1 key, 61 rewrites") << 1 << 61 << true;
    QTest::newRow("400 keys, 60 rewrites") << 400 << 60 << false;
    QTest::newRow("400 keys, 61 rewrites") << 400 << 61 << true;
    QTest::newRow("500 keys, 75 rewrites") << 500 << 75 << false;
    QTest::newRow("500 keys, 76 rewrites") << 500 << 76 << true;
}

void TestBoxStore::compactionThreshold() {
    QFETCH(int, liveKeys);
    QFETCH(int, rewrites);
    QFETCH(bool, compacted);
    QTemporaryDir dir;
    auto box = openBox("threshold", dir.path());
    QVERIFY(box);

    BoxEntries all;
    // The padding gives all keys the same length, for example "key0007". Each key is written once,
    // so the batch leaves nothing obsolete.
    for (int i = 0; i < liveKeys; ++i) all.emplace_back(QString("key%1").arg(i, 4, 10, QChar('0')), "initial");
    QVERIFY(test::waitSettled(box->putAll(all)));
    const qint64 initialSize = QFileInfo(box->filePath()).size();
    // "v" and "w" are both one byte long, so this size holds for every rewrite.
    const qint64 rewriteFrame = BoxFrameCodec::encode("key0000", "v").size();
    for (int i = 0; i < rewrites; ++i) {
        // The values alternate so that the last write can be told from the one before: 61 rewrites
        // end with i = 60 and "v", 60 rewrites with i = 59 and "w".
        auto write = box->put("key0000", i % 2 ? "w" : "v");
        QVERIFY(test::waitSettled(write));
        QVERIFY(!write.hasError());
    }
    // Read straight after the last write has settled, so a compaction that this write made due
    // must be finished before the write reports back.
    const qint64 size = QFileInfo(box->filePath()).size();
    if (compacted) {
        // Only the live frames remain, the rewritten key's frame among them.
        QCOMPARE(size, initialSize - BoxFrameCodec::encode("key0000", "initial").size() + rewriteFrame);
        QCOMPARE(box->obsoleteFrames(), 0);
    } else {
        // Without compaction the file only grows. Each rewrite leaves one older frame of the same
        // key behind, so the count equals the number of rewrites.
        QCOMPARE(size, initialSize + rewrites * rewriteFrame);
        QCOMPARE(box->obsoleteFrames(), rewrites);
    }
    QCOMPARE(box->fileEnd(), size);
    QVERIFY(!QFile::exists(box->compactionFilePath()));

    BoxStore::instance().close("threshold");
    auto again = openBox("threshold", dir.path());
    QVERIFY(again);
    QCOMPARE(again->length(), qsizetype(liveKeys));
    QCOMPARE(*again->get("key0000"), QString((rewrites - 1) % 2 ? "w" : "v"));
    // With a single key there is no "key0001", and get() would have nothing to dereference.
    if (liveKeys > 1) QCOMPARE(*again->get("key0001"), QString("initial"));
}

void TestBoxStore::compactionCopiesLiveFramesInFileOrder() {
    QTemporaryDir dir;
    auto box = openBox("compact", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->put("a", "1")));
    QVERIFY(test::waitSettled(box->put("b", "22")));
    QVERIFY(test::waitSettled(box->put("a", "x")));
    // Frames larger than one 64000-byte chunk are copied whole.
    const QString big(150000, QLatin1Char('q'));
    QVERIFY(test::waitSettled(box->put("c", big)));
    // Makes the large frame obsolete, so the copy has to skip a piece bigger than a chunk. The
    // large value under "big" then has to be carried over in several chunks.
    QVERIFY(test::waitSettled(box->put("c", "333")));
    QVERIFY(test::waitSettled(box->put("big", big)));

    auto compacting = box->compact();
    QVERIFY(test::waitSettled(compacting));
    QCOMPARE(test::settledError(compacting), QString());
    // The survivors keep their order in the file: "b", the second "a", the second "c", then "big".
    // The first "a" and the large "c" are gone.
    QCOMPARE(readFile(box->filePath()), kB22 + kAx + kC333 + BoxFrameCodec::encode("big", big));
    QCOMPARE(box->obsoleteFrames(), 0);

    // The recorded offsets are the new ones: a second compaction after one
    // more rewrite keeps every frame intact.
    QVERIFY(test::waitSettled(box->put("b", "22")));
    QVERIFY(test::waitSettled(box->compact()));
    // The rewritten "b" moved from the front to the end, as its newest frame was the last one
    // written. Wrong offsets after the first compaction would garble this result.
    QCOMPARE(readFile(box->filePath()), kAx + kC333 + BoxFrameCodec::encode("big", big) + kB22);
}

void TestBoxStore::compactionOfShortenedFileFails() {
    QTemporaryDir dir;
    auto box = openBox("shortened", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->putAll({{"a", "1"}, {"b", "22"}, {"a", "x"}})));
    // The two live frames need 18 and 17 bytes, so 20 cannot hold both, and the copy runs into the
    // end of the file.
    QVERIFY(QFile::resize(box->filePath(), 20));  // someone else cut the file

    auto compacting = box->compact();
    QVERIFY(test::waitSettled(compacting));
    QCOMPARE(test::settledError(compacting), QString("Could not compact box: Unexpected EOF."));
    QVERIFY(!QFile::exists(box->compactionFilePath()));
    // A failed compaction removes its own half-made file and leaves the box file as it found it,
    // here still 20 bytes.
    QCOMPARE(QFileInfo(box->filePath()).size(), qint64(20));
}

// Writes one key 61 times: the next rewrite makes the box due for
// compaction (more than 60 replaced frames).
static void rewriteUntilAlmostDue(Box& box) {
    // The first write replaces nothing, so one more write than the limit leaves exactly the limit
    // in obsolete frames. A failed check returns only from this helper, not from the calling test.
    for (int i = 0; i < Box::kCompactionMinObsolete + 1; ++i) QVERIFY(test::waitSettled(box.put("a", "1")));
    QCOMPARE(box.obsoleteFrames(), Box::kCompactionMinObsolete);
}

void TestBoxStore::failedCompactionAfterAWriteIsLoggedAndRetried() {
    QTemporaryDir dir;
    auto box = openBox("retry_compaction", dir.path());
    QVERIFY(box);
    rewriteUntilAlmostDue(*box);
    // A folder where the compaction file goes makes every compaction fail.
    QVERIFY(QDir().mkdir(box->compactionFilePath()));

    test::LogCapture log;
    // The value is on disk before the compaction is tried, so the caller sees success. The failed
    // compaction goes to the log only.
    auto first = box->put("a", "x");
    QVERIFY(test::waitSettled(first));
    QCOMPARE(test::settledError(first), QString());
    const QStringList failures = log.plainMessages().filter("Could not compact box \"retry_compaction\"");
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].contains("will try again later: Could not compact box: "), qPrintable(failures[0]));
    // The count must stay above the limit after the failure, because it is what makes the next
    // write try again.
    QCOMPARE(box->obsoleteFrames(), Box::kCompactionMinObsolete + 1);

    // Later writes succeed too, and each tries the compaction again.
    auto second = box->put("b", "22");
    // "b" is a new key and adds no obsolete frame. The attempt is repeated because the box is
    // still due, not because this write made it so.
    QVERIFY(test::waitSettled(second));
    QCOMPARE(test::settledError(second), QString());
    QCOMPARE(log.plainMessages().filter("Could not compact box \"retry_compaction\"").size(), 2);
    QCOMPARE(describe(*box), (QStringList{"a=x", "b=22"}));

    // Once the obstacle is gone, the next write compacts.
    QVERIFY(QDir().rmdir(box->compactionFilePath()));
    QVERIFY(test::waitSettled(box->put("c", "333")));
    QCOMPARE(box->obsoleteFrames(), 0);
    // One frame per key, in the order of their last writes; the whole run of old "a" frames is
    // gone.
    QCOMPARE(readFile(box->filePath()), kAx + kB22 + kC333);
    QCOMPARE(box->fileEnd(), qint64(readFile(box->filePath()).size()));
    BoxStore::instance().close("retry_compaction");
    auto again = openBox("retry_compaction", dir.path());
    QVERIFY(again);
    QCOMPARE(describe(*again), (QStringList{"a=x", "b=22", "c=333"}));
}

void TestBoxStore::failedSwitchToTheCompactedFileKeepsTheOldFile_data() {
    QTest::addColumn<int>("step");
    QTest::newRow("the compacted file cannot be opened") << int(BoxCompactionStep::reopen);
    QTest::newRow("the compacted file cannot replace the box file") << int(BoxCompactionStep::replace);
}

void TestBoxStore::failedSwitchToTheCompactedFileKeepsTheOldFile() {
    QFETCH(int, step);
    QTemporaryDir dir;
    auto box = openBox("switch", dir.path());
    QVERIFY(box);
    rewriteUntilAlmostDue(*box);
    const QByteArray before = readFile(box->filePath());
    // Optional so that the failing steps can be taken out halfway through the test, by reset(),
    // while the box stays open.
    std::optional<test::InstalledSeam<BoxCompactionFiles>> failing;
    failing.emplace(boxCompactionSeam(), std::make_shared<FailingCompactionFiles>(BoxCompactionStep(step)));

    auto compacting = box->compact();
    QVERIFY(test::waitSettled(compacting));
    // A compaction asked for directly reports its failure to the caller, unlike one that follows a
    // write. Only the start is compared, because the rest differs with the step that failed.
    QVERIFY(test::settledError(compacting).startsWith("Could not compact box: could not "));
    QVERIFY(!QFile::exists(box->compactionFilePath()));
    QCOMPARE(readFile(box->filePath()), before);

    // The write that makes the box due succeeds; it and the next one go
    // into the old file, at its end.
    auto due = box->put("a", "x");
    QVERIFY(test::waitSettled(due));
    QCOMPARE(test::settledError(due), QString());
    QCOMPARE(box->obsoleteFrames(), Box::kCompactionMinObsolete + 1);
    QVERIFY(test::waitSettled(box->put("c", "333")));
    // If the box had kept a handle to the discarded compaction file, or a position in it, these
    // two frames would be missing here or sit in the wrong place.
    QCOMPARE(readFile(box->filePath()), before + kAx + kC333);
    QCOMPARE(box->fileEnd(), qint64(before.size() + kAx.size() + kC333.size()));
    QVERIFY(!QFile::exists(box->compactionFilePath()));
    QCOMPARE(describe(*box), (QStringList{"a=x", "c=333"}));

    failing.reset();
    // The disk steps work again and the box is still due, so this ordinary write brings the
    // compaction with it.
    QVERIFY(test::waitSettled(box->put("b", "22")));
    QCOMPARE(box->obsoleteFrames(), 0);
    QCOMPARE(readFile(box->filePath()), kAx + kC333 + kB22);
    BoxStore::instance().close("switch");
    auto again = openBox("switch", dir.path());
    QVERIFY(again);
    QCOMPARE(describe(*again), (QStringList{"a=x", "b=22", "c=333"}));
}

void TestBoxStore::clearEmptiesFile() {
    QTemporaryDir dir;
    auto box = openBox("cleared", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->putAll({{"a", "1"}, {"b", "22"}, {"a", "x"}})));
    auto clearing = box->clear();
    QVERIFY(test::waitSettled(clearing));
    QVERIFY(!clearing.hasError());
    // Clearing empties the file itself instead of appending deletion frames, and the end mark goes
    // back to 0. The next write must therefore start at the first byte.
    QCOMPARE(QFileInfo(box->filePath()).size(), qint64(0));
    QCOMPARE(box->length(), qsizetype(0));
    QCOMPARE(box->obsoleteFrames(), 0);
    QCOMPARE(box->fileEnd(), qint64(0));
    QVERIFY(test::waitSettled(box->put("a", "1")));
    QCOMPARE(readFile(box->filePath()), kA1);
}

void TestBoxStore::failedWriteRollsBack() {
    QTemporaryDir dir;
    auto box = openBox("rollback", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->put("a", "1")));

    // A file-size limit makes the write stop part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, since a process may raise that again up to the hard limit
    // without special rights. The signal is ignored above because its default action would end the
    // process instead of letting the write fail.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Leaves room for 10 bytes after the 17 already there. The first frame of the batch needs 17,
    // so the write breaks off inside it.
    limited.rlim_cur = rlim_t(kA1.size() + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto failing = box->putAll({{"a", "x"}, {"b", "22"}, {"c", "333"}});
    // Lifted at once because the limit holds for every file the process writes. The test relies on
    // putAll() doing its writing before it returns; a later write would no longer meet the limit.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QVERIFY(test::waitSettled(failing));
    QVERIFY(test::settledError(failing).startsWith("Could not write to box \"rollback\""));
    // Memory goes back as well: "a" has its old value again, and "b" and "c" are gone as if the
    // batch had never been given.
    QCOMPARE(describe(*box), QStringList{"a=1"});
    QCOMPARE(box->obsoleteFrames(), 0);
    // The partial bytes are cut off and the end mark is back at 17. Otherwise the next frame would
    // follow a torn one and be lost at the next opening.
    QCOMPARE(box->fileEnd(), qint64(kA1.size()));
    QCOMPARE(readFile(box->filePath()), kA1);

    QVERIFY(test::waitSettled(box->put("c", "333")));
    QCOMPARE(readFile(box->filePath()), kA1 + kC333);
    BoxStore::instance().close("rollback");
    auto again = openBox("rollback", dir.path());
    QVERIFY(again);
    QCOMPARE(describe(*again), (QStringList{"a=1", "c=333"}));
}

void TestBoxStore::secondProcessCannotOpenLockedBox() {
    QTemporaryDir dir;
    auto box = openBox("shared_box", dir.path());
    QVERIFY(box);
    QVERIFY(test::waitSettled(box->put("a", "1")));

    // Runs the probe to its end and hands back its exit code and what it printed, or -1 if it
    // takes longer than 20 seconds. The name is spelt with capitals on purpose: the lock must hold
    // for the lower-cased name.
    auto runProbe = [&](QString* output) {
        QProcess probe;
        probe.start(QStringLiteral(KALVO_BOX_LOCK_PROBE), {dir.path(), "Shared_Box"});
        if (!probe.waitForFinished(20000)) return -1;
        *output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
        return probe.exitCode();
    };
    QString output;
    // 1 means that the opening failed; wrong arguments would give 2. The printed text then shows
    // that the lock was the reason.
    QCOMPARE(runProbe(&output), 1);
    QCOMPARE(output, QString("The box \"shared_box\" is already open in another process."));
    // The refused process must not have changed the file, not even by a recovery.
    QCOMPARE(readFile(box->filePath()), kA1);

    // Once this process lets go, the other one opens the box.
    BoxStore::instance().close("shared_box");
    QCOMPARE(runProbe(&output), 0);
    QCOMPARE(output, QString("opened"));

    // A closed box takes no more writes.
    auto late = box->put("b", "2");
    // The pointer still keeps the box object alive after the close, but the write has to settle
    // with an error: the other process may have opened the file in the meantime.
    QVERIFY(test::waitSettled(late));
    QCOMPARE(test::settledError(late), QString("The box \"shared_box\" is closed."));
}

KALVO_CORE_TEST_MAIN(TestBoxStore)
#include "test_box_store.moc"
