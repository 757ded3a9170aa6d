// The set-up check and the first administrator on a real database file:
// hasUsers from the active rows, the registration rules on trimmed texts,
// the account it creates and logs in, and no second account beside one
// that exists by then.
#include <QFile>

#include "database/unusable_database.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_setup_service.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;
using test::AccountsFixture;

// Runs the first-start set-up against a real SQLite file. Each test gets a new clinic from init: a
// log-in service, an observable logged-in flag and the set-up service built from both. The tests
// put rows straight into the users table, call initialize or registerAdministrator, wait for the
// result, and then compare the service's state, the flag and the table. hasUsers is refreshed by
// initialize or by a registration, so a row inserted behind the service shows only after one of
// them. The busy timeout is shared beyond a single test and is put back after use.
class TestOfflineSetup : public QObject {
    Q_OBJECT
private:
    // The order follows dependency: the set-up service is built from *_auth and _loggedIn, so it
    // is declared last and would be destroyed first.
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    ObservableState<bool> _loggedIn{false};
    std::unique_ptr<OfflineSetupService> _setup;

private slots:
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // one table cannot see each other's accounts.
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth(AccountsFixture::AuthReady::notAwaited);
        // The flag is a plain member and outlives a test, unlike the pointers. Without this line
        // the true left by a successful registration would break the next test that expects nobody
        // to be logged in.
        _loggedIn.set(false);
        _setup = std::make_unique<OfflineSetupService>(*_auth, _loggedIn);
        AccountsFixture::await(_setup->ready());
    }
    // Qt Test calls this after each test or data row. Pending writes are awaited first, while the
    // service and the clinic's folder still exist.
    void cleanup() {
        AccountsFixture::await(_setup->writesDone());
        // Reverse order of init: the set-up service goes before the log-in service it was given,
        // and the files go last.
        _setup.reset();
        _auth.reset();
        _clinic.reset();
    }

    // The clinic starts without accounts. The check must leave a database file behind and answer
    // "no users" as a completed result, with isInitialized true.
    void firstStartCreatesTheDatabaseAndFindsNoUser() {
        test::LogCapture log;
        AccountsFixture::await(_setup->initialize());
        QVERIFY(!_setup->hasUsers());
        QVERIFY(_setup->isInitialized);
        QVERIFY(QFile::exists(db::DatabaseHelper::getDbFilePath()));
        QVERIFY(log.containsPlain("=== OFFLINE SETUP INITIALIZE START ==="));
        QVERIFY(log.containsPlain("Database exists: true"));
        QVERIFY(log.containsPlain("=== OFFLINE SETUP INITIALIZE COMPLETE ==="));
        // A settled initialize() does not promise that the box entry is on disk, so the write is
        // awaited before the entry is read.
        AccountsFixture::await(_setup->writesDone());
        QCOMPARE(AccountsFixture::boxEntry("offline_setup"), QString(R"({"isInitialized":true})"));
    }

    // Only rows with active = 1 count, whatever their role: g1 is an administrator with active 0
    // and leaves hasUsers false, while the doctor d1 turns it true. initialize() is called a
    // second time because the insert bypasses the service.
    void hasUsersFollowsActiveRows() {
        AccountsFixture::insertUser("g1", "gone", "pw", "admin", std::nullopt, 0);
        AccountsFixture::await(_setup->initialize());
        QVERIFY(!_setup->hasUsers());
        AccountsFixture::insertUser("d1", "doc", "pw", "doctor");
        AccountsFixture::await(_setup->initialize());
        QVERIFY(_setup->hasUsers());
    }

    // An empty error column means that the texts are accepted. The rows also fix which message
    // wins when several rules are broken.
    void registrationRules_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        QTest::newRow("fine") << "admin" << "secret" << "secret" << "";
        QTest::newRow("blank name") << "   " << "secret" << "secret" << "Username and password are required";
        // Two empty texts match each other and are also too short; the missing password is
        // reported before either of these.
        QTest::newRow("no password") << "admin" << "" << "" << "Username and password are required";
        QTest::newRow("blank password") << "admin" << "    " << "    " << "Username and password are required";
        QTest::newRow("mismatch") << "admin" << "secret" << "secreT" << "Passwords do not match";
        // " secret" and "secret  " both trim to the six characters "secret", so they match and are
        // long enough.
        QTest::newRow("blanks around both") << "admin" << " secret" << "secret  " << "";
        // Nine characters as typed but five after trimming: the length is taken from the trimmed
        // text.
        QTest::newRow("five with blanks") << "admin" << "  abcde  " << "abcde" << "Password must be at least 6 characters";
        // Seven characters as typed, six after trimming: exactly six is enough.
        QTest::newRow("six and a blank") << "admin" << "abcdef " << "abcdef" << "";
        // Both texts have three characters and differ, which breaks two rules; the comparison
        // comes before the length.
        QTest::newRow("mismatch before length") << "admin" << "abc" << "abd" << "Passwords do not match";
    }
    void registrationRules() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        QCOMPARE(OfflineSetupService::registrationError(username, password, confirmation), error);
    }

    // The whole path of a good registration: trimmed input, one stored row, the log-in through the
    // shared flag, and the permissions text of an administrator.
    void registrationCreatesAndLogsInTheAdministrator() {
        AccountsFixture::await(_setup->initialize());
        test::LogCapture log;
        // An empty answer means success; a refusal answers with its message. The e-mail of two
        // blanks ends up as "NULL" in the column check below.
        QCOMPARE(AccountsFixture::await(_setup->registerAdministrator(" boss ", "  ", "abcdef ")), QString());
        QVERIFY(_setup->hasUsers());
        QVERIFY(_loggedIn());
        QVERIFY(_auth->isAdmin());
        QCOMPARE(_auth->currentUsername(), QString("boss"));
        QVERIFY(log.containsPlain("User created successfully: boss (admin)"));
        const auto rows = AccountsFixture::query("SELECT * FROM users WHERE active = 1");
        QCOMPARE(rows.size(), size_t(1));
        // The test does not choose the id of the new account, so it is taken from the single
        // active row.
        const QString id = QString::fromStdString(rows.front().at("id").get<std::string>());
        QCOMPARE(AccountsFixture::column(id, "role"), QString("admin"));
        QCOMPARE(AccountsFixture::column(id, "email"), QString("NULL"));
        // The stored text is compared character by character, so the order of the keys and the
        // absence of spaces matter. The two literals join into one text.
        QCOMPARE(AccountsFixture::column(id, "permissions"),
                 QString(R"({"patients":true,"appointments":true,"doctors":true,"labwork":true,"expenses":true,)"
                         R"("reports":true,"settings":true,"users":true})"));
        // The password was stored trimmed: the log-in needs it without the blank.
        QVERIFY(AccountsFixture::await(_auth->verifyCredentials("boss", "abcdef")));
        QVERIFY(!AccountsFixture::await(_auth->verifyCredentials("boss", "abcdef ")));
        // The log-in service's box is not written by the registration.
        QCOMPARE(AccountsFixture::boxEntry("offline-login"), QString());
    }

    // A deleted account keeps its row with active 0. hasUsers ignores that row and registration
    // stays open, but the name in it is still taken, so the insert is refused and nobody is logged
    // in.
    void registrationWithADeletedAccountsName() {
        AccountsFixture::insertUser("g1", "boss", "pw", "admin", std::nullopt, 0);
        AccountsFixture::await(_setup->initialize());
        QVERIFY(!_setup->hasUsers());
        QCOMPARE(AccountsFixture::await(_setup->registerAdministrator("boss", "b@c.test", "secret")),
                 QString("Failed to create user. Username might be taken."));
        QVERIFY(!_loggedIn());
        QVERIFY(!_setup->hasUsers());
    }

    // The first column picks the damage done below; the second is SQLite's own error text for that
    // state, expected unchanged in the exception.
    void unusableDatabaseStopsTheCheckInsteadOfAFirstStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("locked") << "locked" << "database is locked";
        QTest::newRow("damaged users") << "damaged" << "database disk image is malformed";
        QTest::newRow("not a database") << "text" << "file is not a database";
    }
    // A file that cannot be read must not pass for a clinic without users, because that answer
    // would offer a new administrator registration over existing data. initialize() has to fail
    // with a DatabaseFileError instead.
    void unusableDatabaseStopsTheCheckInsteadOfAFirstStart() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        // A clinic with its administrator, then the file goes bad.
        AccountsFixture::insertUser("a1", "boss", "pw", "admin");
        // Shut down before the file is touched, so that initialize() has to open it again in its
        // bad state.
        db::DatabaseHelper::shutdown();
        const QString file = db::DatabaseHelper::getDbFilePath();
        // With 50 ms the "locked" row fails quickly instead of waiting for the normal timeout,
        // which is restored below.
        db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
        // Declared outside the branch so that the lock is still held while initialize() runs.
        std::unique_ptr<test::HeldLock> lock;
        if (damage == "locked") lock = std::make_unique<test::HeldLock>(file, test::HeldLock::Kind::exclusive);
        if (damage == "damaged") QVERIFY(test::damageTable(file, "users"));
        if (damage == "text") QVERIFY(test::writeNotADatabase(file));

        test::LogCapture log;
        const Pending<void> checked = _setup->initialize();
        QVERIFY(test::waitSettled(checked));
        // The lock and the timeout are put back before the error is examined, since a failing
        // QVERIFY or QCOMPARE leaves the function at once.
        lock.reset();
        db::SqliteConnection::setBusyTimeout(db::SqliteConnection::kBusyTimeout);
        QVERIFY(checked.hasError());
        // The error is held as an exception pointer; rethrowing it is the way to reach its type,
        // and with it the path and the message.
        try {
            std::rethrow_exception(checked.error());
        } catch (const db::DatabaseFileError& e) {
            QCOMPARE(e.path(), file);
            QCOMPARE(e.message(), reason);
        } catch (...) {
            QFAIL(qPrintable("not a file error: " + test::settledError(checked)));
        }
        QVERIFY(!_setup->hasUsers());
        // hasUsers is false here just as on a true first start. isInitialized tells the two apart:
        // true there, false after a failed check.
        QVERIFY(!_setup->isInitialized);
        QVERIFY(log.containsPlain("Error initializing offline setup: " + test::settledError(checked)));
        QVERIFY(!log.containsPlain("=== OFFLINE SETUP INITIALIZE COMPLETE ==="));
    }

    // A registration that meets a write lock must name the cause, leave no row and no log-in
    // behind, and work when it is repeated.
    void registrationShowsWhyTheDatabaseRefusedTheAccount() {
        db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
        AccountsFixture::await(_setup->initialize());
        QVERIFY(!_setup->hasUsers());
        // Filled while the lock is held and examined after the lock is gone and the timeout
        // restored.
        QString answer;
        {
            // Another program is writing to the file: it can be read, not written.
            test::HeldLock lock(db::DatabaseHelper::getDbFilePath(), test::HeldLock::Kind::write);
            QCOMPARE(lock.error(), QString());
            answer = AccountsFixture::await(_setup->registerAdministrator("boss", "", "secret1"));
        }
        db::SqliteConnection::setBusyTimeout(db::SqliteConnection::kBusyTimeout);
        QVERIFY2(answer.startsWith("An error occurred: ") && answer.contains("database is locked"), qPrintable(answer));
        QVERIFY(!_loggedIn());
        QVERIFY(!_setup->hasUsers());
        // Counts rows with any active value, so a half-made account would show as well.
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(0));
        // Once the file is free again the same registration goes through.
        QCOMPARE(AccountsFixture::await(_setup->registerAdministrator("boss", "", "secret1")), QString());
        QVERIFY(_loggedIn());
    }

    // initialize() has already answered "no users" when the other row appears. The registration
    // must therefore look at the table again rather than rely on that earlier answer.
    void noSecondAccountBesideAnActiveUser() {
        AccountsFixture::await(_setup->initialize());
        QVERIFY(!_setup->hasUsers());
        // Another window registered meanwhile.
        AccountsFixture::insertUser("a1", "first", "pw", "admin");
        QCOMPARE(AccountsFixture::await(_setup->registerAdministrator("second", "", "secret")),
                 QString("An administrator account already exists. Please log in."));
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(1));
        QVERIFY(!_loggedIn());
        QVERIFY(_setup->hasUsers());  // the login screen replaces the registration
    }
};

// The .moc file is included after the class because Q_OBJECT in a .cpp file needs its generated
// code compiled in the same unit.
KALVO_CORE_TEST_MAIN(TestOfflineSetup)
#include "test_offline_setup.moc"
