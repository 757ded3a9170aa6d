// The whole start-up over a clinic database file that has gone bad: a file
// that cannot be opened, read or written is never taken for a first start
// (the user is told which file and why, and no registration is offered
// over it); a table that cannot be read shows its error instead of an
// empty list; and what Kalvo creates in the home folder is private.
#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>
#include <sys/stat.h>

#include "app/shell/kalvo_app.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/info_bar.h"
#include "database/unusable_database.h"
#include "features/appointments/appointments.h"
#include "features/wiring/initialize_stores.h"
#include "features/patients/patients.h"
#include "program_window.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_setup_service.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;

namespace {

// Start-up builds this box itself, so the object name is the test's only way to find it. Hidden
// boxes are passed over, which keeps one that an earlier data row closed from being taken for the
// current one. Null means no box is up yet, and that lets callers poll.
QMessageBox* shownFailureBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "startupFailure" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return nullptr;
}

// The exit hook writes the code into the caller's list instead of ending the test process. The
// lambda keeps the bare pointer, so the list has to outlive the KalvoStartup; both tests declare
// it first for that reason.
KalvoStartup::Options programOptions(QList<int>* exits) {
    KalvoStartup::Options options = test::programOptions();
    options.services = test::program().startupServices();
    options.exit = [exits](int code) { *exits << code; };
    return options;
}

// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a folder with mode
// 02700 does not pass for 0700. A failed stat gives -1, which equals no expected mode.
int modeOf(const QString& path) {
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and all of them share one clinic folder
// and one process. The first test depends on stores that have not been loaded yet, so no other
// test may be put before it.
class TestStartupDatabase : public QObject {
    Q_OBJECT

    AccountsFixture _clinic;

    QString databaseFile() const { return db::DatabaseHelper::getDbFilePath(); }

    // A clinic with its administrator, closed again.
    void makeClinic() {
        // The connection is closed after the insert because callers go on to alter the file from
        // outside, and the start-up under test has to open it afresh.
        AccountsFixture::insertUser("a1", "owner", "secret1", "admin");
        db::DatabaseHelper::shutdown();
    }

private slots:
    void initTestCase() {
        test::program();
        // SQLite keeps retrying a locked database until the busy timeout has passed. A short one
        // lets the "locked" row fail quickly, well within the wait it is given. The setting is
        // static, so cleanupTestCase puts the normal value back.
        db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
    }
    void cleanupTestCase() { db::SqliteConnection::setBusyTimeout(db::SqliteConnection::kBusyTimeout); }

    // Runs first, while the stores are made and load for the first time.
    void unreadableTableShowsItsErrorAndEverythingMadeIsPrivate() {
        makeClinic();
        {
            // The inner scope closes this connection before the table is damaged. exec() hands
            // back the error text, so an empty string is success.
            test::RawSqlite raw(databaseFile());
            // Both tables get a row. Without the appointment, an empty list further down would
            // prove nothing about the failed read; the patient shows that an intact table still
            // loads beside a damaged one.
            QCOMPARE(raw.exec("INSERT INTO patients (id, title, birth, gender, created_at, updated_at) "
                              "VALUES ('p1', 'Ana', 1990, 0, 1, 1);"
                              "INSERT INTO appointments (id, patient_id, operators_ids, date, time, created_at, "
                              "updated_at) VALUES ('a1', 'p1', '[]', 1700000000000, '10:00', 1, 1)"),
                     QString());
        }
        QVERIFY(test::damageTable(databaseFile(), "appointments"));

        QList<int> exits;
        KalvoStartup startup(programOptions(&exits));
        // Both waits are needed: the checks below read loadError() and docs(), which have their
        // meaning only once the first loads have ended.
        AccountsFixture::await(startup.start());
        AccountsFixture::await(firstStoreLoads());
        // The clinic's users are fine: the login screen, not a first start.
        KalvoApp* root = startup.window()->findChild<KalvoApp*>();
        // The screen may appear some event loop turns later, hence the polling. The check for the
        // registration screen comes after it, since before any screen exists its absence would be
        // no evidence.
        QTRY_VERIFY(root->findChild<QWidget*>("loginScreen"));
        QVERIFY(!root->findChild<QWidget*>("initialRegistrationScreen"));
        QVERIFY(exits.isEmpty());

        // The appointments could not be read: that is said, not an empty list.
        const QString error = appointments().loadError();
        // The store puts its own sentence in front of SQLite's text for a corrupt file, so the
        // user learns which list is concerned as well as the cause.
        QCOMPARE(error, QString("Could not load the appointments from the clinic database: "
                                "database disk image is malformed"));
        QVERIFY(appointments().docs().isEmpty());
        // A table with no items normally shows the "no items" bar. With an error set, the error
        // bar has to take its place, because "no items" would be a false statement about data that
        // could not be read. Clearing the error below brings the other bar back.
        DataTable table(DataTableOptions{});
        table.setItems({});
        table.setLoadError(error);
        table.show();
        QVERIFY(table.loadErrorBar()->isVisible());
        QCOMPARE(table.loadErrorBar()->title(), error);
        QVERIFY(!table.noItemsBar()->isVisible());
        // Pictures are taken only when the variable names a folder. That folder must exist
        // already, as saving does not create it and a failed save fails the test.
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty()) {
            table.resize(900, 300);
            QVERIFY(QTest::qWaitForWindowExposed(&table));
            QVERIFY(table.grab().save(dir + "/table_load_error.png"));
        }
        table.setLoadError(QString());
        QVERIFY(!table.loadErrorBar()->isVisible());
        QVERIFY(table.noItemsBar()->isVisible());
        // The patients table is intact and loaded.
        QVERIFY(patients().has("p1"));

        // Every folder and file the start-up made for the clinic's data is
        // for this user alone: the box files with the accounts' session, the
        // database with the password digests, their folders.
        QVERIFY(test::runQueued());
        QStringList made;
        // Without the Hidden flag dot files would be left out of the walk and could have any mode
        // unnoticed. The walk covers what lies under the clinic folder, not the folder itself.
        for (QDirIterator it(_clinic.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            // Folders need the execute bit to be entered, files do not. A file left at 0644 fails
            // here, and the message prints its mode in octal as 644.
            const int expected = QFileInfo(path).isDir() ? 0700 : 0600;
            made << QDir(_clinic.path()).relativeFilePath(path);
            QVERIFY2(modeOf(path) == expected, qPrintable(path + " has mode " + QString::number(modeOf(path), 8)));
        }
        // The iterator gives no fixed order, so sorting keeps the failure message readable. The
        // three names checked next make sure that the loop above really met the important files
        // and did not pass over an almost empty tree.
        made.sort();
        QVERIFY2(made.contains("documents/kalvo-files/settings_local.kvbox") &&
                     made.contains("documents/kalvo-files/settings_local.lock") &&
                     made.contains("support/database/kalvo_clinic.db"),
                 qPrintable(made.join(", ")));
    }

    // The first column is the key that the test body compares to choose its preparation, so a new
    // row also needs a branch there. The reason column is SQLite's own wording, which must reach
    // the user unchanged beside the plain headline.
    void unusableDatabaseIsNeverAFirstStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("reason");
        QTest::newRow("locked") << "locked" << "The clinic database is locked by another program."
                                << "database is locked";
        QTest::newRow("not a database") << "text" << "The clinic database file is not a database."
                                        << "file is not a database";
        QTest::newRow("damaged users") << "damaged" << "The clinic database file is damaged."
                                       << "database disk image is malformed";
        QTest::newRow("read-only") << "read-only" << "The clinic database file cannot be written."
                                   << "attempt to write a readonly database";
        // The one row without a clinic: the body skips makeClinic() for this key, so start-up has
        // to create the database itself and fails while doing so.
        QTest::newRow("full disk on a first start")
            << "full" << "The disk that holds the clinic database is full." << "database or disk is full";
    }
    void unusableDatabaseIsNeverAFirstStart() {
        QFETCH(QString, damage);
        QFETCH(QString, headline);
        QFETCH(QString, reason);
        // Each row begins with no database at all. The connection is closed before the files go,
        // otherwise the process would still hold the previous row's database open.
        db::DatabaseHelper::shutdown();
        for (const QString& file : db::DatabaseHelper::getDatabaseFiles()) QVERIFY(QFile::remove(file));
        // The clinic has to be complete before it is spoilt, since the steps below work on an
        // existing file.
        if (damage != "full") makeClinic();
        if (damage == "text") QVERIFY(test::writeNotADatabase(databaseFile()));
        if (damage == "damaged") QVERIFY(test::damageTable(databaseFile(), "users"));
        if (damage == "read-only") QVERIFY(test::makeReadOnly(databaseFile()));
        // Each of these conditions is needed by one row and has to last through the whole start,
        // so it is held by a pointer that stays null in the other rows. A check that returns early
        // still releases it.
        std::unique_ptr<test::HeldLock> lock;
        if (damage == "locked") lock = std::make_unique<test::HeldLock>(databaseFile(), test::HeldLock::Kind::exclusive);
        std::unique_ptr<test::ObeyFileModes> obey;
        if (damage == "read-only") obey = std::make_unique<test::ObeyFileModes>();
        std::unique_ptr<test::PageLimit> full;
        if (damage == "full") full = std::make_unique<test::PageLimit>(2);

        QList<int> exits;
        KalvoStartup startup(programOptions(&exits));
        // This start is meant to fail, so the test waits for it to settle either way and then asks
        // for the error.
        const Pending<void> started = startup.start();
        QVERIFY(test::waitSettled(started, 10000));
        QVERIFY(started.hasError());
        // No window, so nothing to register in.
        QVERIFY(!startup.window());

        QMessageBox* box = nullptr;
        // Each try assigns the pointer again, so it is set once the check passes.
        QTRY_VERIFY((box = shownFailureBox()) != nullptr);
        const QString text = box->text();
        QVERIFY2(text.contains(headline), qPrintable(text));
        QVERIFY2(text.contains("File: " + databaseFile()), qPrintable(text));
        QVERIFY2(text.contains("SQLite's reason: " + reason), qPrintable(text));
        // A single button means that the box offers no way to go on, such as beginning anew over
        // the clinic's file. No exit code may be recorded until the user has pressed it.
        QCOMPARE(box->buttons().size(), 1);
        QVERIFY(exits.isEmpty());
        if (const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(box->grab().save(dir + "/database_" + QString(QTest::currentDataTag()).replace(' ', '_') + ".png"));
        box->button(QMessageBox::Close)->click();
        // Compared without polling: the exit hook has to run within the click itself, once, with
        // code 1.
        QCOMPARE(exits, QList<int>{1});

        // The obstacles go first, then the remaining loads and queued calls are run out while this
        // row's objects still exist. Work left over would otherwise meet the next row as it
        // deletes the database files.
        lock.reset();
        obey.reset();
        full.reset();
        AccountsFixture::await(firstStoreLoads());
        QVERIFY(test::runQueued());
    }
};

KALVO_UI_TEST_MAIN(TestStartupDatabase)
#include "test_startup_database.moc"
