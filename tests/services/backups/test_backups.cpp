// The backup service over a real clinic on disk: the archive's listing and
// bytes, the due rule and the clean-up, overlapping due checks, a restore
// round trip, a copy failure in the middle of a restore, hostile entry
// names, a backup taken while records are written, and which files the
// service may delete.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <zip.h>

#include "core/database/sqlite_connection.h"
#include "database/unusable_database.h"
#include "core/errors.h"
#include "services/backups/backup_rules.h"
#include "services/backups/durable_files.h"
#include "services/backups/interrupted_work.h"
#include "services/backups/restore_swap.h"
#include "services/backups/zip_archive.h"
#include "services/backups/backup_fixture.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;
using test::BackupClinic;

namespace {

// The method is kept as libzip's compression number, so a test can hold it against ZIP_CM_STORE.
struct EntryStat {
    QString name;
    int method;
};

// Walks the central listing by index, so the result keeps the order in which the entries stand in
// the archive. An archive that cannot be opened ends the whole run through qFatal, because QVERIFY
// cannot leave a function that returns a value.
std::vector<EntryStat> entries(const QString& archive) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z) qFatal("cannot open %s", qPrintable(archive));
    std::vector<EntryStat> out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        // The name in st points into memory owned by the open archive. It is turned into a QString
        // inside the loop, before the archive is closed.
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        out.push_back({QString::fromUtf8(st.name), int(st.comp_method)});
    }
    // Closes the archive without writing anything back, which suits one opened for reading.
    zip_discard(z);
    return out;
}

// Unpacks the whole archive through the service's own extractZip and reads one file from the
// result. The bytes are returned by value, so they outlive the temporary folder, which goes when
// the function returns.
QByteArray entryBytes(const QString& archive, const QString& name) {
    QTemporaryDir out;
    extractZip(archive, out.path());
    return test::fileBytes(QDir(out.path()).filePath(name));
}

