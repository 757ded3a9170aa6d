// The route table: enable rules per role and permissions, history, panels,
// and what selecting a screen reloads.
#include <QSet>

#include "app/shell/route_loaders.h"
#include "app/shell/routes.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "services/app_state/launch.h"
#include "support/fake_current_user.h"
#include "support/fake_panel_store.h"
#include "support/installed_seam.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

using FakeUser = test::FakeCurrentUser;

// One digit per route in table order, 1 for enabled. "10110000" thus means the dashboard, patients
// and calendar.
QString enabledMask() {
    QString mask;
    for (const auto& r : routes().allRoutes()) mask += r->enabled ? '1' : '0';
    return mask;
}

// Whether the store holds the record decides the kind of panel: a stored one is identified by its
// id, any other by "new+" and the store's name. Passing {} therefore gives a new-record panel.
std::shared_ptr<Panel> panelFor(test::FakeStore& store, const test::FakeRecord& record) {
    return Panel::create(QStringLiteral("patients"), record, store);
}

// Route loaders whose loads the test sets; one it left unset finishes at
// once.
class FakeLoaders : public RouteLoaders {
public:
    using Load = std::function<Pending<void>()>;
    // An empty function is a valid state here, handled in run(), so a test sets just the loads it
    // wants to watch.
    Load doctors, patients, appointments, labworks, expenses, globalSettings;
    std::function<void()> resetStats;

    Pending<void> loadDoctors() override { return run(doctors); }
    Pending<void> loadPatients() override { return run(patients); }
    Pending<void> loadAppointments() override { return run(appointments); }
    Pending<void> loadLabworks() override { return run(labworks); }
    Pending<void> loadExpenses() override { return run(expenses); }
    Pending<void> loadGlobalSettings() override { return run(globalSettings); }
    void resetStatsRange() override {
        if (resetStats) resetStats();
    }

private:
    // A load that was set may throw straight out of here; the failed-load test uses this.
    static Pending<void> run(const Load& load) { return load ? load() : Pending<void>::resolved(); }
};

// A load the test finishes by hand, recording when it started.
struct ManualLoad {
    // The log and the promises belong to the test. The struct is copied into a std::function, so
    // it holds pointers, and both targets must outlive the loads.
    QStringList* log;
    QString name;
    std::vector<Promise<void>>* open;
    Pending<void> operator()() const {
        log->push_back(name);
        // A new promise per call, left open: the newest is at the back, which is where the test
        // finds the one to resolve.
        open->push_back(Promise<void>());
        return open->back().pending();
    }
};

}  // namespace

// Each test starts on the dashboard, index 0, with no history, no panels, nobody logged in and
// loaders that finish at once. The indices the tests pass to allRoutes() are positions in the
// table that the first test pins down.
class TestRoutes : public QObject {
    Q_OBJECT
    // The settings box the routes write to, for the whole run: it stays open
    // in the folder it was first opened in.
    test::TemporaryHome _home;
    std::shared_ptr<FakeLoaders> _loaders;
    // Held by pointer so that it can be taken out and installed afresh around each test.
    std::unique_ptr<test::InstalledSeam<RouteLoaders>> _installedLoaders;

    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};

    FakeLoaders& loaders() { return *_loaders; }

