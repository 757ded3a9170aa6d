// The service half of start-up: strict order, each step waiting for the
// previous one, the receptionist PC's skipped steps, and a failing step
// stopping the rest.
#include <QTimer>

#include "app/startup/startup_sequence.h"
#include "app/startup/startup_services.h"
#include "core/database/database_helper.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/logger.h"

using namespace kalvo;

namespace {

// Each step records its start, finishes a moment later from the event loop
// and records its end, so an order of start/end pairs shows the waiting.
class Recorder {
public:
    QStringList events;
    QString failing;

    StartupServices::Step step(const QString& name) {
        return [this, name] {
            events << name;
            Promise<void> done;
            QTimer::singleShot(2, QCoreApplication::instance(), [this, name, done] {
                events << "/" + name;
                if (name == failing)
                    done.rejectWith(KalvoError(name + " failed"));
                else
                    done.resolve();
            });
            return done.pending();
        };
    }

    void fill(StartupServices& s) {
        s.initializeStores = step("stores");
        s.initializeOfflineSetup = step("setup");
        s.initializeLocalBackup = step("backup");
        s.initializeOfflineUsers = step("users");
        s.initializeLanHost = step("lanHost");
        s.initializeLanClient = step("lanClient");
        s.initializeOfflineLogin = step("login");
        s.installPermissionsCallback = [this](std::function<void()> callback) {
            events << "permissions";
            installed = std::move(callback);
        };
    }

    std::function<void()> installed;
};

QStringList paired(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) {
        if (n == "permissions") {
            out << n;
        } else {
            out << n << "/" + n;
        }
    }
    return out;
}

}  // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { db::DatabaseHelper::shutdown(); }

    void stepsRunInOrderEachWaitingForTheLast_data() {
        QTest::addColumn<QString>("lanMode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Doctor PC") << "server"
                                   << paired({"stores", "setup", "backup", "users", "lanHost", "lanClient", "login",
                                              "permissions"});
        QTest::newRow("receptionist PC skips the set-up check and the backup")
            << "client" << paired({"stores", "users", "lanHost", "lanClient", "login", "permissions"});
    }
    void stepsRunInOrderEachWaitingForTheLast() {
        QFETCH(QString, lanMode);
        QFETCH(QStringList, expected);
        Recorder recorder;
        StartupServices services;
        recorder.fill(services);
        int refreshed = 0;
        StartupSequence sequence(services, [&] { return lanMode; }, [&] { ++refreshed; });
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString());
        QCOMPARE(recorder.events, expected);
        // The switches got the route refresh.
        QVERIFY(recorder.installed);
        recorder.installed();
        QCOMPARE(refreshed, 1);
    }

    void aFailingStepStopsTheLaterOnes() {
        Recorder recorder;
        recorder.failing = "users";
        StartupServices services;
        recorder.fill(services);
        StartupSequence sequence(services, [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString("users failed"));
        QCOMPARE(recorder.events, paired({"stores", "setup", "backup", "users"}));
    }

    void aThrowingStepFailsLikeAFailedOne() {
        StartupServices services;
        bool loginRan = false;
        services.initializeLanHost = []() -> Pending<void> { throw KalvoError("no socket"); };
        services.initializeOfflineLogin = [&] {
            loginRan = true;
            return Pending<void>::resolved();
        };
        services.initializeStores = [] { return Pending<void>::resolved(); };
        StartupSequence sequence(services, [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString("no socket"));
        QVERIFY(!loginRan);
    }

    void emptySlotsAreSkippedAndTheConsoleGetsEveryRecord() {
        QStringList console;
        auto previous = setConsoleWriter([&](const QString& line) { console << line; });
        StartupServices services;
        services.initializeStores = [] { return Pending<void>::resolved(); };
        StartupSequence sequence(services, [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString());
        logger("after start-up");
        setConsoleWriter(previous);
        QCOMPARE(console.size(), 1);
        QVERIFY2(console.first().startsWith(">>> SEVERE: "), qPrintable(console.first()));
        QVERIFY(console.first().contains("after start-up"));
    }
};

KALVO_CORE_TEST_MAIN(TestStartupSequence)
#include "test_startup_sequence.moc"