// Writes an archive with the given entries (name -> bytes) as it stands,
// hostile names included.
void writeRawZip(const QString& path, const QList<QPair<QString, QByteArray>>& files) {
    int code = 0;
    // ZIP_TRUNCATE starts an archive afresh if the path already holds one, so no earlier entries
    // mix with the given ones.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) qFatal("cannot create %s", qPrintable(path));
    for (const auto& [name, bytes] : files) {
        // The extra byte keeps the allocation above zero for an entry without content, such as the
        // empty database file in archivesThatAreNoBackups. Only the real size is copied and handed
        // on.
        void* copy = malloc(size_t(bytes.size()) + 1);
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        // The last argument, 1, gives the buffer to libzip, which releases it with free(); that is
        // why it comes from malloc. libzip reads it only when the archive is closed, so it must
        // not be freed here.
        zip_source_t* source = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
        if (zip_file_add(z, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            qFatal("cannot add %s: %s", qPrintable(name), zip_strerror(z));
    }
    // This is where libzip really writes the archive. Before this call the entries are only
    // queued, so a full disk or a bad path shows up here.
    if (zip_close(z) != 0) qFatal("cannot write %s", qPrintable(path));
}

// Finds the working folders the service has left behind. It looks where initTestCase has pointed
// TMPDIR, so folders of other programs do not disturb the count.
QStringList tempFolders(const QString& prefix) {
    return QDir(paths::tempDir()).entryList({prefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Fills in a fixed description and a size of 1, since the due check and the clean-up tests vary
// only the name, time, kind and path.
BackupInfo entry(const QString& name, qint64 timestamp, bool automatic, const QString& path) {
    return BackupInfo{name, QStringLiteral("d"), timestamp, path, 1, automatic};
}

// A disk that fills up part-way through the first write: half of it is
// written, and the rest is refused as a full disk refuses it.
class FillingDisk : public FileWrites {
public:
    // The first call is a short write, not an error: for 100 bytes it writes 50 and returns 50. A
    // caller has to come back for the other 50, and that call gets the ENOSPC. Code that ignored
    // the returned count would take the half-written file for a whole one.
    ssize_t write(int fd, const void* data, size_t size) override {
        // exchange returns the old value and sets the flag in one step, so just one call counts as
        // the first even if writes come from several threads.
        if (_full.exchange(true)) {
            errno = ENOSPC;
            return -1;
        }
        // For a one-byte request size / 2 is 0, and the lower bound of 1 turns it into a write
        // that still makes progress.
        return ::write(fd, data, std::max<size_t>(1, size / 2));
    }

private:
    std::atomic<bool> _full{false};
};

// A copier that fails from its `failAt`-th copy on.
class FailingCopier : public BackupFileCopier {
public:
    // The count starts at 1: with 1 the very first copy fails, with 2 the first copy goes through
    // the real copier and the second one fails.
    explicit FailingCopier(int failAt) : _failAt(failAt) {}
    void copy(const QString& from, const QString& to) override {
        // The count runs over the copier's whole life and is not reset, so every copy after the
        // first failure fails too.
        if (++_calls >= _failAt) {
            // Half a file, as a full disk would leave it.
            test::writeBytes(to, test::fileBytes(from).left(3));
            // The text matters: the restore tests look for it behind the service's own prefix in
            // the log.
            throw KalvoError(QStringLiteral("No space left on device"));
        }
        PlainFileCopier().copy(from, to);
    }

private:
    int _failAt;
    std::atomic<int> _calls{0};
};

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data fills the table
// of rows for the slot it is named after. initTestCase and cleanupTestCase are the exception: they
// run once, before the first test and after the last, wherever they are declared. Tests that work
// on disk build their own BackupClinic, so they do not depend on each other's order.
class TestBackups : public QObject {
    Q_OBJECT

private slots:
    void archiveHoldsTheDatabaseThePhotosAndTheMetadata() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        // createBackup returns a pending result; settledValue waits for it. What comes out is an
        // optional, empty when the backup failed, so it is checked before it is read.
        const auto made = test::settledValue(service.createBackup(QStringLiteral("fixture")));
        QVERIFY(made);
        const QString archive = clinic.backups() + "/fixture.kalvobackup";
        QCOMPARE(made->filePath, archive);
        QCOMPARE(made->size, QFileInfo(archive).size());
        // The service reads the fixture's clock, which stands still at the start time. That is
        // what makes exact comparison of timestamps, names and JSON possible here.
        QCOMPARE(made->timestamp, BackupClinic::startTime().toMSecsSinceEpoch());

        QStringList names;
        for (const EntryStat& e : entries(archive)) {
            names << e.name;
            // Photos are stored as they are; deflating them gains nothing.
            if (e.name.startsWith("files/")) QCOMPARE(e.method, int(ZIP_CM_STORE));
        }
        // Compares the order as well as the set: the names come in sorted order, and folders have
        // no entries of their own.
        QCOMPARE(names, (QStringList{"backup_metadata.json", "database/kalvo_clinic.db", "database/version.txt",
                                     "files/appointments/a1/xray_5e6f7a8b.png", "files/patients/p1/face_1a2b3c4d.jpg",
                                     "files/thumbnails/thumb_face_1a2b3c4d.jpg",
                                     "files/thumbnails/thumb_xray_5e6f7a8b.png"}));
        const QString stamp = QString::number(BackupClinic::startTime().toMSecsSinceEpoch());
        // The comparison is byte for byte, so it also pins the order of the fields and the absence
        // of spaces. The version is a whole number here, while version.txt holds the same 8 as
        // plain text.
        QCOMPARE(entryBytes(archive, "backup_metadata.json"),
                 QByteArray(R"({"name":"fixture","description":"Manual backup","timestamp":)") + stamp.toLatin1() +
                     R"(,"isAutomatic":false,"version":8})");
        QCOMPARE(entryBytes(archive, "database/version.txt"), QByteArray("8"));
        QCOMPARE(entryBytes(archive, "files/patients/p1/face_1a2b3c4d.jpg"),
                 test::fileBytes(clinic.photos() + "/patients/p1/face_1a2b3c4d.jpg"));

        // The history entry repeats the metadata and adds the full path and size of the finished
        // archive, so it can only be composed once the archive is on disk.
        QCOMPARE(test::fileBytes(clinic.backups() + "/backup_history.json"),
                 QByteArray(R"([{"name":"fixture","description":"Manual backup","timestamp":)") + stamp.toLatin1() +
                     R"(,"filePath":")" + archive.toUtf8() + R"(","size":)" + QByteArray::number(made->size) +
                     R"(,"isAutomatic":false}])");
        // A new service has automatic backups on, every 7 days, with at most 10 archives. The due
        // and clean-up tests that do not set these values rest on them. The last backup time has
        // moved to the stamp of the backup just made.
        QCOMPARE(QString::fromStdString(service.toJson().dump()),
                 QString(R"({"autoBackupEnabled":true,"autoBackupFrequency":7,"maxBackups":10,"lastBackupTime":)") +
                     stamp + "}");
        // Readable by this user alone.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Masks out the owner's bits, so the check is only about group and others and does not
        // care which rights the owner has.
        QCOMPARE(QFileInfo(archive).permissions() & others, QFileDevice::Permissions());
        // The staging folder must be gone by the time the result settles, without further waiting.
        QVERIFY(tempFolders("kalvo_backup_").isEmpty());
    }

    void automaticBackupNames_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("automatic") << true << "auto_backup_2026-03-02_10-00-00" << "Automatic backup";
        QTest::newRow("manual") << false << "manual_backup_2026-03-02_10-00-00" << "Manual backup";
    }
    void automaticBackupNames() {
        QFETCH(bool, automatic);
        QFETCH(QString, name);
        QFETCH(QString, description);
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        // An empty name and description make the service derive both: the kind chooses the prefix
        // and the description, and the fixture's clock supplies 2026-03-02 10:00:00, written with
        // dashes.
        const auto made = test::settledValue(service.createBackup(QString(), QString(), automatic));
        QVERIFY(made);
        QCOMPARE(made->name, name);
        QCOMPARE(made->description, description);
        QVERIFY(QFileInfo::exists(clinic.backups() + "/" + name + ".kalvobackup"));
    }

    void dueCheckAfterTheNewestBackup_data() {
        QTest::addColumn<qint64>("sinceLastMs");
        QTest::addColumn<bool>("due");
        // Seven days to match the default frequency, which the test leaves unchanged.
        const qint64 week = 7 * backup_rules::kDayMs;
        // The limit counts as due: elapsed time equal to the frequency makes a backup, one
        // millisecond less does not.
        QTest::newRow("exactly 7 days") << week << true;
        QTest::newRow("a millisecond less") << week - 1 << false;
        QTest::newRow("8 days") << week + backup_rules::kDayMs << true;
        QTest::newRow("the same minute") << qint64(60000) << false;
        // The newest backup lies three days in the future. The elapsed time is then negative,
        // which is below seven days, so no backup is made.
        QTest::newRow("clock set back") << -qint64(3 * backup_rules::kDayMs) << false;
    }
    void dueCheckAfterTheNewestBackup() {
        QFETCH(qint64, sinceLastMs);
        QFETCH(bool, due);
        BackupClinic clinic;
        clinic.fill();
        const qint64 last = BackupClinic::startTime().toMSecsSinceEpoch();
        QDir().mkpath(clinic.backups());
        // The history is written before the service exists, so initialize finds it as a former run
        // would have left it. The archive it names is not created, and the counts below show that
        // the entry stays in the list all the same.
        test::writeBytes(clinic.backups() + "/backup_history.json",
                         backup_history::encode({entry("old", last, true, clinic.backups() + "/old.kalvobackup")}));
        // The clock has to be moved before initialize, because the due check happens inside that
        // call.
        clinic.now = BackupClinic::startTime().addMSecs(sinceLastMs);
        LocalBackupService service;
        test::settledVoid(service.initialize());
        QCOMPARE(int(service.history().size()), due ? 2 : 1);
        // When no backup is due, the time still comes out as that of the old entry: initialize
        // takes it from the loaded history, as the service itself starts without one.
        QCOMPARE(service.lastBackupTime, due ? clinic.now.toMSecsSinceEpoch() : last);
        // The list is newest first, so the backup just made stands at the front.
        if (due) QVERIFY(service.history().front().isAutomatic);
    }

    // With no history and no stored time there is nothing to measure from, and the backup counts
    // as due at once.
    void firstStartMakesAnAutomaticBackup() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        test::settledVoid(service.initialize());
        QCOMPARE(int(service.history().size()), 1);
        QCOMPARE(service.history().front().name, QStringLiteral("auto_backup_2026-03-02_10-00-00"));
    }

    void twoOverlappingDueChecksMakeOneBackup() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        const Pending<void> first = service.initialize();
        // Called while the first call is still pending. Without a guard both would see an empty
        // history and both would find a backup due.
        const Pending<void> second = service.initialize();
        test::settledVoid(first);
        test::settledVoid(second);
        // The history is the sharper of the two checks. With the clock standing still, two backups
        // would share the name auto_backup_2026-03-02_10-00-00, and the second file would simply
        // replace the first.
        QCOMPARE(int(service.history().size()), 1);
        QCOMPARE(QDir(clinic.backups()).entryList({"*.kalvobackup"}, QDir::Files).size(), 1);
    }

    // What quitting waits on before the database closes: it settles once a
    // backup asked for just before has ended whole, recorded, with its
    // staging folder gone; with nothing under way it is settled at once.
    void finishRunningSettlesOnceTheBackupUnderWayHasEnded() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        QVERIFY(service.finishRunning().isSettled());
        const Pending<std::optional<BackupInfo>> made = service.createBackup(QStringLiteral("at_quit"));
        // Asked for twice while the backup runs, to show that several callers can wait on the same
        // work.
        const Pending<void> first = service.finishRunning();
        const Pending<void> second = service.finishRunning();
        // Checked before the test waits for anything, so the backup cannot have ended yet.
        QVERIFY(!first.isSettled());
        QVERIFY(test::waitSettled(first, 30000));
        // The test waited only for the first call. The second one and the backup itself must be
        // settled by then, so a caller that goes on to close the database does not cut the backup
        // short.
        QVERIFY(second.isSettled());
        QVERIFY(made.isSettled());
        QCOMPARE(int(service.history().size()), 1);
        QVERIFY(QFileInfo(clinic.backups() + "/at_quit.kalvobackup").isFile());
        QVERIFY(tempFolders("kalvo_backup_").isEmpty());
        QVERIFY(service.finishRunning().isSettled());
    }

    void historyThatIsNotAListIsEmptyAndKeepsTheStoredTime() {
        BackupClinic clinic;
        QDir().mkpath(clinic.backups());
        // Valid JSON of the wrong shape: it parses, but an object stands where an array of entries
        // is expected.
        test::writeBytes(clinic.backups() + "/backup_history.json", "{\"not\":\"a list\"}");
        LocalBackupService service;
        // Must be off here. The stored time of 1234 ms is far more than seven days before the
        // clinic's clock, so a due check would make a backup and change both values the test looks
        // at.
        service.autoBackupEnabled = false;
        service.lastBackupTime = 1234;
        test::LogCapture log;
        test::settledVoid(service.initialize());
        QVERIFY(service.history().empty());
        // With no entries to take a time from, the stored one has to stay; a reset to 0 would lose
        // the record of the last backup.
        QCOMPARE(service.lastBackupTime, qint64(1234));
        QVERIFY(log.containsPlain("Error loading backup history: "));
    }

    // The rows pin how the maximum is shared when both kinds exist: 10 gives 7 automatic and 3
    // manual, 3 gives 2 and 1, 1 gives 0 and 1. With a single kind the whole maximum belongs to
    // it, so 11 automatic archives lose just one. The shares apply only once the total is above
    // the maximum: 8 automatic and 2 manual make 10, and nothing goes although 8 is more than 7.
    void cleanupChoosesTheOldestOfEachKind_data() {
        QTest::addColumn<int>("automatic");
        QTest::addColumn<int>("manual");
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("deleted");
        // Names are kind + age rank: a1 is the newest automatic archive.
        QTest::newRow("11 automatic") << 11 << 0 << 10 << QStringList{"a11"};
        QTest::newRow("9 automatic, 2 manual") << 9 << 2 << 10 << QStringList{"a8", "a9"};
        QTest::newRow("10 manual, 1 automatic") << 1 << 10 << 10
                                                << QStringList{"m4", "m5", "m6", "m7", "m8", "m9", "m10"};
        QTest::newRow("max 3 with manual") << 3 << 2 << 3 << QStringList{"a3", "m2"};
        QTest::newRow("max 1 with manual") << 2 << 1 << 1 << QStringList{"a1", "a2"};
        QTest::newRow("at the maximum") << 8 << 2 << 10 << QStringList{};
    }
    void cleanupChoosesTheOldestOfEachKind() {
        QFETCH(int, automatic);
        QFETCH(int, manual);
        QFETCH(int, max);
        QFETCH(QStringList, deleted);
        std::vector<BackupInfo> history;
        // Interleaved in time, listed oldest first to show the sort.
        for (int i = std::max(automatic, manual); i >= 1; --i) {
            // Times fall by 2 per rank, with the manual archive one later than the automatic one
            // of the same rank: a1 is 998, m1 is 999, a2 is 996, m2 is 997. The path equals the
            // name, so the returned paths can be compared with the names in the table.
            if (i <= automatic) history.push_back(entry("a" + QString::number(i), 1000 - 2 * i, true, "a" + QString::number(i)));
            if (i <= manual) history.push_back(entry("m" + QString::number(i), 1000 - 2 * i + 1, false, "m" + QString::number(i)));
        }
        QStringList got = backup_rules::pathsToCleanUp(history, max);
        // The order of deletion is not part of the rule, so both lists are sorted. The expected
        // one needs it too, since as text m10 comes before m4.
        got.sort();
        deleted.sort();
        QCOMPARE(got, deleted);
    }

    void cleanupDeletesOnlyOurOwnArchives() {
        BackupClinic clinic;
        clinic.fill();
        QDir().mkpath(clinic.backups());
        QTemporaryDir elsewhere;
        std::vector<BackupInfo> history;
        // Ten old automatic archives: 3 of ours, then files that are not.
        const QStringList foreign = {elsewhere.path() + "/precious.kalvobackup", clinic.backups() + "/notes.txt",
                                     clinic.documents() + "/thesis.kalvobackup"};
        // Three ways of not being ours: the right ending in an unrelated folder, the right folder
        // with another ending, and the right ending in the documents folder.
        for (const QString& path : foreign) test::writeBytes(path, "keep me");
        // The time grows with the index, so e0 is the oldest. The three foreign files are thus the
        // first that the clean-up picks.
        for (int i = 0; i < 10; ++i) {
            const QString path = i < 3 ? foreign[i] : clinic.backups() + "/auto" + QString::number(i) + ".kalvobackup";
            if (i >= 3) test::writeBytes(path, "old archive");
            history.push_back(entry("e" + QString::number(i), 1000 + i, true, path));
        }
        test::writeBytes(clinic.backups() + "/backup_history.json", backup_history::encode(history));
        LocalBackupService service;
        // Off so that initialize only loads the list. Entries from the first seconds of 1970 would
        // otherwise make an automatic backup due and shift the counts.
        service.autoBackupEnabled = false;
        service.maxBackups = 3;
        test::settledVoid(service.initialize());
        // The clean-up runs as part of making a backup. Ten automatic entries and the new manual
        // one exceed the maximum of 3, so 2 automatic and 1 manual remain.
        QVERIFY(test::settledValue(service.createBackup(QStringLiteral("new"))));

        // With a manual archive, 2 automatic ones stay; the older ones that
        // are not ours only leave the list.
        for (const QString& path : foreign) QCOMPARE(test::fileBytes(path), QByteArray("keep me"));
        QStringList kept;
        for (const BackupInfo& info : service.history()) kept << info.name;
        // Entries e0 to e7 have left the list. For e3 to e7 the file went as well, which the
        // folder listing below confirms; for e0 to e2 only the entry did.
        QCOMPARE(kept, (QStringList{"new", "e9", "e8"}));
        QCOMPARE(QDir(clinic.backups()).entryList({"*.kalvobackup"}, QDir::Files),
                 (QStringList{"auto8.kalvobackup", "auto9.kalvobackup", "new.kalvobackup"}));

        // Asking for the deletion directly meets the same rule as the clean-up: a path outside the
        // backup folder is refused and the file stays.
        QVERIFY(!service.deleteBackup(foreign[0]));
        QVERIFY(QFileInfo::exists(foreign[0]));
        // Here the folder and the ending are right but there is no such file, and the answer is
        // false as well.
        QVERIFY(!service.deleteBackup(clinic.backups() + "/missing.kalvobackup"));
        QVERIFY(service.deleteBackup(clinic.backups() + "/auto8.kalvobackup"));
        QCOMPARE(int(service.history().size()), 2);
    }

    void sameNameTwiceReplacesTheFileAndDeleteDropsBothEntries() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        QVERIFY(test::settledValue(service.createBackup(QStringLiteral("twice"))));
        // Moves the clock so that the two entries differ in time although they share name and
        // path.
        clinic.now = clinic.now.addSecs(5);
        QVERIFY(test::settledValue(service.createBackup(QStringLiteral("twice"))));
        // The second archive has replaced the first on disk, but the history keeps one entry per
        // backup made. Both point to the same file.
        QCOMPARE(int(service.history().size()), 2);
        // Entries are dropped by path, so one deletion removes both. An entry left over would list
        // an archive that is gone.
        QVERIFY(service.deleteBackup(clinic.backups() + "/twice.kalvobackup"));
        QVERIFY(service.history().empty());
        QVERIFY(!QFileInfo::exists(clinic.backups() + "/twice.kalvobackup"));
    }

    void backupThatCannotBeFinishedRecordsNothing() {
        BackupClinic clinic;
        clinic.fill();
        // Something that is no archive stands where the archive must go.
        QDir().mkpath(clinic.backups() + "/blocked.kalvobackup/inside");
        LocalBackupService service;
        test::LogCapture log;
        // The archive's path is taken by a folder with something inside, so the finished file
        // cannot take its place. The failure therefore comes at the end of the work, when staging
        // folder and partial archive may already exist.
        QVERIFY(!test::settledValue(service.createBackup(QStringLiteral("blocked"))));
        QVERIFY(service.history().empty());
        // A failed backup must not count as one, or the next due check would wait another seven
        // days.
        QCOMPARE(service.lastBackupTime, qint64(0));
        QVERIFY(log.containsPlain("Error creating backup: "));
        // The cause travels to whoever shows the failure.
        QVERIFY(!service.lastBackupError().isEmpty());
        QVERIFY(log.containsPlain("Error creating backup: " + service.lastBackupError()));
        // Hidden files are included so that a partial archive under a temporary name would show.
        // The history file is absent too, since nothing was recorded.
        QCOMPARE(QDir(clinic.backups()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(clinic.backups()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"blocked.kalvobackup"});
        QVERIFY(tempFolders("kalvo_backup_").isEmpty());
    }

    void backupWithoutADatabaseFails() {
        BackupClinic clinic;
        LocalBackupService service;
        test::LogCapture log;
        // The fixture is not filled, so no database file exists. The failure reaches the caller as
        // an empty result and the reason goes to the log.
        QVERIFY(!test::settledValue(service.createBackup()));
        QVERIFY(log.containsPlain("Error backing up database: Database file not found"));
        QVERIFY(service.history().empty());
    }

    // A damaged database makes no backup: a restore would refuse the
    // archive, and kept as the newest it would push a sound one out. The
    // automatic backup is tried again at the next start.
    void damagedDatabaseMakesNoBackupUntilItIsSound() {
        BackupClinic clinic;
        clinic.fill();
        // Closed before the file is damaged, so that no open connection serves pages from its
        // cache or writes over the damage.
        test::settledVoid(db::DatabaseHelper::close());
        QVERIFY(test::damageTable(clinic.databaseFile(), QStringLiteral("patients")));
        {
            LocalBackupService service;
            test::LogCapture log;
            // initialize settles normally even though its backup fails: a start of the program
            // must not break on it. The reason is found in lastBackupError.
            test::settledVoid(service.initialize());
            QVERIFY(service.history().empty());
            QCOMPARE(service.lastBackupTime, qint64(0));
            // Which database, and SQLite's reason.
            QVERIFY2(service.lastBackupError().startsWith("The clinic database ") &&
                         service.lastBackupError().contains("malformed"),
                     qPrintable(service.lastBackupError()));
            QVERIFY(log.containsPlain("Error creating backup: " + service.lastBackupError()));
            // Neither an archive, nor a partial or hidden file, nor a history file may appear.
            QCOMPARE(QDir(clinic.backups()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
            // A manual one is refused the same way.
            QVERIFY(!test::settledValue(service.createBackup(QStringLiteral("manual"))));
            QVERIFY(service.history().empty());
            QVERIFY(!QFileInfo::exists(clinic.backups() + "/manual.kalvobackup"));
        }
        // Closes the settings box used so far, so that the second service opens it anew as a fresh
        // start would.
        BoxStore::instance().close(LocalBackupService::kBoxName);

        // The next start, with the database sound again.
        test::settledVoid(db::DatabaseHelper::close());
        // Removes each file the helper lists for the database, not just the main one; a leftover
        // journal of the damaged database must not be applied to the new one.
        for (const QString& file : db::DatabaseHelper::getDatabaseFiles()) QVERIFY(QFile::remove(file));
        clinic.addPatient(QStringLiteral("p9"), QStringLiteral("Sound"));
        LocalBackupService next;
        test::settledVoid(next.initialize());
        // The refused attempt left the last backup time at 0, so this start finds a backup due
        // although the clock has not moved.
        QCOMPARE(int(next.history().size()), 1);
        QVERIFY(next.history().front().isAutomatic);
        QVERIFY(QFileInfo(next.history().front().filePath).isFile());
        QCOMPARE(next.lastBackupError(), QString());
    }

    // A disk that fills during the extraction: the log says so in the
    // system's words, and the live data is as it was.
    void fullDiskDuringExtractionNamesIt() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        const auto made = test::settledValue(service.createBackup(QStringLiteral("round")));
        QVERIFY(made);
        // Added after the backup, so the live data differs from the archive. If the restore went
        // through, Cid would be missing at the end.
        clinic.addPatient(QStringLiteral("p3"), QStringLiteral("Cid"));
        // Closing settles the database on disk before its bytes are taken. The same is done before
        // the later comparison, so both are read in the same state.
        test::settledVoid(db::DatabaseHelper::close());
        const auto databaseBefore = test::treeBytes(clinic.databaseFolder());
        const auto photosBefore = test::treeBytes(clinic.photos());

        // Installed only after the backup has been made, so that the extraction and not the backup
        // meets the full disk.
        test::InstalledSeam<FileWrites> disk(fileWritesSeam(), std::make_shared<FillingDisk>());
        test::LogCapture log;
        QVERIFY(!test::settledValue(service.restoreBackup(made->filePath)));
        QVERIFY(log.containsPlain("Error extracting backup: "));
        // The system's text for ENOSPC has to survive from the failed write up to the log line.
        QVERIFY(log.containsPlain(": No space left on device"));
        QVERIFY(!log.containsPlain("Unknown error"));
        test::settledVoid(db::DatabaseHelper::close());
        QCOMPARE(test::treeBytes(clinic.databaseFolder()), databaseBefore);
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        // Stands last because it opens the database again, which could touch the files just
        // compared.
        QCOMPARE(clinic.patientTitles(), (QStringList{"Ann", "Bob", "Cid"}));
    }

    void restoreGivesBackEveryByte() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        const auto made = test::settledValue(service.createBackup(QStringLiteral("round")));
        QVERIFY(made);
        const auto photosBefore = test::treeBytes(clinic.photos());
        const QStringList titlesBefore = clinic.patientTitles();

        // The changes cover each way the live data can drift from the archive: a row added, a row
        // deleted, a photo changed, a photo added and a thumbnail missing. A restore that merely
        // copied over the old files would leave the added photo behind.
        clinic.addPatient(QStringLiteral("p3"), QStringLiteral("Cid"));
        test::settledValue(clinic.database().deleteById(QStringLiteral("patients"), QStringLiteral("p1")));
        test::writeBytes(clinic.photos() + "/patients/p1/face_1a2b3c4d.jpg", "changed");
        test::writeBytes(clinic.photos() + "/patients/p3/new_00000000.jpg", "new photo");
        QFile::remove(clinic.photos() + "/thumbnails/thumb_xray_5e6f7a8b.png");

        int reloads = 0;
        {
            // The subscription lives until the end of this block, so it hears what is announced
            // during the restore and nothing later. The counter it refers to is declared outside
            // and outlives it.
            const Subscription following =
                backupRestored().stream().listen([&reloads](const BackupRestored&) { ++reloads; });
            QVERIFY(test::settledValue(service.restoreBackup(made->filePath)));
        }
        // Exactly one announcement: none would leave open screens on the old data, and a second
        // would make listeners reload twice.
        QCOMPARE(reloads, 1);
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        // The live file must equal the archived entry byte for byte. This is read before
        // patientTitles queries the database.
        QCOMPARE(test::fileBytes(clinic.databaseFile()), entryBytes(made->filePath, "database/kalvo_clinic.db"));
        QCOMPARE(clinic.patientTitles(), titlesBefore);
        QVERIFY(tempFolders("kalvo_restore_").isEmpty());
        // Nothing of the old data is left lying about.
        QCOMPARE(QDir(clinic.databaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // The pattern with the star would also match a folder set aside or staged next to the live
        // one under a longer name.
        QCOMPARE(QDir(clinic.documents()).entryList({"kalvo_files*"}, QDir::Dirs), QStringList{"kalvo_files"});
    }

    void copyFailureInTheMiddleOfARestoreLeavesTheLiveData_data() {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("logged");
        // The switches are the database file, then the photo folder.
        QTest::newRow("the database copy") << 1 << "Error restoring database: No space left on device";
        // By this point the database copy has succeeded. The row shows that a failure with the
        // photos takes the database back as well, so the two stay a matching pair.
        QTest::newRow("the photo folder") << 2 << "Error restoring files: No space left on device";
    }
    void copyFailureInTheMiddleOfARestoreLeavesTheLiveData() {
        QFETCH(int, failAt);
        QFETCH(QString, logged);
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        const auto made = test::settledValue(service.createBackup(QStringLiteral("round")));
        QVERIFY(made);
        clinic.addPatient(QStringLiteral("p3"), QStringLiteral("Cid"));
        test::writeBytes(clinic.photos() + "/patients/p3/new_00000000.jpg", "new photo");
        // The bytes before and after are both taken with the database closed, which makes them
        // comparable.
        test::settledVoid(db::DatabaseHelper::close());
        const auto databaseBefore = test::treeBytes(clinic.databaseFolder());
        const auto photosBefore = test::treeBytes(clinic.photos());

        // Set after the backup, so that copies made for the archive do not use up the count and
        // failAt refers to the restore alone.
        service.setFileCopier(std::make_shared<FailingCopier>(failAt));
        test::LogCapture log;
        QVERIFY(!test::settledValue(service.restoreBackup(made->filePath)));
        QVERIFY(log.containsPlain(logged));
        // Nothing claims to have been restored.
        QVERIFY(!log.containsPlain("Restored database file"));
        test::settledVoid(db::DatabaseHelper::close());
        QCOMPARE(test::treeBytes(clinic.databaseFolder()), databaseBefore);
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        QCOMPARE(clinic.patientTitles(), (QStringList{"Ann", "Bob", "Cid"}));
        QVERIFY(tempFolders("kalvo_restore_").isEmpty());
        QCOMPARE(QDir(clinic.databaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // AllEntries is wider than the folder filter of the successful restore: a stray file with
        // this prefix would be found as well.
        QCOMPARE(QDir(clinic.documents()).entryList({"kalvo_files*"}, QDir::AllEntries), QStringList{"kalvo_files"});
    }

    // Photos kept on another disk through a link: the link stays, and the
    // folder it points to holds the restored photos.
    void photoFolderThatIsALinkStaysALink() {
        BackupClinic clinic;
        clinic.fill();
        LocalBackupService service;
        const auto made = test::settledValue(service.createBackup(QStringLiteral("linked")));
        QVERIFY(made);
        const auto photosBefore = test::treeBytes(clinic.photos());
        QTemporaryDir elsewhere;
        const QString target = elsewhere.path() + "/clinic_photos";
        // The photos move to the other folder first, and the link then takes their old place. The
        // order matters, because the link needs the path to be free.
        QVERIFY(QDir().rename(clinic.photos(), target));
        QVERIFY(QFile::link(target, clinic.photos()));
        localFileStorage().reset();
        // A photo that the archive does not hold, written at the link's target. It has to be gone
        // afterwards, which shows that the restore works on the folder behind the link.
        test::writeBytes(target + "/patients/p3/new_00000000.jpg", "new photo");

        QVERIFY(test::settledValue(service.restoreBackup(made->filePath)));
        QVERIFY(QFileInfo(clinic.photos()).isSymLink());
        // The link must still lead to the same place; a restore that replaced the link with a real
        // folder would bring the photos back to the wrong disk.
        QCOMPARE(QFileInfo(clinic.photos()).symLinkTarget(), target);
        QCOMPARE(test::treeBytes(target), photosBefore);
        // Work folders could also be left beside the target rather than beside the link, so that
        // place is checked too.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"clinic_photos"});
        // Removes the link itself and leaves the folder it points to alone.
        QFile::remove(clinic.photos());
    }

    void hostileEntriesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../x";
        QTest::newRow("absolute") << "/x";
        QTest::newRow("drive") << "C:/x";
        QTest::newRow("backslashes") << "a\\..\\..\\x";
        // Starts with a step that a backup does contain: files goes one down, the two parent steps
        // go two up, and x would land one level above the extraction folder.
        QTest::newRow("out of files") << "files/../../x";
        // The same with more depth: two down and three up again ends one level outside. A check
        // that only looks at the first step would let both through.
        QTest::newRow("deep") << "files/a/../../../x";
    }
    void hostileEntriesAreRefused() {
        QFETCH(QString, name);
        BackupClinic clinic;
        clinic.fill();
        const QStringList titlesBefore = clinic.patientTitles();
        const auto photosBefore = test::treeBytes(clinic.photos());
        QTemporaryDir work;
        const QString archive = work.path() + "/hostile.kalvobackup";
        // Metadata and database are sound, so the refusal can only come from the name. The hostile
        // entry stands last, behind entries that are fine in themselves.
        writeRawZip(archive, {{"backup_metadata.json", R"({"version":8})"},
                              {"database/kalvo_clinic.db", test::fileBytes(clinic.databaseFile())},
                              {name, "escaped"}});
        LocalBackupService service;
        test::LogCapture log;
        QVERIFY(!test::settledValue(service.restoreBackup(archive)));
        QVERIFY(log.containsPlain("Error extracting backup: "));
        QVERIFY(!QFileInfo::exists("/x"));
        // Where the climbing names would have landed.
        QVERIFY(!QFileInfo::exists(paths::tempDir() + "/x"));
        // On systems without drive letters C: is an ordinary folder name, so a careless extraction
        // could create it.
        QVERIFY(!QFileInfo::exists(paths::tempDir() + "/C:"));
        QVERIFY(tempFolders("kalvo_restore_").isEmpty());
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        QCOMPARE(clinic.patientTitles(), titlesBefore);
    }

    // The logged column holds a part of the expected message, chosen so that each archive is shown
    // to fail for its own reason and not for an earlier one.
    void archivesThatAreNoBackups_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no metadata") << "no metadata" << "Invalid backup: metadata file not found";
        QTest::newRow("not a zip") << "not a zip" << "Error extracting backup: ";
        QTest::newRow("version not whole") << "version" << "the version is not a whole number";
        QTest::newRow("damaged database") << "damaged" << "The backup's database";
        QTest::newRow("no database folder") << "no database" << "Database backup directory not found";
        QTest::newRow("empty database file") << "empty" << "it lacks the users and patients tables";
        QTest::newRow("another program's database") << "foreign" << "it lacks the users and patients tables";
        QTest::newRow("user_version 0") << "version 0" << "its schema version is 0";
        QTest::newRow("user_version 99") << "version 99" << "its schema version is 99";
    }
    void archivesThatAreNoBackups() {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        BackupClinic clinic;
        clinic.fill();
        const QByteArray database = test::fileBytes(clinic.databaseFile());
        QTemporaryDir work;
        const QString archive = work.path() + "/other.zip";
        if (kind == "no metadata") writeRawZip(archive, {{"database/kalvo_clinic.db", database}});
        if (kind == "not a zip") test::writeBytes(archive, "just text");
        // The version is the text "8" and not the number 8, so the file parses and only the type
        // is wrong.
        if (kind == "version")
            writeRawZip(archive, {{"backup_metadata.json", R"({"version":"8"})"}, {"database/kalvo_clinic.db", database}});
        // Two times 4096 bytes of the letter z: of a plausible size, but without the header of an
        // SQLite file.
        if (kind == "damaged")
            writeRawZip(archive, {{"backup_metadata.json", R"({"version":8})"},
                                  {"database/kalvo_clinic.db", QByteArray(8192, 'z')}});
        if (kind == "no database") writeRawZip(archive, {{"backup_metadata.json", R"({"version":8})"}});
        // SQLite opens a file of zero bytes as a valid, empty database. A check for damage alone
        // would pass it, and only the missing tables give it away.
        if (kind == "empty")
            writeRawZip(archive, {{"backup_metadata.json", R"({"version":8})"}, {"database/kalvo_clinic.db", ""}});
        // The space at the end of the prefix keeps the kind "version", handled above, out of this
        // branch.
        if (kind == "foreign" || kind.startsWith("version ")) {
            const QString other = work.path() + "/other.db";
            if (kind == "foreign") {
                db::SqliteConnection file;
                file.open(other);
                file.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
                // A version above 0 is set so that the missing tables are what stops this
                // database, not its version number.
                file.execute("PRAGMA user_version = 3");
                file.close();
            } else {
                // A copy of the clinic's real database with nothing but its version changed, so
                // the tables are there and the version alone decides.
                test::writeBytes(other, database);
                db::SqliteConnection file;
                file.open(other);
                file.execute("PRAGMA user_version = " + kind.mid(8));
                // Closed before the file is read into the archive, so that the changed version is
                // in the file itself.
                file.close();
            }
            writeRawZip(archive, {{"backup_metadata.json", R"({"version":8})"},
                                  {"database/kalvo_clinic.db", test::fileBytes(other)}});
        }
        const auto photosBefore = test::treeBytes(clinic.photos());
        test::settledVoid(db::DatabaseHelper::close());
        const QByteArray databaseBefore = test::fileBytes(clinic.databaseFile());
        LocalBackupService service;
        test::LogCapture log;
        QVERIFY(!test::settledValue(service.restoreBackup(archive)));
        // Prints the captured log when the expected text is missing, since a different reason for
        // the refusal is the likeliest surprise here.
        QVERIFY2(log.containsPlain(logged), qPrintable(log.plainMessages().join('\n')));
        test::settledVoid(db::DatabaseHelper::close());
        QCOMPARE(test::fileBytes(clinic.databaseFile()), databaseBefore);
        QCOMPARE(clinic.patientTitles(), (QStringList{"Ann", "Bob"}));
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        QVERIFY(tempFolders("kalvo_restore_").isEmpty());
    }

    void metadataInASubFolderAndNoPhotos() {
        BackupClinic clinic;
        clinic.fill();
        QTemporaryDir work;
        const QString archive = work.path() + "/nested.zip";
        // No "version": an old archive, opened once after the copy.
        writeRawZip(archive, {{"old/backup_metadata.json", R"({"name":"x"})"},
                              {"database/kalvo_clinic.db", test::fileBytes(clinic.databaseFile())}});
        // Added after the archive was written, so the restore has to take Cid away again.
        clinic.addPatient(QStringLiteral("p3"), QStringLiteral("Cid"));
        const auto photosBefore = test::treeBytes(clinic.photos());
        LocalBackupService service;
        QVERIFY(test::settledValue(service.restoreBackup(archive)));
        QCOMPARE(clinic.patientTitles(), (QStringList{"Ann", "Bob"}));
        // The archive has no files folder. That means it says nothing about photos, and the live
        // ones stay; it is not read as an instruction to empty the folder.
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
    }

    void backupDuringAStreamOfInsertsIsConsistent() {
        BackupClinic clinic;
        clinic.fill();
        db::Database database = clinic.database();
        // Each insert asks for the next as soon as it is written, for as long
        // as the backup runs.
        int written = 0;
        // The callbacks below hold these locals by reference, so they must stay alive until the
        // last insert has reported back.
        bool stop = false;
        // A named std::function, because the callback of each insert calls it again. One insert is
        // under way at a time, and the count rises before the next is asked for, so the ids s0,
        // s1, s2 and so on do not repeat.
        std::function<void()> next = [&] {
            if (stop) return;
            database.insert(QStringLiteral("patients"), test::patientRow("s" + QString::number(written), "Stream"))
                .subscribe([&](const db::ExecResult&) { ++written, next(); },
                           [](std::exception_ptr e) { qFatal("insert failed: %s", qPrintable(errorText(e))); });
        };
        next();
        // Runs the event loop until 20 inserts are in. This gives the snapshot a known lower bound
        // and shows that the stream is flowing when the backup starts.
        QTRY_VERIFY(written >= 20);
        LocalBackupService service;
        const auto made = test::settledValue(service.createBackup(QStringLiteral("busy")));
        // Read once the backup has settled, as the upper bound for the rows that the snapshot can
        // hold.
        const int beforeEnd = written;
        // Twenty more inserts must follow, which shows that the backup has not left the database
        // locked for writers.
        QTRY_VERIFY(written >= beforeEnd + 20);
        // Takes effect the next time the function is called; the insert already under way still
        // finishes and is counted.
        stop = true;
        QVERIFY(made);
        // Lets that last insert report back while the locals it refers to still exist.
        QVERIFY(test::runQueued());

        QTemporaryDir out;
        extractZip(made->filePath, out.path());
        db::SqliteConnection copy;
        copy.open(out.path() + "/database/kalvo_clinic.db");
        // SQLite answers with a single row holding "ok" when it finds nothing wrong. The first
        // column is read by position, which avoids relying on its name.
        QCOMPARE(copy.query("PRAGMA integrity_check").at(0).begin()->get<std::string>(), std::string("ok"));
        // The clinic starts with 2 patients, so at least 2 + 20 rows are expected. With 50 inserts
        // done when the backup settled, the highest valid count would be 52.
        const auto count = copy.query("SELECT count(*) AS n FROM patients").at(0).at("n").get<int>();
        // The snapshot lies between two inserts of the stream.
        QVERIFY2(count >= 2 + 20 && count <= 2 + beforeEnd, qPrintable(QString::number(count)));
        // Opening the copy can itself create an empty write-ahead log. One with content would mean
        // that the archived database file did not hold its data alone.
        QVERIFY(!QFileInfo::exists(out.path() + "/database/kalvo_clinic.db-wal") ||
                QFileInfo(out.path() + "/database/kalvo_clinic.db-wal").size() == 0);
        copy.close();
    }

    void startUpRemovesAHalfWrittenRestoreMarker() {
        BackupClinic clinic;
        clinic.fill();
        test::settledVoid(db::DatabaseHelper::close());
        const QString marker = SwapMarker::pathIn(clinic.databaseFolder());
        // Killed while the marker was written: only its partial file exists.
        test::writeBytes(marker + ".part", "{\"archive\":\"/somewhere/x.kalvob");
        QDir().mkpath(clinic.backups());
        // Stands in for a real archive, to show that the recovery leaves other files in the backup
        // folder alone.
        test::writeBytes(clinic.backups() + "/kept.kalvobackup", "an archive");
        // Taken while the partial marker is there, so its entry has to be removed from the
        // expected result further down.
        const auto databaseBefore = test::treeBytes(clinic.databaseFolder());
        const auto photosBefore = test::treeBytes(clinic.photos());
        const auto backupsBefore = test::treeBytes(clinic.backups());

        // The folders are given in the order database, photos, backups. The database is closed at
        // this point, as the recovery may change files in its folder.
        const InterruptedWorkOutcome outcome = InterruptedWork::recover(
            {clinic.databaseFolder(), clinic.photos(), clinic.backups()});
        QVERIFY(!QFileInfo::exists(marker + ".part"));
        QVERIFY(!QFileInfo::exists(marker));
        auto databaseAfter = databaseBefore;
        // The partial marker lies directly in the database folder, so its bare name is its key
        // here. Apart from it, nothing in the folder may differ.
        databaseAfter.remove(QFileInfo(marker).fileName() + ".part");
        QCOMPARE(test::treeBytes(clinic.databaseFolder()), databaseAfter);
        QCOMPARE(test::treeBytes(clinic.photos()), photosBefore);
        QCOMPARE(test::treeBytes(clinic.backups()), backupsBefore);
        QCOMPARE(QDir(clinic.databaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // The removal goes into the log with the full path, while the notice meant for the user
        // stays empty.
        QVERIFY(outcome.log.join('\n').contains(marker + ".part"));
        // No swap had begun: there is nothing to tell the user.
        QCOMPARE(outcome.notice, QString());
    }

    // A name is judged step by step between the slashes. Two dots count only when they are a whole
    // step, so a..b.jpg passes, and a slash at the end marks a folder and is not taken for an
    // empty step.
    void entryNameRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "files/patients/p1/a.jpg" << true;
        QTest::newRow("folder") << "files/patients/" << true;
        QTest::newRow("dots inside") << "files/a..b.jpg" << true;
        QTest::newRow("empty step") << "files//a" << false;
        QTest::newRow("dot step") << "files/./a" << false;
        // A colon is refused without a slash behind it too, since c:x names a place on a drive on
        // some systems.
        QTest::newRow("colon") << "c:x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void entryNameRule() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeEntryName(name), safe);
    }

    // The temporary folder is this test's own, so what the service leaves
    // there shows.
    void initTestCase() {
        QVERIFY(_tmp.isValid());
        // Kept before the next line overwrites the variable, for cleanupTestCase.
        _oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(_tmp.path()));
        // Makes sure that the program's own idea of the temporary folder follows the variable. If
        // it did not, tempFolders would look in a different place from the one prepared here.
        QCOMPARE(paths::tempDir(), _tmp.path());
    }
    void cleanupTestCase() { qputenv("TMPDIR", _oldTmp); }

private:
    // Lives as long as the test object, so the folder exists throughout the tests and is removed
    // with its contents when the object goes.
    QTemporaryDir _tmp;
    QByteArray _oldTmp;
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the output of moc
// has to be included after it for the slots to be found.
KALVO_CORE_TEST_MAIN(TestBackups)
#include "test_backups.moc"
