// A restore or backup ended abruptly, then the program started again. The
// test runs itself as a child process that restores (or backs up) in the
// test's clinic and kills itself with SIGKILL at a named point; then the
// whole start-up runs over what the child left: the clinic is wholly the old
// one or wholly the backup's, never empty or mixed, the window says which,
// and nothing the child was working in is left behind.
#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "app/shell/kalvo_app.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/widget_seams.h"
#include "features/wiring/initialize_stores.h"
#include "program_window.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_setup_service.h"
#include "services/backups/backup_fixture.h"
#include "services/backups/local_backup_service.h"
#include "services/backups/restore_swap.h"
#include "services/photos/local_file_storage.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/stop_points.h"

using namespace kalvo;
using test::AccountsFixture;

namespace {

using Photos = QMap<QString, QByteArray>;

// Keys are paths under the photo folder, values the file contents. The old and new sets share no
// path and no content, so a folder mixed from both equals neither map.
const Photos kOldPhotos = {{"patients/p1/face_00000001.jpg", "old face"},
                           {"patients/p2/face_00000002.jpg", "old second face"},
                           {"thumbnails/thumb_face_00000001.jpg", "old thumb"}};
const Photos kNewPhotos = {{"patients/n1/face_0000000a.jpg", "new face"},
                           {"appointments/a1/xray_0000000b.png", "new x-ray"},
                           {"thumbnails/thumb_face_0000000a.jpg", "new thumb"},
                           {"thumbnails/thumb_xray_0000000b.png", "new x-ray thumb"}};
// In alphabetical order, because patientTitles() sorts by title and the lists are compared as they
// stand.
const QStringList kOldTitles = {"Old Ann", "Old Bob", "Old Cid"};
const QStringList kNewTitles = {"New Dan", "New Eve"};

// These folders are worked out at each call, since the child points the documents folder at the
// parent's clinic while it is running.
QString photoFolder() { return QDir(paths::documentsDir()).filePath(LocalFileStorage::kFolderName); }
QString backupsFolder() { return QDir(paths::documentsDir()).filePath(LocalBackupService::kFolderName); }
QString databaseFolder() { return QFileInfo(db::DatabaseHelper::getDbFilePath()).absolutePath(); }

void writePhotos(const Photos& photos) {
    QDir(photoFolder()).removeRecursively();
    for (auto it = photos.begin(); it != photos.end(); ++it) test::writeBytes(photoFolder() + "/" + it.key(), it.value());
}

void addPatients(const QStringList& titles) {
    for (const QString& title : titles)
        test::settledValue(AccountsFixture::database().insert(
            QStringLiteral("patients"), test::patientRow(QString(title).replace(' ', '_'), title)));
}

QStringList patientTitles() {
    QStringList titles;
    const auto rows =
        test::settledValue(AccountsFixture::database().query(QStringLiteral("SELECT title FROM patients ORDER BY title")));
    for (const auto& row : rows) titles << QString::fromStdString(row.at("title").get<std::string>());
    return titles;
}

// lstat reads a link itself and does not follow it. The mask keeps the permission bits without the
// file type, and -1 stands for a path that cannot be read, which equals no expected mode.
int modeOf(const QString& path) {
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Hidden entries are included, so a dot file left behind shows up too. Paths are relative to the
// folder, with the contents of subfolders listed like "content/database/kalvo_clinic.db".
QStringList entriesUnder(const QString& folder) {
    QStringList found;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The child: restores or backs up in the clinic at `home`, ending itself at
// `point`. Ends with 0 when the point never came.
QByteArray stopAt;
// Takes its arguments in the order killedAt() passes them: --child, kind, point, clinic folder,
// archive. An exit code of 0 means the operation settled, by success or failure, without being
// killed at the point; 3 means it did not settle within 60 seconds. The parent reads both as not
// killed.
int runChild(int argc, char** argv) {
    KalvoCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installCoreSeams();
    const QStringList args = app.arguments();
    const QString kind = args.value(2);
    // Held in a global because the hook's lambda captures nothing, and set before the hook is
    // installed so that the first stop point already compares against it.
    stopAt = args.value(3).toUtf8();
    // The parent's clinic; a killed child removes nothing it made.
    test::setDocumentsDir(args.value(4) + "/documents");
    test::setAppSupportDir(args.value(4) + "/support");
    test::setLanMode([] { return QStringLiteral("server"); });
    stop_points::setHook([](const char* name) {
        // SIGKILL cannot be caught, so no destructor and no clean-up code of the child runs: its
        // folders stay just as they were at this point.
        if (stopAt == name) ::kill(::getpid(), SIGKILL);
    });
    LocalBackupService service;
    bool settled = false;
    if (kind == "restore")
        service.restoreBackup(args.value(5)).subscribe([&](bool) { settled = true; }, [&](std::exception_ptr) { settled = true; });
    else
        service.createBackup(QStringLiteral("killed")).subscribe([&](const std::optional<BackupInfo>&) { settled = true; },
                                                                 [&](std::exception_ptr) { settled = true; });
    return QTest::qWaitFor([&] { return settled; }, 60000) ? 0 : 3;
}

}  // namespace

class TestInterruptedRestore : public QObject {
    Q_OBJECT

    AccountsFixture _clinic;

    KalvoStartup::Options programOptions() {
        KalvoStartup::Options options = test::programOptions();
        options.services = test::program().startupServices();
        // A start-up that gives up and asks to exit aborts the test with its code in the message,
        // since none of these cases may end that way.
        options.exit = [](int code) { qFatal("start-up asked to exit with %d", code); };
        return options;
    }

    // A clinic whose backup holds the new patients and photos while the live
    // data holds the old ones; closed, as after the program ended. Gives the
    // archive.
    QString makeClinic() {
        // The order makes the two states: the new data is written and backed up first, then
        // replaced by the old. The account goes in before the backup and the later DELETE touches
        // patients alone, so the owner exists in both states and the login screen is due either
        // way.
        AccountsFixture::restart();
        // The child opens the backup settings box: this process lets go of it.
        BoxStore::instance().close(LocalBackupService::kBoxName);
        for (const QString& file : db::DatabaseHelper::getDatabaseFiles()) QFile::remove(file);
        QDir(photoFolder()).removeRecursively();
        QDir(backupsFolder()).removeRecursively();
        localFileStorage().reset();
        AccountsFixture::insertUser("a1", "owner", "secret1", "admin");
        addPatients(kNewTitles);
        writePhotos(kNewPhotos);
        QString archive;
        {
            LocalBackupService maker;
            maker.autoBackupEnabled = false;
            const auto made = test::settledValue(maker.createBackup(QStringLiteral("clinic_new")));
            // qFatal, because QVERIFY returns without a value and cannot be used in a function
            // that gives a string.
            if (!made) qFatal("no archive");
            archive = made->filePath;
        }
        BoxStore::instance().close(LocalBackupService::kBoxName);
        test::settledValue(AccountsFixture::database().execute(QStringLiteral("DELETE FROM patients")));
        addPatients(kOldTitles);
        writePhotos(kOldPhotos);
        AccountsFixture::restart();
        localFileStorage().reset();
        return archive;
    }

    // Runs the child to its end; true when it was killed at the point.
    bool killedAt(const QString& kind, const QString& point, const QString& archive = QString()) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--child", kind, point, _clinic.path(), archive});
        if (!child.waitForStarted(10000) || !child.waitForFinished(60000)) return false;
        // QProcess reports an end by signal as CrashExit, while a child that returns 0 or 3 gives
        // NormalExit and so false. A child that fails to start within 10 seconds or runs past 60
        // gives false too.
        return child.exitStatus() == QProcess::CrashExit;
    }

    // The start-up over what the child left; gives the notice in the window.
    QString startAgain(KalvoStartup& startup) {
        AccountsFixture::await(startup.start());
        auto* box = startup.window()->findChild<QMessageBox*>("startupNotice");
        // An empty string stands for no notice seen within five seconds. The caller's contains()
        // check then fails and prints it.
        if (!box || !QTest::qWaitFor([box] { return box->isVisible(); }, 5000)) return QString();
        // Spaces in the row name become underscores: "marker written" gives
        // interrupted_marker_written.png.
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty())
            box->grab().save(dir + "/interrupted_" + QString(QTest::currentDataTag()).replace(' ', '_') + ".png");
        const QString text = box->text();
        box->close();
        return text;
    }

