// The accounts service on a real database file: who logs in and with which
// permissions, the account operations and their role rules, the stored
// session and its restore.
#include "services/accounts/local_auth_service.h"
#include "services/accounts/accounts_fixture.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_main.h"

#include <QRegularExpression>

using namespace kalvo;
using test::AccountsFixture;

namespace {

// The tests compare these texts character for character with toJsonText() and with the users
// table, so the order of the keys and the missing blanks matter as much as the flags. An
// administrator without a stored map gets all eight flags as true.
const QString kAdminDefaults = QStringLiteral(
    R"({"patients":true,"appointments":true,"doctors":true,"labwork":true,"expenses":true,"reports":true,)"
    R"("settings":true,"users":true})");
// Denied areas are written out as false, not left out: a doctor's text still has eight keys, four
// of them true.
const QString kDoctorDefaults = QStringLiteral(
    R"({"patients":true,"appointments":true,"doctors":false,"labwork":true,"expenses":false,"reports":true,)"
    R"("settings":false,"users":false})");
// A secretary's map grants patients and appointments and writes the other six keys as false.
const QString kSecretaryDefaults = QStringLiteral(
    R"({"patients":true,"appointments":true,"doctors":false,"labwork":false,"expenses":false,"reports":false,)"
    R"("settings":false,"users":false})");

}  // namespace

// Most tests put rows straight into the users table with insertUser, call the service, and wait
// for each answer with await. They then check three places that must agree: the running session,
// the row in the database and the "local_auth" box that carries the session over a restart.
class TestLocalAuth : public QObject {
    Q_OBJECT
private:
    // Holds the database and boxes under the service, so it is made before _auth and dropped after
    // it.
    std::unique_ptr<AccountsFixture> _clinic;
    // Shared, because one test hands this same service to the process-wide current-user seam.
    // Tests that play a restart reset it and make their own.
    std::shared_ptr<LocalAuthService> _auth;