private slots:
    void init() {
        _user.clear();
        localSettings().lanMode = QStringLiteral("server");
        // Dropped before the new one is built. The assignment below alone would construct the new
        // seam while the old one was still in place, and destroy the old one afterwards.
        _installedLoaders.reset();
        _loaders = std::make_shared<FakeLoaders>();
        _installedLoaders = std::make_unique<test::InstalledSeam<RouteLoaders>>(routeLoadersSeam(), _loaders);
        routes().panels.set({});
        routes().history.clear();
        // Setting the index directly goes back to the dashboard without adding history or starting
        // loads, unlike navigate().
        routes().currentIndex.set(0);
        routes().panelsMinimized.set(false);
        // Comes last, because the enabled flags are worked out from the user and lanMode set
        // above.
        routes().updateRoutes();
    }

    void cleanup() {
        _installedLoaders.reset();
        _user.clear();
    }

    // Other tests reach routes by number, such as 2 for patients and 7 for settings, so a change
    // of order would break them as well.
    void tableHasTheEightScreensInOrder() {
        const auto& table = routes().allRoutes();
        QCOMPARE(int(table.size()), 8);
        const QStringList ids{"dashboard", "doctors", "patients", "calendar", "labworks", "expenses", "statistics",
                              "settings"};
        // Named in the icon table, where they stand for the code points
        // E80F, EAD4, E54E, E787, E99C, E496, E999 and E713.
        const QStringList icons{"home", "doctors", "patients", "calendar", "labworks", "expenses", "statistics",
                                "settings"};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(table[size_t(i)]->identifier, ids[i]);
            QCOMPARE(table[size_t(i)]->icon, icons[i]);
        }
        // The identifier and the title may differ: the route called "calendar" is shown as
        // "Appointments".
        QCOMPARE(table[3]->title, QString("Appointments"));
        QCOMPARE(table[0]->shortTitle, QString("Home"));
        QVERIFY(table[1]->shortTitle.isEmpty());
        QVERIFY(table[6]->shortTitle.isEmpty());
        QVERIFY(table[7]->shortTitle.isEmpty());
        QVERIFY(!table[2]->shortTitle.isEmpty());
    }

    // Each mask reads from the left as dashboard, doctors, patients, calendar, labworks, expenses,
    // statistics, settings. The dashboard is on in every row, even with nobody logged in.
    void enableRules_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("receptionistPc");
        QTest::addColumn<QString>("mask");  // dashboard .. settings
        QTest::newRow("nobody") << "" << QStringList{} << false << "10000000";
        QTest::newRow("admin without permissions") << "admin" << QStringList{} << false << "11111111";
        QTest::newRow("secretary without permissions") << "secretary" << QStringList{} << false << "10000000";
        QTest::newRow("secretary: patients, appointments")
            << "secretary" << QStringList{"patients", "appointments"} << false << "10110000";
        // Gives 1 at positions 0, 1, 4 and 5. The permission is spelled "labwork" although the
        // route is "labworks".
        QTest::newRow("doctor: doctors, labwork, expenses")
            << "doctor" << QStringList{"doctors", "labwork", "expenses"} << false << "11001100";
        // The calendar asks for "appointments", labworks for "labwork" and statistics for
        // "reports", so these three keys open nothing.
        QTest::newRow("keys named like the routes do not count")
            << "secretary" << QStringList{"calendar", "labworks", "statistics"} << false << "10000000";
        QTest::newRow("reports opens statistics") << "doctor" << QStringList{"reports"} << false << "10000010";
        // "settings" opens the last route; "users" adds no screen of its own.
        QTest::newRow("settings and users") << "secretary" << QStringList{"settings", "users"} << false << "10000001";
        QTest::newRow("receptionist PC: doctors for everyone")
            << "secretary" << QStringList{} << true << "11000000";
        QTest::newRow("receptionist PC, nobody logged in") << "" << QStringList{} << true << "11000000";
    }
    void enableRules() {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, receptionistPc);
        QFETCH(QString, mask);
        // The "nobody" rows install a user with an empty role, which must give no more than the
        // dashboard, or doctors as well on a receptionist PC.
        _user.install(std::make_shared<FakeUser>(role, QSet<QString>(permissions.begin(), permissions.end())));
        // "client" is the value that makes this a receptionist PC. Neither this nor the new user
        // shows in the flags until the update below.
        localSettings().lanMode = receptionistPc ? QStringLiteral("client") : QStringLiteral("server");
        routes().updateRoutes();
        QCOMPARE(enabledMask(), mask);
    }

    void logInRebuildsForTheNewUser() {
        const int version = routes().routesVersion();
        // The user is installed before loggedIn changes, since the rebuild that follows reads the
        // current user to set the flags.
        _user.install(std::make_shared<FakeUser>("admin", QSet<QString>{}));
        launch().loggedIn.set(true);
        // The rebuild comes some time after the signal, hence the wait. Each flip of loggedIn must
        // add exactly one to the version, four in all.
        QTRY_COMPARE(routes().routesVersion(), version + 1);
        QCOMPARE(enabledMask(), QString("11111111"));

        // The admin logs out and a secretary without "settings" logs in.
        _user.clear();
        launch().loggedIn.set(false);
        QTRY_COMPARE(routes().routesVersion(), version + 2);
        _user.install(std::make_shared<FakeUser>("secretary", QSet<QString>{"patients"}));
        launch().loggedIn.set(true);
        QTRY_COMPARE(routes().routesVersion(), version + 3);
        // Dashboard and patients: nothing of the admin's full access is left over.
        QCOMPARE(enabledMask(), QString("10100000"));
        QVERIFY(!routes().getByIdentifier("settings")->enabled);
        // Leaves the launch state logged out, as init() does not reset it.
        launch().loggedIn.set(false);
        QTRY_COMPARE(routes().routesVersion(), version + 4);
    }

    void historyAndGoBack() {
        auto& r = routes();
        r.navigate(*r.allRoutes()[2]);
        r.navigate(*r.allRoutes()[3]);
        r.navigate(*r.allRoutes()[7]);
        // The history holds the screens that were left, oldest first: 0, then 2, then 3. The
        // current one, 7, is not in it.
        QCOMPARE(r.history, (QList<int>{0, 2, 3}));
        QCOMPARE(r.currentIndex(), 7);
        r.goBack();
        QCOMPARE(r.currentIndex(), 3);
        // Going back takes the last entry off and does not record the 7 it left, so repeated steps
        // back run towards the start.
        QCOMPARE(r.history, (QList<int>{0, 2}));
    }

    void choosingTheCurrentRouteDoesNothing() {
        auto& r = routes();
        test::FakeStore store;
        r.openPanel(panelFor(store, {}));
        int selected = 0;
        // Choosing the dashboard resets the statistics range, so this counter would show a
        // selection that was not ignored.
        loaders().resetStats = [&selected] { ++selected; };
        r.navigate(*r.allRoutes()[0]);
        QVERIFY(r.history.isEmpty());
        QCOMPARE(r.panels().size(), 1);
        QCOMPARE(selected, 0);
    }

    void goBackWithoutHistoryClosesNothing() {
        test::FakeStore store;
        routes().openPanel(panelFor(store, {}));
        // With the history empty there is nowhere to go, and the open panel must survive; after a
        // real step back it would be closed.
        routes().goBack();
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(routes().currentIndex(), 0);
    }

    void navigatingClosesEveryPanelEvenModified() {
        test::FakeStore store;
        auto panel = panelFor(store, {});
        // Set by hand to show that unsaved changes do not hold the panel open.
        panel->modified.set(true);
        routes().openPanel(panel);
        routes().openPanel(panelFor(store, test::FakeRecord{}));
        routes().navigate(*routes().allRoutes()[2]);
        QVERIFY(routes().panels().isEmpty());
        routes().openPanel(panelFor(store, {}));
        // The history now has the dashboard in it, so this step really changes the screen and
        // closes the panel opened on it.
        routes().goBack();
        QVERIFY(routes().panels().isEmpty());
    }

    void currentRouteOutOfRangeIsTheDashboard() {
        // The table's valid indices are 0 to 7, so -1 and 8 are the nearest ones outside on each
        // side.
        routes().currentIndex.set(-1);
        QCOMPARE(routes().currentRoute().identifier, QString("dashboard"));
        routes().currentIndex.set(8);
        QCOMPARE(routes().currentRoute().identifier, QString("dashboard"));
    }

    void getByIdentifierIsExact() {
        // The result points at the table's own entry. An unknown name gives null, and upper and
        // lower case count as different.
        QCOMPARE(routes().getByIdentifier("calendar"), routes().allRoutes()[3].get());
        QCOMPARE(routes().getByIdentifier("Calendar"), nullptr);
    }

    void openingAnOpenRecordBringsItToTheFront() {
        test::FakeStore store;
        test::FakeRecord a, b;
        a.title = "A";
        b.title = "B";
        // Both records have to be in the store. Otherwise both panels would be identified as the
        // store's new record and share one place.
        store.put(a);
        store.put(b);
        auto first = panelFor(store, a);
        auto second = panelFor(store, b);
        routes().openPanel(first);
        routes().openPanel(second);
        routes().panelsMinimized.set(true);
        // A second panel object for the record A. Opening it must bring the first one to the front
        // and discard this one.
        auto again = panelFor(store, a);
        bool delivered = false;
        // Watches the discarded panel: its completion must not deliver a record, since nobody
        // saved anything in it. Queued work is run before the check so that a late delivery would
        // show.
        again->completion<test::FakeRecord>().subscribe([&](const test::FakeRecord&) { delivered = true; },
                                                        [](std::exception_ptr) {});
        routes().openPanel(again);
        QCOMPARE(routes().panels().size(), 2);
        QCOMPARE(routes().frontPanel(), first);
        QVERIFY(!routes().panelsMinimized());
        QVERIFY(test::runQueued());
        QVERIFY(!delivered);
    }

    void newRecordsHaveOnePanelPerStore() {
        test::FakeStore patients("patients"), appointments("appointments");
        auto newPatient = panelFor(patients, {});
        // The store's name makes the identifier, which is why two stores can each have a
        // new-record panel open while one store cannot have two.
        QCOMPARE(newPatient->identifier, QString("new+patients"));
        routes().openPanel(newPatient);
        routes().openPanel(panelFor(patients, {}));
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(routes().frontPanel(), newPatient);
        routes().openPanel(Panel::create(QStringLiteral("calendar"), test::FakeRecord{}, appointments));
        QCOMPARE(routes().panels().size(), 2);
    }

    void closePanelRemovesEveryPanelOfTheRecord() {
        // The record is stored in the first store alone, so its two panels have different
        // identifiers, its id and "new+two". Both must still go, so closing goes by the record's
        // id and not by the panel's identifier.
        test::FakeStore one("one"), two("two");
        test::FakeRecord shared;
        one.put(shared);
        routes().openPanel(panelFor(one, shared));
        routes().openPanel(panelFor(two, shared));  // new in the second store
        routes().openPanel(panelFor(one, {}));
        routes().panelsMinimized.set(true);
        QCOMPARE(routes().panels().size(), 3);
        routes().closePanel(shared.id);
        QCOMPARE(routes().panels().size(), 1);
        // Closing leaves the minimized state as it was, in contrast to opening a panel or bringing
        // one to the front.
        QVERIFY(routes().panelsMinimized());
    }

    void bringPanelToFront() {
        test::FakeStore store;
        auto a = panelFor(store, {});
        test::FakeRecord stored;
        // Stored so that its panel has an identifier of its own and does not fold into the
        // new-record panel.
        store.put(stored);
        auto b = panelFor(store, stored);
        routes().openPanel(a);
        routes().openPanel(b);
        routes().panelsMinimized.set(true);
        routes().bringPanelToFront(0);
        // The front panel is the last in the list: moving index 0 to the front turns a, b into b,
        // a.
        QCOMPARE(routes().panels(), (PanelList{b, a}));
        QVERIFY(!routes().panelsMinimized());
    }

    void notificationsCount() {
        // The count is not reset between tests, so the checks are relative to it. Two equal
        // messages count as two, and the newest carries the new count as its id.
        const int before = routes().notificationCount;
        routes().showNotification("Saved successfully");
        routes().showNotification("Saved successfully");
        QCOMPARE(routes().notificationCount, before + 2);
        QCOMPARE(routes().notification()->id, before + 2);
    }

    void selectionReloads_data() {
        QTest::addColumn<int>("index");
        // Doctors and patients come first on each of these screens, since the records after them
        // refer to both. The third load is the screen's own data; statistics uses the
        // appointments.
        QTest::addColumn<QStringList>("steps");  // loads in the order they must start, one finishing at a time
        QTest::addColumn<bool>("resetsStats");
        QTest::newRow("doctors") << 1 << QStringList{"doctors", "patients", "appointments"} << false;
        QTest::newRow("patients") << 2 << QStringList{"doctors", "patients", "appointments"} << false;
        QTest::newRow("calendar") << 3 << QStringList{"doctors", "patients", "appointments"} << false;
        QTest::newRow("labworks") << 4 << QStringList{"doctors", "patients", "labworks"} << false;
        QTest::newRow("expenses") << 5 << QStringList{"doctors", "patients", "expenses"} << false;
        QTest::newRow("statistics") << 6 << QStringList{"doctors", "patients", "appointments"} << true;
    }
    void selectionReloads() {
        QFETCH(int, index);
        QFETCH(QStringList, steps);
        QFETCH(bool, resetsStats);
        QStringList log;
        std::vector<Promise<void>> open;
        // Resolving a promise may start the next load, which appends to this vector. The reserved
        // room keeps the promise being resolved from moving in memory meanwhile.
        open.reserve(8);
        FakeLoaders& l = loaders();
        l.doctors = ManualLoad{&log, "doctors", &open};
        l.patients = ManualLoad{&log, "patients", &open};
        l.appointments = ManualLoad{&log, "appointments", &open};
        l.labworks = ManualLoad{&log, "labworks", &open};
        l.expenses = ManualLoad{&log, "expenses", &open};
        int resets = 0;
        l.resetStats = [&] {
            QVERIFY(log.isEmpty());  // the reset comes first
            ++resets;
        };
        routes().navigate(*routes().allRoutes()[size_t(index)]);
        for (int i = 0; i < steps.size(); ++i) {
            QTRY_COMPARE(log.size(), i + 1);
            QCOMPARE(log[i], steps[i]);
            // Gives a load that started too early the chance to show up, so the unchanged size
            // proves that the chain is waiting.
            QVERIFY(test::runQueued());
            QCOMPARE(log.size(), i + 1);  // the next waits until this one finished
            // Finishes the newest load, the one just checked, which lets the next begin.
            open.back().resolve();
        }
        QCOMPARE(resets, resetsStats ? 1 : 0);
    }

    void failedLoadDoesNotStopTheChain() {
        QStringList log;
        // Fails by throwing before it returns anything, while the patients load returns a pending
        // that has failed. Both must be swallowed and the next load started.
        loaders().doctors = [&log]() -> Pending<void> {
            log << "doctors";
            throw KalvoError("no database");
        };
        loaders().patients = [&log] {
            log << "patients";
            return Pending<void>::failedWith(KalvoError("still none"));
        };
        loaders().appointments = [&log] {
            log << "appointments";
            return Pending<void>::resolved();
        };
        routes().navigate(*routes().allRoutes()[2]);
        QTRY_COMPARE(log, (QStringList{"doctors", "patients", "appointments"}));
    }

    void dashboardLoadsSideBySide() {
        // Moves off the dashboard first, because choosing the current route does nothing. Set
        // directly, it starts no loads that would blur the log.
        routes().currentIndex.set(3);
        QStringList log;
        std::vector<Promise<void>> open;
        open.reserve(4);
        loaders().patients = ManualLoad{&log, "patients", &open};
        loaders().appointments = ManualLoad{&log, "appointments", &open};
        loaders().doctors = ManualLoad{&log, "doctors", &open};
        int resets = 0;
        loaders().resetStats = [&resets] { ++resets; };
        routes().navigate(*routes().allRoutes()[0]);
        // Checked without waiting: the reset has happened by the time navigate() returns.
        QCOMPARE(resets, 1);
        QTRY_COMPARE(log, (QStringList{"patients", "appointments"}));  // both before either finished
    }

    void settingsReloadsClinicSettingsAndRebuilds() {
        int loads = 0;
        loaders().globalSettings = [&loads] {
            ++loads;
            return Promise<void>().pending();  // never finishes: nothing waits for it
        };
        const int version = routes().routesVersion();
        // The flags are rebuilt inside this call, so the version is compared at once, although the
        // settings load is still open.
        routes().navigate(*routes().allRoutes()[7]);
        QCOMPARE(loads, 1);
        QCOMPARE(routes().routesVersion(), version + 1);
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
    }

    void directIndexChangeSkipsHistoryAndReloads() {
        int loads = 0;
        // Doctors is the first load when patients is selected, so counting this one is enough to
        // tell whether a reload was started.
        loaders().doctors = [&loads] {
            ++loads;
            return Pending<void>::resolved();
        };
        test::FakeStore store;
        routes().openPanel(panelFor(store, {}));
        routes().currentIndex.set(2);
        // A reload might be queued instead of started at once, so the queue is run before the
        // count is read.
        QVERIFY(test::runQueued());
        QVERIFY(routes().history.isEmpty());
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(loads, 0);
    }
};

KALVO_CORE_TEST_MAIN(TestRoutes)
#include "test_routes.moc"