    // Lets the store loads that the start-up began finish before its window goes, so none is still
    // running when the next row rebuilds the clinic.
    void leaveStartup() {
        AccountsFixture::await(firstStoreLoads());
        QVERIFY(test::runQueued());
    }

private slots:
    void initTestCase() { test::program(); }

    // The marker is the dividing line. Killed before it is written, the restore leaves the old
    // data in place; killed at one of the later points, it is finished by the next start-up. The
    // last row is the exception: the staged database is gone, so the old data is put back.
    void killedRestoreIsWhollyOldOrWhollyNew_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<bool>("loseStagedDatabase");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("notice");
        const QString untouched = "before any of the clinic's data was replaced";
        const QString completed = "The restore has now been completed: the clinic's data is that of the backup.";
        const QString undone = "put back as it was before the restore";
        QTest::newRow("mid-database copy") << "restore-database-extracted" << false << false << untouched;
        QTest::newRow("mid-photo copy") << "restore-photos-extracting" << false << false << untouched;
        QTest::newRow("marker written") << "restore-marker-written" << false << true << completed;
        QTest::newRow("database moved aside") << "restore-database-moved-aside" << false << true << completed;
        QTest::newRow("database moved in") << "restore-database-file-moved-in" << false << true << completed;
        QTest::newRow("photos moved aside") << "restore-photos-moved-aside" << false << true << completed;
        QTest::newRow("after the last move") << "restore-photos-moved-in" << false << true << completed;
        QTest::newRow("backup's database lost") << "restore-database-moved-aside" << true << false << undone;
    }
    void killedRestoreIsWhollyOldOrWhollyNew() {
        QFETCH(QString, point);
        QFETCH(bool, loseStagedDatabase);
        QFETCH(bool, restored);
        QFETCH(QString, notice);
        const QString archive = makeClinic();
        QVERIFY(killedAt("restore", point, archive));
        // Reads the staged folder's place from the marker the child left and deletes the database
        // there, so the start-up has nothing to finish the restore with.
        if (loseStagedDatabase) {
            const auto marker = SwapMarker::read(databaseFolder());
            QVERIFY(marker);
            QVERIFY(QFile::remove(marker->stagedDatabase + "/kalvo_clinic.db"));
        }

        KalvoStartup startup(programOptions());
        const QString shown = startAgain(startup);
        QVERIFY2(shown.contains(notice), qPrintable(shown));
        // Once the swap had begun, the notice names the backup.
        if (QString(QTest::currentDataTag()).startsWith("mid-"))
            QVERIFY(!shown.contains("clinic_new"));
        else
            QVERIFY2(shown.contains("\"clinic_new.kalvobackup\""), qPrintable(shown));
        // The clinic's users are there: the login screen, never a first start.
        KalvoApp* root = startup.window()->findChild<KalvoApp*>();
        QTRY_VERIFY(root->findChild<QWidget*>("loginScreen"));
        // Patients and photos are checked against the same flag, so new patients with old photos,
        // or the reverse, fail.
        QCOMPARE(patientTitles(), restored ? kNewTitles : kOldTitles);
        QCOMPARE(test::treeBytes(photoFolder()), restored ? kNewPhotos : kOldPhotos);

        // Nothing of the swap is left: no marker, no staging, no old copies.
        QCOMPARE(QDir(databaseFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(SwapMarker::pathIn(databaseFolder())));
        // The wildcard also catches siblings, such as a moved-aside or staged copy whose name
        // begins the same; the photo folder alone may match.
        QCOMPARE(QDir(paths::documentsDir()).entryList({"kalvo_files*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList{"kalvo_files"});
        leaveStartup();
    }

    void killedBackupLeavesNothingReadableAndStartUpRemovesIt() {
        makeClinic();
        QVERIFY(killedAt("backup", "backup-archive-writing"));

        // The archive was being written in the backup's own folder, private
        // from its first byte.
        QDir backups(backupsFolder());
        const QStringList partial =
            backups.entryList({LocalBackupService::kPartialPrefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(partial.size(), 1);
        const QStringList left = entriesUnder(backups.filePath(partial.front()));
        // The pattern asks for something after "killed.kalvobackup.", so a temporary name counts
        // and the finished name would not. Its ^ keeps the match to the top of the partial folder.
        QVERIFY2(left.filter(QRegularExpression("^killed\\.kalvobackup\\..+")).size() == 1, qPrintable(left.join(", ")));
        QVERIFY2(left.contains("content/database/kalvo_clinic.db"), qPrintable(left.join(", ")));
        for (const QString& entry : left) {
            const QString path = backups.filePath(partial.front() + "/" + entry);
            // A usual umask of 022 would give 0755 and 0644, which this check refuses.
            const int expected = QFileInfo(path).isDir() ? 0700 : 0600;
            QVERIFY2(modeOf(path) == expected, qPrintable(entry + " has mode " + QString::number(modeOf(path), 8)));
        }
        // entriesUnder() lists what is inside, not the folder itself, so that is checked apart.
        QCOMPARE(modeOf(backups.filePath(partial.front())), 0700);
        QVERIFY(!QFileInfo::exists(backups.filePath("killed.kalvobackup")));

        KalvoStartup startup(programOptions());
        test::LogCapture log;
        AccountsFixture::await(startup.start());
        QVERIFY(log.containsPlain("Removed what an unfinished backup left: " + backups.filePath(partial.front())));
        QCOMPARE(backups.entryList({LocalBackupService::kPartialPrefix + "*"}, QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList());
        // An unfinished backup changed none of the clinic's data, so no notice is due.
        QVERIFY(!startup.window()->findChild<QMessageBox*>("startupNotice"));
        // The old clinic runs on as it was.
        QCOMPARE(patientTitles(), kOldTitles);
        leaveStartup();
    }
};

int main(int argc, char** argv) {
    // Comes before any application object is made: a process can hold one, and runChild() makes
    // its own.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) return runChild(argc, argv);
    DeliveringApplication<QApplication> app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    installLoopbackLanHost();
    installCoreSeams();
    installWidgetSeams();
    // The clinic fixture is a member, so it is built here, after test mode and the seams are set.
    TestInterruptedRestore tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_interrupted_restore.moc"
