// The log-in flows on a real database file: the login form's log-in, the
// restore of an administrator's log-in at the next start (and no one
// else's), the log-out, the stored log-in without any digest, and the
// current user's doctor record.
#include <QRegularExpression>
#include <functional>
#include <optional>

#include "core/observable_dict.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/login_controller.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/session_hooks.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/test_main.h"

using namespace kalvo;
using test::AccountsFixture;

namespace {

// fromJson ignores its input and gives the fixed id "fresh", so a test can tell a newly made
// record from one found in the list.
struct FakeDoctor {
    QString id;
    QString title;
    QString email;
    static FakeDoctor fromJson(const nlohmann::ordered_json&) { return {"fresh", QString(), QString()}; }
};

// Has the calls currentMember needs from a doctors store, over a plain map in memory.
struct FakeDoctors {
    RecordMap<FakeDoctor> map;
    void add(const QString& id, const QString& title, const QString& email) { map.insert(id, {id, title, email}); }
    std::optional<FakeDoctor> get(const QString& id) const { return map.get(id); }
    // Gives the first record with exactly this e-mail. Asked with an empty text, it would find a
    // doctor who has no e-mail, which is why the caller must not ask for an empty one.
    std::optional<FakeDoctor> getByEmail(const QString& email) const {
        for (const QString& id : map.keys())
            if (map.find(id)->email == email) return *map.find(id);
        return std::nullopt;
    }
    const RecordMap<FakeDoctor>& records() const { return map; }
};

// One program run: the services over the clinic's files.
struct Run {
    // Stands for the program's own logged-in state. The service gets it by reference, so it is
    // declared before the service and outlives it.
    ObservableState<bool> loggedIn{false};
    std::shared_ptr<LocalAuthService> auth = std::make_shared<LocalAuthService>();
    // The form calls the service and the service needs the form, so one of them must come first.
    // The form's callback goes through this pointer, which is null until the constructor body sets
    // it; the form must not be used before that.
    OfflineLoginService* servicePointer = nullptr;
    LoginController form{[this](const QString& u, const QString& p) { servicePointer->activate(u, p); }};
    // Members are built in the order they are declared. This one takes references to auth, form
    // and loggedIn and so has to stay below them.
    OfflineLoginService service{*auth, form, loggedIn};

    Run() { servicePointer = &service; }
    // Both services may still be writing their boxes. Waiting here means that the end of a block
    // with a Run in it is the point from which a test may restart the clinic and read what was
    // stored.
    ~Run() {
        AccountsFixture::await(auth->writesDone());
        AccountsFixture::await(service.writesDone());
    }
    // Restoring a stored log-in is part of initialize(), so tests check the restored state right
    // after this call.
    void start() { AccountsFixture::await(service.initialize()); }
};

// Looks for 64 hex digits in a row anywhere in the text, the form hashPassword gives.
bool holdsADigest(const QString& text) { return QRegularExpression("[0-9a-f]{64}").match(text).hasMatch(); }

}  // namespace

// Notes each call in `calls`; the stores answer what `stores` gives.
class RecordingSessionHooks : public SessionHooks {
public:
    // Keeps a reference to the list and not a copy, so the list must outlive the hooks. The test
    // class owns it and clears it in place.
    explicit RecordingSessionHooks(QStringList& calls) : _calls(calls) {}
    // Succeeds at once unless a test replaces it, as the one with failing stores does.
    std::function<Pending<void>()> stores = [] { return Pending<void>::resolved(); };

    // The call is noted before the stores answer, so a failing start of the stores is in the list
    // too.
    Pending<void> initializeStores() override {
        _calls << "stores";
        return stores();
    }
    void closeAllPanels() override { _calls << "panels"; }
    void updateDoctorFilter() override { _calls << "filter"; }

private:
    QStringList& _calls;
};

