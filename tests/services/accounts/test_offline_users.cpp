// The user administration on a real database file: the administrator-only
// rule and its messages, the last administrator that can be neither
// deleted nor demoted (also with two changes queued together), the
// partial writes of an edit and the loaded list.
#include "database/unusable_database.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/users_service.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;
using test::AccountsFixture;

// Exercises the user administration as different logged-in users. init seeds three active accounts
// and one deleted account, a test logs in through the log-in service, and OfflineUserService takes
// the role from that session. Each operation answers true or false and puts the reason for a
// refusal into errorMessage, so the tests check the answer, the message and the stored row
// together. Sets such as creating and deleting mark work in progress and must be empty again once
// the result has settled.
class TestOfflineUsers : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<OfflineUserService> _users;

    // The seeded accounts share the password "pw", so a name is enough to switch the session.
    void logIn(const QString& username) { QVERIFY(_clinic->logIn(username, "pw")); }
    // Keeps the order of the service's list, because one test compares the order as well as the
    // names.
    QStringList listedNames() const {
        QStringList names;
        for (const auto& row : _users->users()) names << QString::fromStdString(row.at("username").get<std::string>());
        return names;
    }
    // Counts in the table rather than in the loaded list, so the result does not depend on a
    // reload having happened.
    int activeAdmins() {
        return int(AccountsFixture::query("SELECT id FROM users WHERE role = 'admin' AND active = 1").size());
    }