    // Waiting for ready() lets the stored session be read back before the caller looks at it.
    // Without the wait, a test that checks the restored user right after this call could still see
    // an empty session.
    std::shared_ptr<LocalAuthService> newService() {
        auto service = std::make_shared<LocalAuthService>();
        AccountsFixture::await(service->ready());
        return service;
    }
    // Logs in as an administrator of the clinic.
    void logInAdmin() {
        // A successful log-in replaces whoever was logged in before, so tests call this to go from
        // a doctor to an administrator. The id "a0" is fixed because the permissions test later
        // changes this very row. A failing QVERIFY in here leaves this helper but not the calling
        // test, which runs on with the failure recorded.
        AccountsFixture::insertUser("a0", "boss", "bosspass", "admin");
        QVERIFY(AccountsFixture::await(_auth->authenticate("boss", "bosspass")));
    }

private slots:
    // Qt runs this before each test function and again for each data row, so a data-driven test
    // can insert the same ids every time.
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = newService();
    }
    void cleanup() {
        // Session writes can still be under way after a call has answered. They have to reach the
        // box before the service and the files below it go. The pointer is null after tests that
        // dropped the service themselves.
        if (_auth) AccountsFixture::await(_auth->writesDone());
        _auth.reset();
        _clinic.reset();
    }

    void digestIsLowercaseHexSha256() {
        // The expected text is the well-known SHA-256 result for "abc"; it pins down both the
        // algorithm and the lower-case hex form that stored passwords rely on.
        QCOMPARE(hashPassword("abc"), QString("ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212"));
        // A letter outside ASCII and a trailing blank still give exactly 64 hex digits, and the
        // next check shows that the blank changes the digest.
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(hashPassword("é ")).hasMatch());
        QVERIFY(hashPassword("é") != hashPassword("é "));
        QVERIFY(digestsEqual(hashPassword("x"), hashPassword("x")));
        QVERIFY(!digestsEqual(hashPassword("x"), hashPassword("y")));
        // A digest one character short must not count as equal, although its 63 characters all
        // match.
        QVERIFY(!digestsEqual(hashPassword("x"), hashPassword("x").left(63)));
        // A missing digest is not the same as the digest of an empty password, which is itself 64
        // characters long.
        QVERIFY(!digestsEqual(QString(), hashPassword("")));
    }

    // The columns "role" and "permissions" give the session expected afterwards. For a refused
    // log-in these are the values of a service nobody has logged in to: an empty role and the
    // empty map "{}".
    void authenticate_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("permissions");
        QTest::newRow("admin, null permissions") << "admin" << "secret1" << true << "admin" << kAdminDefaults;
        QTest::newRow("doctor defaults") << "doc" << "secret1" << true << "doctor" << kDoctorDefaults;
        QTest::newRow("secretary defaults") << "sec" << "secret1" << true << "secretary" << kSecretaryDefaults;
        // The stored map replaces the doctor defaults as a whole and is not merged with them: two
        // keys go in and the same two come out, in their stored order.
        QTest::newRow("stored map wins") << "custom" << "secret1" << true << "doctor"
                                         << R"({"reports":false,"patients":true})";
        // A role without defaults does not block the log-in; the user gets in with no permission
        // at all.
        QTest::newRow("unknown role: empty map") << "manager" << "secret1" << true << "manager" << "{}";
        QTest::newRow("letter case of the name") << "Admin" << "secret1" << false << "" << "{}";
        QTest::newRow("trailing blank in password") << "admin" << "secret1 " << false << "" << "{}";
        QTest::newRow("wrong password") << "admin" << "secret2" << false << "" << "{}";
        QTest::newRow("empty password") << "admin" << "" << false << "" << "{}";
        QTest::newRow("deleted user") << "gone" << "secret1" << false << "" << "{}";
        // Name and password are right here. The log-in fails because the row's permissions text
        // cannot be parsed, and it does not fall back to the role's defaults.
        QTest::newRow("permissions not JSON") << "broken" << "secret1" << false << "" << "{}";
        // This text is valid JSON, but the value is the number 1 and not true or false, which is
        // refused in the same way.
        QTest::newRow("permissions not flags") << "notflags" << "secret1" << false << "" << "{}";
        QTest::newRow("no such user") << "nobody" << "secret1" << false << "" << "{}";
    }
    void authenticate() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QFETCH(QString, role);
        QFETCH(QString, permissions);
        // All eight accounts exist in each case and share one password, so a log-in has to pick
        // the right row by its name and cannot pass by finding just any match.
        AccountsFixture::insertUser("u1", "admin", "secret1", "admin");
        AccountsFixture::insertUser("u2", "doc", "secret1", "doctor", std::nullopt, 1, "doc@clinic.test", "d7");
        AccountsFixture::insertUser("u3", "sec", "secret1", "secretary");
        AccountsFixture::insertUser("u4", "custom", "secret1", "doctor", R"({"reports":false,"patients":true})");
        AccountsFixture::insertUser("u5", "manager", "secret1", "manager");
        // The argument after the permissions is the active flag; 0 marks a deleted user whose row
        // stays in the table.
        AccountsFixture::insertUser("u6", "gone", "secret1", "admin", std::nullopt, 0);
        AccountsFixture::insertUser("u7", "broken", "secret1", "doctor", "{not json");
        AccountsFixture::insertUser("u8", "notflags", "secret1", "doctor", R"({"patients":1})");

        // Reads the change counter before the log-in. Further down it is compared with "greater
        // than", so a log-in may raise it by more than one step, while a refused one must leave it
        // alone.
        const int changesBefore = currentUserChanges()();
        QCOMPARE(AccountsFixture::await(_auth->authenticate(username, password)), accepted);
        // The check of name and password alone: a row whose permissions
        // cannot be read still has the right credentials.
        const bool credentialsMatch = accepted || username == "broken" || username == "notflags";
        // This runs before the session is checked, so it also shows that verifying does not log
        // anyone in: for "broken" it answers true, and isLoggedIn() must still be false on the
        // next line.
        QCOMPARE(AccountsFixture::await(_auth->verifyCredentials(username, password)), credentialsMatch);
        QCOMPARE(_auth->isLoggedIn(), accepted);
        QCOMPARE(_auth->currentUserRole(), role);
        QCOMPARE(_auth->permissions().toJsonText(), permissions);
        QCOMPARE(_auth->currentUsername(), accepted ? username : QString());
        QCOMPARE(currentUserChanges()() > changesBefore, accepted);
        if (username == "doc") {
            QCOMPARE(_auth->currentUserEmail(), QString("doc@clinic.test"));
            QCOMPARE(_auth->currentDoctorId(), QString("d7"));
            QVERIFY(_auth->isDoctor());
        }
        // hasPermission must give the same answer as the session's map for each known key, also
        // for keys a stored map leaves out, such as "doctors" for the user "custom".
        for (const QString& key : PermissionMap::allKeys())
            QCOMPARE(_auth->hasPermission(key), _auth->permissions().value(key));
        // A key outside the known set is denied, for the administrator with full defaults as well.
        QVERIFY(!_auth->hasPermission("unknown key"));
    }

    // Two refusals are tried on a running session because they fail at different points: one at
    // the password, the other after the password matched, when the permissions are read. Neither
    // may leave the session empty or half replaced.
    void refusedLogInKeepsTheSessionAsItWas() {
        AccountsFixture::insertUser("u1", "doc", "secret1", "doctor");
        // The permissions are valid JSON but a list, not an object, so this administrator cannot
        // log in.
        AccountsFixture::insertUser("u2", "broken", "secret1", "admin", "[true]");
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "secret1")));
        QVERIFY(!AccountsFixture::await(_auth->authenticate("doc", "wrong")));
        QVERIFY(!AccountsFixture::await(_auth->authenticate("broken", "secret1")));
        QCOMPARE(_auth->currentUserId(), QString("u1"));
        QCOMPARE(_auth->currentUserRole(), QString("doctor"));
        QVERIFY(_auth->isLoggedIn());
    }

    // Being an administrator grants nothing by itself. With a stored map that names just
    // "patients", isAdmin() is true and "settings" is still denied, so code that guards an area
    // has to ask hasPermission and not the role.
    void administratorHasNoShortcut() {
        AccountsFixture::insertUser("u1", "admin", "secret1", "admin", R"({"patients":true})");
        QVERIFY(AccountsFixture::await(_auth->authenticate("admin", "secret1")));
        QVERIFY(_auth->isAdmin());
        QVERIFY(_auth->hasPermission("patients"));
        QVERIFY(!_auth->hasPermission("settings"));
    }

    void sessionIsStoredAndRestoredFromItsBox() {
        AccountsFixture::insertUser("u1", "doc", "secret1", "doctor", std::nullopt, 1, "d@c.test", "d1");
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "secret1")));
        // The log-in answers without promising that the box is written, so the entry is read after
        // this wait.
        AccountsFixture::await(_auth->writesDone());
        // The entry is compared as a whole, which fixes the names and the order of its keys. A
        // renamed key would lose that value when a session stored earlier is read back.
        QCOMPARE(AccountsFixture::boxEntry("local_auth"),
                 QString(R"({"currentUserId":"u1","currentUsername":"doc","currentUserEmail":"d@c.test",)"
                         R"("currentUserRole":"doctor","currentDoctorId":"d1","isLoggedIn":true,"permissions":)") +
                     kDoctorDefaults + "}");
        // The old service has to let go of the files before the fixture restarts.
        _auth.reset();
        AccountsFixture::restart();
        // No log-in happens in this second run; what it knows about the user comes from the box.
        auto again = newService();
        QCOMPARE(again->currentUserId(), QString("u1"));
        QCOMPARE(again->currentUserEmail(), QString("d@c.test"));
        QCOMPARE(again->permissions().toJsonText(), kDoctorDefaults);
        QVERIFY(again->isLoggedIn());
        again->logout();
        // cleanup() waits for _auth alone, which is null by now, so the writes of this second
        // service are awaited here.
        AccountsFixture::await(again->writesDone());
        // Logging out overwrites the entry with blank values and does not remove it. The next
        // start then finds a complete entry that says nobody is logged in.
        QCOMPARE(AccountsFixture::boxEntry("local_auth"),
                 QString(R"({"currentUserId":"","currentUsername":"","currentUserEmail":"","currentUserRole":"",)"
                         R"("currentDoctorId":"","isLoggedIn":false,"permissions":{}})"));
    }

    // Reads an entry that holds just a role. Missing texts become empty and a missing isLoggedIn
    // counts as false, so a role alone does not make a session.
    void storedEntryWithMissingKeys() {
        _auth.reset();
        AccountsFixture::restart();
        {
            // The inner block ends the use of this box before the new service opens the same one.
            auto box = openBoxInFilesDir("local_auth");
            QVERIFY(test::waitSettled(box));
            AccountsFixture::await(box.value()->put("local_auth", R"({"currentUserRole":"doctor"})"));
        }
        auto loaded = newService();
        QCOMPARE(loaded->currentUserRole(), QString("doctor"));
        QCOMPARE(loaded->currentUserId(), QString());
        QVERIFY(!loaded->isLoggedIn());
        // The map stays empty although the role is "doctor": the defaults of a role are not filled
        // in when a stored session is read.
        QVERIFY(loaded->permissions().isEmpty());
    }

    void createUserWritesTheRowForm() {
        test::LogCapture log;
        QVERIFY(AccountsFixture::await(_auth->createUser("anna", "pass word ", "secretary")));
        QVERIFY(log.containsPlain("User created successfully: anna (secretary)"));
        // The service makes up the id itself, so the row is looked up by name first and its id is
        // used for the column checks.
        const auto rows = AccountsFixture::query("SELECT * FROM users WHERE username = ?", {"anna"});
        QCOMPARE(rows.size(), size_t(1));
        const auto& row = rows.front();
        const QString id = QString::fromStdString(row.at("id").get<std::string>());
        QCOMPARE(id.size(), 15);
        // A new user's defaults are written into the row in full. Later changes to the defaults
        // would therefore not reach this user, unlike rows whose permissions are NULL.
        QCOMPARE(AccountsFixture::column(id, "permissions"), kSecretaryDefaults);
        QCOMPARE(AccountsFixture::column(id, "password"), hashPassword("pass word "));
        // column() gives the text "NULL" for an SQL null. An e-mail or doctor that was not given
        // is stored as null and not as an empty text.
        QCOMPARE(AccountsFixture::column(id, "email"), QString("NULL"));
        QCOMPARE(AccountsFixture::column(id, "doctor_id"), QString("NULL"));
        QCOMPARE(AccountsFixture::column(id, "active"), QString("1"));
        // Both times must be equal in a new row, so they have to come from one reading of the
        // clock.
        QCOMPARE(AccountsFixture::column(id, "created_at"), AccountsFixture::column(id, "updated_at"));
        QVERIFY(AccountsFixture::await(_auth->createUser("bert", "x", "doctor", "b@c.test", "d9")));
        const auto bert = AccountsFixture::query("SELECT email, doctor_id FROM users WHERE username = ?", {"bert"});
        QCOMPARE(bert.front().at("email").get<std::string>(), std::string("b@c.test"));
        QCOMPARE(bert.front().at("doctor_id").get<std::string>(), std::string("d9"));
        // The password is neither trimmed nor checked for length.
        QVERIFY(AccountsFixture::await(_auth->authenticate("anna", "pass word ")));
    }

    // Each case names the exact log line, which tells the two reasons for a refusal apart, since
    // the answer itself is just false.
    void createUserRefusals_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("active name") << "taken" << "doctor" << "User creation failed: Username 'taken' already exists";
        // A deleted user keeps the name: the row is still in the table, so nobody else can be
        // created under it.
        QTest::newRow("deleted name") << "gone" << "doctor" << "User creation failed: Username 'gone' already exists";
        QTest::newRow("role") << "fresh" << "manager" << "User creation failed: Invalid role 'manager'";
        // Role names are compared with their letter case, so "Admin" is as invalid as "manager".
        QTest::newRow("role case") << "fresh" << "Admin" << "User creation failed: Invalid role 'Admin'";
    }
    void createUserRefusals() {
        QFETCH(QString, username);
        QFETCH(QString, role);
        QFETCH(QString, logLine);
        AccountsFixture::insertUser("u1", "taken", "secret1", "doctor");
        AccountsFixture::insertUser("u2", "gone", "secret1", "doctor", std::nullopt, 0);
        test::LogCapture log;
        QVERIFY(!AccountsFixture::await(_auth->createUser(username, "secret1", role)));
        QVERIFY2(log.containsPlain(logLine), qPrintable(log.plainMessages().join('\n')));
        // Still the two inserted rows: a refused creation must not leave a row behind.
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(2));
    }

    // Goes through three callers in turn: nobody, a doctor asking for the doctor's own row, and an
    // administrator. Only the last may reset a password, and only for an active user.
    void resetUserPasswordRules() {
        AccountsFixture::insertUser("d1", "doc", "old", "doctor");
        AccountsFixture::insertUser("g1", "gone", "old", "doctor", std::nullopt, 0);
        test::LogCapture log;
        QVERIFY(!AccountsFixture::await(_auth->resetUserPassword("d1", "new")));  // nobody logged in
        QVERIFY(log.containsPlain("Non-admin attempted to reset password"));
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "old")));
        QVERIFY(!AccountsFixture::await(_auth->resetUserPassword("d1", "new")));  // a doctor
        QCOMPARE(AccountsFixture::column("d1", "password"), hashPassword("old"));

        logInAdmin();
        // Drops the lines of the refusals above, so the messages checked next belong to the
        // administrator's calls.
        log.clear();
        QVERIFY(!AccountsFixture::await(_auth->resetUserPassword("g1", "new")));
        QVERIFY(log.containsPlain("User not found or inactive: g1"));
        QVERIFY(AccountsFixture::await(_auth->resetUserPassword("d1", "new")));
        QVERIFY(log.containsPlain("Password reset successful for user: d1"));
        QVERIFY(AccountsFixture::await(_auth->verifyCredentials("doc", "new")));
        // The old password must stop working, not just the new one start.
        QVERIFY(!AccountsFixture::await(_auth->verifyCredentials("doc", "old")));
        QCOMPARE(_auth->currentUsername(), QString("boss"));  // the session is untouched
    }

    void updateUserPermissionsRules() {
        AccountsFixture::insertUser("d1", "doc", "pw", "doctor");
        AccountsFixture::insertUser("g1", "gone", "pw", "doctor", std::nullopt, 0);
        // The map sets two keys against the doctor defaults: "patients" goes from true to false
        // and "expenses" from false to true. That makes its effect visible in the log-in at the
        // end.
        PermissionMap map;
        map.set("patients", false);
        map.set("expenses", true);
        QVERIFY(!AccountsFixture::await(_auth->updateUserPermissions("d1", map)));
        // The refused call left the row without a map of its own.
        QCOMPARE(AccountsFixture::column("d1", "permissions"), QString("NULL"));

        logInAdmin();
        QVERIFY(AccountsFixture::await(_auth->updateUserPermissions("d1", map)));
        // Just the two set keys are stored, in the order they were set; the other six are not
        // added.
        QCOMPARE(AccountsFixture::column("d1", "permissions"), QString(R"({"patients":false,"expenses":true})"));
        QVERIFY(AccountsFixture::await(_auth->updateUserPermissions("g1", map)));  // deleted rows too
        QCOMPARE(AccountsFixture::column("g1", "permissions"), QString(R"({"patients":false,"expenses":true})"));
        // An id without a row also answers true, so callers cannot take the result as proof that a
        // user was changed.
        QVERIFY(AccountsFixture::await(_auth->updateUserPermissions("no-such-id", map)));
        // The administrator's own row: the running session keeps its map.
        QVERIFY(AccountsFixture::await(_auth->updateUserPermissions("a0", map)));
        QVERIFY(_auth->hasPermission("patients"));
        // The new map takes effect with the next log-in of that user, because that is when the row
        // is read.
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "pw")));
        QVERIFY(!_auth->hasPermission("patients"));
        QVERIFY(_auth->hasPermission("expenses"));
    }

    // Renames the logged-in user. A refusal must leave the session and the row at the old name; a
    // success has to change the session, the row and the box together, or a restart would bring
    // the old name back.
    void updateUsernameRules() {
        AccountsFixture::insertUser("u1", "doc", "pw", "doctor");
        AccountsFixture::insertUser("u2", "other", "pw", "doctor");
        AccountsFixture::insertUser("u3", "gone", "pw", "doctor", std::nullopt, 0);
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "pw")));
        QVERIFY(!AccountsFixture::await(_auth->updateUsername("other")));
        QVERIFY(!AccountsFixture::await(_auth->updateUsername("gone")));  // still taken by the deleted row
        QCOMPARE(_auth->currentUsername(), QString("doc"));
        QCOMPARE(AccountsFixture::column("u1", "username"), QString("doc"));
        // The leading blank and the capitals are kept: the name is stored as typed.
        QVERIFY(AccountsFixture::await(_auth->updateUsername(" Doc Two")));
        QCOMPARE(_auth->currentUsername(), QString(" Doc Two"));
        QCOMPARE(AccountsFixture::column("u1", "username"), QString(" Doc Two"));
        AccountsFixture::await(_auth->writesDone());
        QVERIFY(AccountsFixture::boxEntry("local_auth").contains(R"("currentUsername":" Doc Two")"));
    }

    // Two lookups with different rules: getUserByUsername answers an administrator only,
    // getUserForLan also answers while a doctor is logged in. Both treat a deleted user as not
    // found.
    void lookupsByName() {
        AccountsFixture::insertUser("u1", "doc", "pw", "doctor");
        AccountsFixture::insertUser("u2", "gone", "pw", "admin", std::nullopt, 0);
        // Nobody logged in, then a doctor: no lookups for them.
        QVERIFY(!AccountsFixture::await(_auth->getUserByUsername("doc")));
        QVERIFY(AccountsFixture::await(_auth->authenticate("doc", "pw")));
        QVERIFY(!AccountsFixture::await(_auth->getUserByUsername("doc")));
        const auto lan = AccountsFixture::await(_auth->getUserForLan("doc"));
        QVERIFY(lan);
        // The row for the LAN carries the stored digest, so the password itself does not appear in
        // it.
        QCOMPARE(lan->at("password").get<std::string>(), hashPassword("pw").toStdString());
        QVERIFY(!AccountsFixture::await(_auth->getUserForLan("gone")));
        logInAdmin();
        QVERIFY(AccountsFixture::await(_auth->getUserByUsername("doc")));
        QVERIFY(!AccountsFixture::await(_auth->getUserByUsername("gone")));
    }

    // A table that holds nothing but a deleted administrator counts as having no users.
    void hasAnyUserCountsActiveRows() {
        QVERIFY(!AccountsFixture::await(_auth->hasAnyUser()));
        AccountsFixture::insertUser("u1", "gone", "pw", "admin", std::nullopt, 0);
        QVERIFY(!AccountsFixture::await(_auth->hasAnyUser()));
        AccountsFixture::insertUser("u2", "doc", "pw", "doctor");
        QVERIFY(AccountsFixture::await(_auth->hasAnyUser()));
    }

    // Rows as restoreSession gets them: permissions may be null, missing, or a text that holds
    // JSON. An empty permissions column for the refused rows is a placeholder that is not
    // compared.
    void restoreSession_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("permissions");
        QTest::newRow("LAN answer, null permissions")
            << R"({"id":"u1","username":"sec","role":"secretary","permissions":null})" << true << kSecretaryDefaults;
        QTest::newRow("LAN answer, no permissions") << R"({"id":"u1","username":"sec","role":"secretary"})" << true
                                                    << kSecretaryDefaults;
        QTest::newRow("permissions text") << "{\"id\":\"u1\",\"username\":\"d\",\"role\":\"doctor\",\"permissions\":\"{\\\"users\\\":true}\"}"
                                          << true << R"({"users":true})";
        // Unreadable permissions fall back to the doctor defaults here, while authenticate refuses
        // a log-in for the same kind of row.
        QTest::newRow("permissions not JSON: defaults")
            << R"({"id":"u1","username":"d","role":"doctor","permissions":"oops"})" << true << kDoctorDefaults;
        // An id and a role given as text are required; without them the row is refused with an
        // exception.
        QTest::newRow("no id") << R"({"username":"d","role":"doctor"})" << false << "";
        QTest::newRow("role not text") << R"({"id":"u1","username":"d","role":3})" << false << "";
    }
    void restoreSession() {
        QFETCH(QString, row);
        QFETCH(bool, accepted);
        QFETCH(QString, permissions);
        // Starts from a full session with an e-mail and a doctor, so that values left over from it
        // would show up below.
        _auth->restoreSession(
            db::Row::parse(R"({"id":"before","username":"b","role":"admin","email":"b@c","doctor_id":"d0"})"));
        bool threw = false;
        try {
            _auth->restoreSession(db::Row::parse(row.toStdString()));
        } catch (const KalvoError&) {
            threw = true;
        }
        QCOMPARE(threw, !accepted);
        // After an exception the earlier session must still be whole, so a row has to be read
        // completely before the session takes anything from it.
        if (!accepted) {
            QCOMPARE(_auth->currentUserId(), QString("before"));
            QCOMPARE(_auth->currentUserEmail(), QString("b@c"));
            return;
        }
        QCOMPARE(_auth->currentUserId(), QString("u1"));
        // The new row has no e-mail and no doctor. Both must be emptied and not carried over from
        // "b@c" and "d0".
        QCOMPARE(_auth->currentUserEmail(), QString());
        QCOMPARE(_auth->currentDoctorId(), QString());
        QCOMPARE(_auth->permissions().toJsonText(), permissions);
        QVERIFY(_auth->isLoggedIn());
    }

    // Installs the service as the process's current user and checks that code which knows nothing
    // but currentUserInfo() sees the log-in, the permissions and the log-out.
    void isTheProcessCurrentUserOnceInstalled() {
        AccountsFixture::insertUser("u1", "sec", "pw", "secretary");
        test::InstalledSeam<CurrentUserInfo> installed(currentUserSeam(), _auth);
        int heard = 0;
        currentUserChanges().observe(ObserverKey::named(this, "feed"), [&](const int&) { ++heard; });
        QVERIFY(AccountsFixture::await(_auth->authenticate("sec", "pw")));
        // Observers may be told after the log-in has answered, so this waits for the call. "At
        // least one" leaves the number of notices per log-in open.
        QTRY_VERIFY(heard >= 1);
        QVERIFY(currentUserInfo().isSecretary());
        QVERIFY(currentUserInfo().hasPermission("appointments"));
        QCOMPARE(currentUserInfo().currentUserName(), QString("sec"));
        // Taken just before the log-out, so that a notice from the log-in is not mistaken for one
        // from the log-out.
        const int before = heard;
        currentUserInfo().logout();
        QTRY_VERIFY(heard > before);
        QVERIFY(!currentUserInfo().isLoggedIn());
        QCOMPARE(currentUserInfo().currentUserRole(), QString());
        // The observer holds a reference to the local counter, so it has to go before this
        // function returns.
        currentUserChanges().unObserve(ObserverKey::named(this, "feed"));
    }
};

KALVO_CORE_TEST_MAIN(TestLocalAuth)
#include "test_local_auth.moc"