// Each test plays one or two program runs over the same files. Ending the first Run and calling
// restart() stands for closing and reopening the program, so whatever the second Run knows has
// come from the disk.
class TestOfflineLogin : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<AccountsFixture> _clinic;
    QStringList _hookCalls;
    std::shared_ptr<RecordingSessionHooks> _hooks;
    // Optional, so that init() can install the hooks and cleanup() can take them out again around
    // each test.
    std::optional<test::InstalledSeam<SessionHooks>> _installedHooks;

    // Logs in through the form, as the login screen does.
    static void formLogIn(Run& run, const QString& username, const QString& password) {
        run.form.username.set(username);
        run.form.password.set(password);
        run.form.loginButton();
        // The log-in runs on after the button call, so this turns the event loop until the form is
        // no longer busy, for at most five seconds. Texts of the form may follow a little later,
        // which is why some callers check them with QTRY_COMPARE.
        QVERIFY(QTest::qWaitFor([&] { return !run.form.isBusy(); }, 5000));
    }

private slots:
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _hookCalls.clear();
        _hooks = std::make_shared<RecordingSessionHooks>(_hookCalls);
        _installedHooks.emplace(sessionHooksSeam(), _hooks);
    }
    void cleanup() {
        // The hooks are taken out of the seam before the object itself is dropped.
        _installedHooks.reset();
        _hooks.reset();
        _clinic.reset();
    }

    // All three roles log in normally in the first run; they differ in what the next start makes
    // of the stored log-in.
    void restartRestoresOnlyAnAdministrator_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("restored");
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("doctor") << "doctor" << false;
        QTest::newRow("secretary") << "secretary" << false;
    }
    void restartRestoresOnlyAnAdministrator() {
        QFETCH(QString, role);
        QFETCH(bool, restored);
        AccountsFixture::insertUser("u1", "kim", "secret1", role);
        {
            // The block ends the first run, and with it waits for its writes, before the row is
            // changed and the files are reopened.
            Run first;
            first.start();
            QVERIFY(!first.loggedIn());
            formLogIn(first, "kim", "secret1");
            QVERIFY(first.loggedIn());
        }
        // Meanwhile the account's row changes: a restore takes the current row.
        AccountsFixture::await(
            AccountsFixture::database().update("users", {{"permissions", R"({"patients":true})"}}, "id = ?", {"u1"}));
        AccountsFixture::restart();
        // The first log-in called the hooks as well. With the list cleared, "stores" can only come
        // from the restore.
        _hookCalls.clear();
        Run second;
        second.start();
        QCOMPARE(second.loggedIn(), restored);
        QCOMPARE(second.service.isLoggedIn, restored);
        QCOMPARE(_hookCalls.contains("stores"), restored);
        if (restored) {
            QCOMPARE(second.auth->currentUserId(), QString("u1"));
            // Shows the map written between the two runs and not the administrator defaults of the
            // first log-in, so the restore reads the row again.
            QCOMPARE(second.auth->permissions().toJsonText(), QString(R"({"patients":true})"));
            QVERIFY(second.service.isAdmin());
        } else {
            AccountsFixture::await(second.service.writesDone());
            // A log-in that is not restored keeps its name in the entry, but the flag is written
            // back as false.
            QCOMPARE(AccountsFixture::boxEntry("offline-login"),
                     QString(R"({"username":"kim","password":"","isLoggedIn":false})"));
        }
    }

    // Both cases take away the active row named "kim" that the stored log-in refers to, once by
    // deleting the user and once by renaming it.
    void deletedOrRenamedAdministratorIsNotRestored_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("deleted") << false;
        QTest::newRow("renamed in the profile") << true;
    }
    void deletedOrRenamedAdministratorIsNotRestored() {
        QFETCH(bool, rename);
        AccountsFixture::insertUser("u1", "kim", "secret1", "admin");
        {
            Run first;
            first.start();
            formLogIn(first, "kim", "secret1");
            QVERIFY(first.loggedIn());
            // updateUsername changes the logged-in user, so the rename has to happen while the
            // first run is still going. The deletion writes to the table directly and can wait
            // until the run has ended.
            if (rename) QVERIFY(AccountsFixture::await(first.auth->updateUsername("kimberly")));
        }
        if (!rename) AccountsFixture::await(AccountsFixture::database().update("users", {{"active", 0}}, "id = ?", {"u1"}));
        AccountsFixture::restart();
        Run second;
        second.start();
        QVERIFY(!second.loggedIn());
        QVERIFY(!second.service.isLoggedIn);
    }

    void olderEntryNamesTheUserUnderEmail() {
        AccountsFixture::insertUser("u1", "kim", "secret1", "admin");
        {
            Run first;
            first.start();
            formLogIn(first, "kim", "secret1");
        }
        AccountsFixture::restart();
        {
            // Replaces the entry of the first run with the older form: the name is under "email"
            // and there is no password key. The restore must accept both differences.
            auto box = openBoxInFilesDir("offline-login");
            QVERIFY(test::waitSettled(box));
            AccountsFixture::await(box.value()->put("offline-login", R"({"email":"kim","isLoggedIn":true})"));
        }
        Run second;
        second.start();
        QCOMPARE(second.service.username, QString("kim"));
        QVERIFY(second.loggedIn());
    }

    // The entry keeps a "password" key, but its value must be empty at each point checked here:
    // after a log-in and after a refused attempt followed by a log-out.
    void storedLogInNeverHoldsADigest() {
        AccountsFixture::insertUser("u1", "kim", "secret1", "doctor");
        Run run;
        run.start();
        QVERIFY(AccountsFixture::await(run.service.authenticate("kim", "secret1")));
        AccountsFixture::await(run.service.writesDone());
        const QString entry = AccountsFixture::boxEntry("offline-login");
        QCOMPARE(entry, QString(R"({"username":"kim","password":"","isLoggedIn":true})"));
        QVERIFY(!holdsADigest(entry));
        QVERIFY(!AccountsFixture::await(run.service.authenticate("kim", "wrong")));
        run.service.logout();
        AccountsFixture::await(run.service.writesDone());
        QCOMPARE(AccountsFixture::boxEntry("offline-login"),
                 QString(R"({"username":"","password":"","isLoggedIn":false})"));
        // Nor does any other box of the accounts.
        AccountsFixture::await(run.auth->writesDone());
        // Goes through the boxes by name, so a box added later is covered without changing this
        // test.
        for (const QString& name : AccountsFixture::boxNames())
            QVERIFY2(!holdsADigest(AccountsFixture::boxEntry(name)), qPrintable(name));
    }

    // An empty error text stands for a successful log-in. The two messages separate what the form
    // refuses itself from what the accounts service refuses.
    void formLogIn_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("right") << "kim" << "secret1" << "";
        QTest::newRow("wrong password") << "kim" << "secret2" << "Invalid username or password";
        // Blanks count as a typed name, so the form passes them on and the refusal comes from the
        // log-in itself. Trimming the name would turn this into the other message.
        QTest::newRow("blanks as name") << "   " << "secret1" << "Invalid username or password";
        QTest::newRow("empty password") << "kim" << "" << "Please enter both username and password";
        QTest::newRow("empty name") << "" << "secret1" << "Please enter both username and password";
    }
    void formLogIn() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, error);
        AccountsFixture::insertUser("u1", "kim", "secret1", "doctor");
        Run run;
        run.start();
        QStringList progress;
        // The progress text is empty again when the log-in has ended, so it is collected while it
        // changes.
        run.form.progressText.observe(ObserverKey::named(this, "progress"),
                                      [&](const QString& text) { progress << text; });
        formLogIn(run, username, password);
        QTRY_COMPARE(run.form.errorText(), error);
        const bool accepted = error.isEmpty();
        QCOMPARE(run.loggedIn(), accepted);
        QCOMPARE(run.auth->isLoggedIn(), accepted);
        QCOMPARE(run.form.username(), username);
        // The password box empties only after a successful log-in.
        QCOMPARE(run.form.password(), accepted ? QString() : password);
        // The form's own refusals begin with "Please" and must come before any authentication: for
        // those cases "Authenticating" may not show up.
        const bool started = !error.startsWith("Please");
        QTRY_COMPARE(progress.contains("Authenticating"), started);
        QCOMPARE(run.form.progressText(), QString());
        // The order counts: the stores are started before the doctor filter is updated. After a
        // refused log-in neither is called.
        QCOMPARE(_hookCalls, accepted ? QStringList({"stores", "filter"}) : QStringList());
    }

    // The state is checked right after logout() without waiting, so the session, the flag and the
    // form have to be cleared within the call itself.
    void logOutEndsEverythingButTheTypedName() {
        AccountsFixture::insertUser("u1", "kim", "secret1", "admin");
        Run run;
        run.start();
        formLogIn(run, "kim", "secret1");
        QVERIFY(run.loggedIn());
        // The log-in emptied the password box already. Something is typed again so that the
        // log-out has a text to clear.
        run.form.password.set("typed again");
        _hookCalls.clear();
        run.service.logout();
        QVERIFY(!run.loggedIn());
        QVERIFY(!run.auth->isLoggedIn());
        QCOMPARE(run.auth->currentUserRole(), QString());
        QCOMPARE(run.service.username, QString());
        QCOMPARE(_hookCalls, QStringList{"panels"});
        QCOMPARE(run.form.username(), QString("kim"));
        QCOMPARE(run.form.password(), QString());
        // With the name still there and the password gone, pressing the button must ask for both
        // and not log in again.
        run.form.loginButton();
        QCOMPARE(run.form.errorText(), QString("Please enter both username and password"));
    }

    // Failing stores do not undo a log-in: the error goes to the log, the user stays logged in and
    // the form shows no error.
    void failingStoresAreLoggedAndTheLogInGoesOn() {
        AccountsFixture::insertUser("u1", "kim", "secret1", "doctor");
        _hooks->stores = [] { return Pending<void>::failedWith(KalvoError(QStringLiteral("table gone"))); };
        test::LogCapture log;
        Run run;
        run.start();
        formLogIn(run, "kim", "secret1");
        QVERIFY(run.loggedIn());
        QVERIFY(log.containsPlain("Error initializing stores: table gone"));
        QCOMPARE(run.form.errorText(), QString());
    }

    // The cases follow the order of the search: the linked doctor id, then the e-mail, then the
    // log-in name, and at last a new empty doctor.
    void currentMember_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("doctorId");
        QTest::addColumn<QString>("loginName");
        QTest::addColumn<QString>("expected");  // "" for none
        QTest::newRow("linked doctor") << "b@c.test" << "d2" << "kim" << "d2";
        QTest::newRow("linked doctor missing") << "b@c.test" << "d9" << "kim" << "";
        QTest::newRow("by e-mail") << "b@c.test" << "" << "kim" << "d3";
        QTest::newRow("e-mail unknown, by name") << "x@c.test" << "" << "anna" << "d1";
        QTest::newRow("name in other letter case") << "" << "" << "ANNA" << "d1";
        // With neither an e-mail nor a name there is no new doctor either, and d0, whose e-mail is
        // also empty, must not be taken for a match.
        QTest::newRow("no log-in name") << "" << "" << "" << "";
        QTest::newRow("no match: a new empty doctor") << "" << "" << "zed" << "fresh";
    }
    void currentMember() {
        QFETCH(QString, email);
        QFETCH(QString, doctorId);
        QFETCH(QString, loginName);
        QFETCH(QString, expected);
        FakeDoctors doctors;
        doctors.add("d0", "Dr. Empty Mail", "");
        doctors.add("d1", "Dr. Anna Berg", "anna@c.test");
        doctors.add("d2", "Dr. Linked", "l@c.test");
        doctors.add("d3", "Dr. Mail", "b@c.test");
        Run run;
        // The row's username differs from each log-in name in the cases, so a match by name can
        // only come from the service's own username, set below.
        db::Row row{{"id", "u1"}, {"username", "whoever"}, {"role", "doctor"}};
        if (!email.isEmpty()) row["email"] = email.toStdString();
        if (!doctorId.isEmpty()) row["doctor_id"] = doctorId.toStdString();
        run.auth->restoreSession(row);
        run.service.username = loginName;
        const auto member = run.service.currentMember(doctors);
        // No member is turned into an empty text, which is how the data rows write "none".
        QCOMPARE(member ? member->id : QString(), expected);
        QCOMPARE(run.service.currentUserID(), QString("u1"));
        QCOMPARE(run.service.email(), email);
    }
};

KALVO_CORE_TEST_MAIN(TestOfflineLogin)
#include "test_offline_login.moc"