private slots:
    // Runs before each test and each data row. The last argument of the inserts rises from 100 to
    // 400 and decides the list order that the tests expect.
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth(AccountsFixture::AuthReady::notAwaited);
        _users = std::make_unique<OfflineUserService>(*_auth);
        AccountsFixture::await(_users->ready());
        AccountsFixture::insertUser("a1", "admin1", "pw", "admin", std::nullopt, 1, std::nullopt, std::nullopt, 100);
        AccountsFixture::insertUser("d1", "doc", "pw", "doctor", std::nullopt, 1, "doc@c.test", "dr1", 200);
        AccountsFixture::insertUser("s1", "sec", "pw", "secretary", std::nullopt, 1, std::nullopt, std::nullopt, 300);
        // Deleted (active 0) but with the highest last argument: if the list did not filter on
        // active, this account would come first.
        AccountsFixture::insertUser("g1", "gone", "pw", "doctor", std::nullopt, 0, std::nullopt, std::nullopt, 400);
    }
    // The user service is dropped before the log-in service it was built from, and the clinic with
    // the files last.
    void cleanup() {
        _users.reset();
        _auth.reset();
        _clinic.reset();
    }

    // One row per operation, since each has its own message.
    void nonAdministratorsGetTheirMessage_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("create") << "create" << "Only admins can create users";
        QTest::newRow("update") << "update" << "Only admins can update users";
        QTest::newRow("delete") << "delete" << "Only admins can delete users";
        QTest::newRow("reset") << "reset" << "Only admins can reset passwords";
    }
    // A doctor tries one operation per row. The checks that follow are the same for all rows, so
    // each operation must leave the name, active flag and password of s1 and the number of
    // accounts as they were.
    void nonAdministratorsGetTheirMessage() {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        logIn("doc");
        // Starts empty and is replaced by the one branch whose name matches the row.
        Pending<bool> answer;
        if (operation == "create") answer = _users->createUser("new", "pw", "doctor", std::nullopt, std::nullopt);
        // The call carries a new name and a new password, so a partial write would show in either
        // column below.
        if (operation == "update") answer = _users->updateUser("s1", "renamed", std::nullopt, "x", "", std::nullopt);
        if (operation == "delete") answer = _users->deleteUser("s1");
        if (operation == "reset") answer = _users->resetPassword("s1", "x");
        QVERIFY(!AccountsFixture::await(answer));
        QCOMPARE(_users->errorMessage(), message);
        QCOMPARE(AccountsFixture::column("s1", "username"), QString("sec"));
        QCOMPARE(AccountsFixture::column("s1", "active"), QString("1"));
        QCOMPARE(AccountsFixture::column("s1", "password"), hashPassword("pw"));
        // Four is the number of seeded rows including the deleted one; a created account would
        // make it five.
        QCOMPARE(AccountsFixture::query("SELECT id FROM users").size(), size_t(4));
        // Loading for a doctor empties the list without an error.
        _users->errorMessage.set("kept");
        // A row is planted first, so the empty list below is the work of loadUsers() and not just
        // the initial state.
        _users->users.set({db::Row::object()});
        AccountsFixture::await(_users->loadUsers());
        QVERIFY(_users->users().empty());
        QVERIFY(_users->loaded());
        QCOMPARE(_users->errorMessage(), QString("kept"));
    }

    // Checks the loaded list and the view that UsersService gives of it. No row may carry the
    // password column.
    void listHoldsActiveAccountsNewestFirstWithoutDigests() {
        logIn("admin1");
        AccountsFixture::await(_users->initialize());
        // The seeds with 300, 200 and 100 in this order; g1 with 400 is missing because it is
        // deleted.
        QCOMPARE(listedNames(), QStringList({"sec", "doc", "admin1"}));
        for (const auto& row : _users->users()) QVERIFY(!row.contains("password"));
        const auto items = UsersService(*_users).list();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[1].id, QString("d1"));
        QCOMPARE(items[1].row.at("doctor_id").get<std::string>(), std::string("dr1"));
        QVERIFY(!_users->loading());
        QVERIFY(_users->loaded());
        // A service that has loaded nothing yields an empty list, even while an administrator is
        // logged in.
        QVERIFY(UsersService(OfflineUserService(*_auth)).list().isEmpty());
    }

    // createUser() reloads the list by itself: the new name is found without a call to
    // loadUsers(), in first place because the newest account leads.
    void createReloadsAndRefusesTakenNames() {
        logIn("admin1");
        QVERIFY(AccountsFixture::await(_users->createUser("nina", "pw2", "secretary", "n@c.test", std::nullopt)));
        QCOMPARE(listedNames().first(), QString("nina"));
        QVERIFY(_users->creating().isEmpty());
        // "gone" belongs to the deleted g1. The list does not show that account, yet its name
        // cannot be used again.
        QVERIFY(!AccountsFixture::await(_users->createUser("gone", "pw2", "doctor", std::nullopt, std::nullopt)));
        QCOMPARE(_users->errorMessage(), QString("Failed to create user - username may already exist"));
        QVERIFY(_users->creating().isEmpty());
    }

    // When the file refuses a write, the message must carry the database's reason behind a prefix
    // for the operation, and the tables must stay unchanged.
    void refusedWritesShowTheirCause() {
        logIn("admin1");
        db::SqliteConnection::setBusyTimeout(std::chrono::milliseconds(50));
        // The next call has to open the file again, now with the short timeout in force.
        db::DatabaseHelper::shutdown();
        // Each call replaces errorMessage, so the texts are collected one by one and compared
        // after the lock is released.
        QStringList messages;
        {
            // Another program is writing to the file: it can be read, not written.
            test::HeldLock lock(db::DatabaseHelper::getDbFilePath(), test::HeldLock::Kind::write);
            QCOMPARE(lock.error(), QString());
            QVERIFY(!AccountsFixture::await(_users->createUser("nina", "pw2", "secretary", std::nullopt, std::nullopt)));
            messages << _users->errorMessage();
            QVERIFY(!AccountsFixture::await(_users->resetPassword("s1", "new-pw")));
            messages << _users->errorMessage();
        }
        db::SqliteConnection::setBusyTimeout(db::SqliteConnection::kBusyTimeout);
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[0].startsWith("Error creating user: ") && messages[0].contains("database is locked"),
                 qPrintable(messages[0]));
        QVERIFY2(messages[1].startsWith("Error resetting password: ") && messages[1].contains("database is locked"),
                 qPrintable(messages[1]));
        // Neither refused write left a trace: s1 still has the digest of "pw" and there is no row
        // for nina.
        QCOMPARE(AccountsFixture::column("s1", "password"), hashPassword("pw"));
        QCOMPARE(AccountsFixture::query("SELECT id FROM users WHERE username = 'nina'").size(), size_t(0));
    }

    // The rule looks at the number of active administrators, not at who is asking: a1 is refused
    // while alone, a2 may go while there are two, and then a1 is refused again.
    void lastAdministratorCannotBeDeleted() {
        logIn("admin1");
        QVERIFY(!AccountsFixture::await(_users->deleteUser("a1")));
        QCOMPARE(_users->errorMessage(), QString("Cannot delete the last admin user"));
        QCOMPARE(activeAdmins(), 1);
        QVERIFY(_users->deleting().isEmpty());
        // With a second administrator the first deletion goes through, the next not.
        AccountsFixture::insertUser("a2", "admin2", "pw", "admin");
        QVERIFY(AccountsFixture::await(_users->deleteUser("a2")));
        // A success clears the message left by the refusal before it.
        QCOMPARE(_users->errorMessage(), QString());
        QVERIFY(!AccountsFixture::await(_users->deleteUser("a1")));
        QCOMPARE(_users->errorMessage(), QString("Cannot delete the last admin user"));
        QCOMPARE(activeAdmins(), 1);
    }

    // Both deletions are started before either is awaited. If each counted the administrators
    // before the other had written, both would see two, both would pass and none would remain.
    // Counting and writing must therefore act as one step.
    void twoDeletionsOfTwoAdministratorsQueuedTogether() {
        AccountsFixture::insertUser("a2", "admin2", "pw", "admin");
        logIn("admin1");
        auto first = _users->deleteUser("a1");  // the running administrator's own account
        auto second = _users->deleteUser("a2");
        const bool one = AccountsFixture::await(first);
        const bool two = AccountsFixture::await(second);
        // Exactly one of the two may succeed; the test does not fix which.
        QCOMPARE(int(one) + int(two), 1);
        QCOMPARE(activeAdmins(), 1);
        QCOMPARE(_users->errorMessage(), QString("Cannot delete the last admin user"));
        QVERIFY(_auth->isLoggedIn());  // the session is not ended by deleting its own account
    }

    // The same race between two different operations: demoting a1 and deleting a2 each leave one
    // administrator when taken alone, but together they would leave none. The rule must hold
    // across both methods.
    void deletionAndDemotionQueuedTogetherLeaveAnAdministrator() {
        AccountsFixture::insertUser("a2", "admin2", "pw", "admin");
        logIn("admin1");
        // An empty name and the std::nullopt values leave their columns alone, so this edit
        // changes only the role.
        auto demote = _users->updateUser("a1", "", std::nullopt, std::nullopt, "doctor", std::nullopt);
        auto remove = _users->deleteUser("a2");
        const bool demoted = AccountsFixture::await(demote);
        const bool removed = AccountsFixture::await(remove);
        QCOMPARE(int(demoted) + int(removed), 1);
        QCOMPARE(activeAdmins(), 1);
    }

    // Deleting sets active to 0 and keeps the row. A second deletion of the same id is answered
    // like an id that does not exist.
    void deleteTwiceAndUnknown() {
        logIn("admin1");
        QVERIFY(AccountsFixture::await(_users->deleteUser("s1")));
        QCOMPARE(AccountsFixture::column("s1", "active"), QString("0"));
        QVERIFY(!listedNames().contains("sec"));
        QVERIFY(!AccountsFixture::await(_users->deleteUser("s1")));
        QCOMPARE(_users->errorMessage(), QString("User not found"));
        QVERIFY(!AccountsFixture::await(_users->deleteUser("nope")));
        QCOMPARE(_users->errorMessage(), QString("User not found"));
    }

    // The rule is checked before any column is written: the refused edit also carries a name, an
    // e-mail and a password, and none of them may reach the row.
    void lastAdministratorCannotBeDemoted() {
        logIn("admin1");
        QVERIFY(!AccountsFixture::await(_users->updateUser("a1", "boss", "b@c.test", "newpass", "doctor", std::nullopt)));
        QCOMPARE(_users->errorMessage(), QString("Cannot change the role of the last admin user"));
        // Nothing of the edit was written, not even the password.
        QCOMPARE(AccountsFixture::column("a1", "role"), QString("admin"));
        QCOMPARE(AccountsFixture::column("a1", "username"), QString("admin1"));
        QCOMPARE(AccountsFixture::column("a1", "password"), hashPassword("pw"));
        QVERIFY(_users->updating().isEmpty());
        // Keeping the role "admin" is no demotion.
        QVERIFY(AccountsFixture::await(_users->updateUser("a1", "boss", std::nullopt, std::nullopt, "admin", std::nullopt)));
        QCOMPARE(AccountsFixture::column("a1", "username"), QString("boss"));
        // With another administrator the demotion goes through.
        AccountsFixture::insertUser("a2", "admin2", "pw", "admin");
        QVERIFY(AccountsFixture::await(_users->updateUser("a1", "", std::nullopt, std::nullopt, "doctor", std::nullopt)));
        QCOMPARE(AccountsFixture::column("a1", "role"), QString("doctor"));
        QCOMPARE(_auth->currentUserRole(), QString("admin"));  // effective at the next log-in
    }

    // "-" becomes std::nullopt, while "" is passed on as an empty text. The two differ for the
    // doctor id: "-" keeps the link and "" clears it. An empty name, e-mail, password or role
    // means no change.
    void updateUser_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");  // "-" for none
        QTest::addColumn<QString>("password");  // "-" for none
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("doctorId");  // "-" for none
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");  // username|email|role|doctor_id|password digest of
        // The last field of the expected row is the password in clear text; the test hashes it
        // before comparing.
        QTest::newRow("only a password") << "" << "-" << "fresh" << "" << "-" << true << ""
                                         << "doc|doc@c.test|doctor|dr1|fresh";
        QTest::newRow("empty e-mail keeps it") << "doctor2" << "" << "-" << "" << "-" << true << ""
                                               << "doctor2|doc@c.test|doctor|dr1|pw";
        // The expected row has nothing between the third and the fourth bar, so doctor_id must
        // read back as an empty text.
        QTest::newRow("doctor id \"\" clears the link") << "" << "-" << "-" << "" << "" << true << ""
                                                        << "doc|doc@c.test|doctor||pw";
        QTest::newRow("all columns") << "doc2" << "d2@c.test" << "pw2" << "secretary" << "dr5" << true << ""
                                     << "doc2|d2@c.test|secretary|dr5|pw2";
        // A new password comes with the taken name. The row still expects "pw", so the refusal has
        // to come before the password is written.
        QTest::newRow("name of another active user") << "sec" << "-" << "fresh" << "" << "-" << false
                                                     << "Username already exists" << "doc|doc@c.test|doctor|dr1|pw";
        // The name is held by a deleted account, which is reported differently from an active one.
        // Only the beginning of the message is given because a cause follows it.
        QTest::newRow("name of a deleted user") << "gone" << "-" << "-" << "" << "-" << false
                                                << "Error updating user: " << "doc|doc@c.test|doctor|dr1|pw";
        QTest::newRow("invalid role") << "" << "-" << "-" << "boss" << "-" << false << "Invalid role"
                                      << "doc|doc@c.test|doctor|dr1|pw";
        // Name, e-mail, password and role are all empty texts. The answer is still true, and the
        // empty password does not replace the stored one.
        QTest::newRow("nothing to change") << "" << "" << "" << "" << "-" << true << ""
                                           << "doc|doc@c.test|doctor|dr1|pw";
    }
    // Applies one row of the table to d1 and reads each affected column back from the database.
    void updateUser() {
        QFETCH(QString, username);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(QString, doctorId);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(QString, row);
        // Turns the table's "-" into std::nullopt and passes any other text on, including the
        // empty one.
        auto optional = [](const QString& v) { return v == "-" ? std::nullopt : std::optional<QString>(v); };
        logIn("admin1");
        QCOMPARE(AccountsFixture::await(
                     _users->updateUser("d1", username, optional(email), optional(password), role, optional(doctorId))),
                 answer);
        // Handled apart because every text starts with the empty one: startsWith("") would also
        // accept an unexpected error.
        if (message.isEmpty())
            QCOMPARE(_users->errorMessage(), QString());
        else
            QVERIFY2(_users->errorMessage().startsWith(message), qPrintable(_users->errorMessage()));
        const QStringList expected = row.split('|');
        QCOMPARE(AccountsFixture::column("d1", "username"), expected[0]);
        QCOMPARE(AccountsFixture::column("d1", "email"), expected[1]);
        QCOMPARE(AccountsFixture::column("d1", "role"), expected[2]);
        QCOMPARE(AccountsFixture::column("d1", "doctor_id"), expected[3]);
        // Comparing digests works because hashPassword gives the same result for the same text.
        QCOMPARE(AccountsFixture::column("d1", "password"), hashPassword(expected[4]));
        QVERIFY(_users->updating().isEmpty());
        // A successful edit reloads the list, so the expected name must be in it without a call to
        // loadUsers().
        if (answer) QVERIFY(listedNames().contains(expected[0]));
    }

    // g1 has a row but is deleted, so the edit is refused with "User not found" and the old name
    // stays.
    void updateOfUnknownOrDeletedUser() {
        logIn("admin1");
        QVERIFY(!AccountsFixture::await(_users->updateUser("g1", "back", std::nullopt, std::nullopt, "", std::nullopt)));
        QCOMPARE(_users->errorMessage(), QString("User not found"));
        QCOMPARE(AccountsFixture::column("g1", "username"), QString("gone"));
    }

    // The new password is tried through the log-in service, which shows that the stored digest is
    // one it accepts. A deleted account is refused with this operation's own message.
    void resetPasswordMessages() {
        logIn("admin1");
        QVERIFY(AccountsFixture::await(_users->resetPassword("s1", "another")));
        QVERIFY(AccountsFixture::await(_auth->verifyCredentials("sec", "another")));
        QVERIFY(_users->resetting().isEmpty());
        QVERIFY(!AccountsFixture::await(_users->resetPassword("g1", "another")));
        QCOMPARE(_users->errorMessage(), QString("Failed to reset password"));
        QVERIFY(_users->resetting().isEmpty());
    }

    // A new service takes its flags and its last message from the box entry.
    void storedFlagsAreReadBack() {
        {
            auto box = openBoxInFilesDir("offline-users");
            QVERIFY(test::waitSettled(box));
            AccountsFixture::await(
                box.value()->put("offline-users", R"({"loaded":true,"errorMessage":"from before"})"));
        }
        // A second service is needed because _users had already finished its start in init, before
        // this entry was written.
        OfflineUserService again(*_auth);
        AccountsFixture::await(again.ready());
        QVERIFY(again.loaded());
        // The stored entry has no value for loading, so it comes up false.
        QVERIFY(!again.loading());
        QCOMPARE(again.errorMessage(), QString("from before"));
    }
};

KALVO_CORE_TEST_MAIN(TestOfflineUsers)
#include "test_offline_users.moc"
