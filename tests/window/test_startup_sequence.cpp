// The service half of start-up: strict order, each step waiting for the
// previous one, the receptionist PC's skipped steps, and a failing step
// stopping the rest.
#include <QTimer>

#include "app/startup/startup_sequence.h"
#include "app/startup/startup_services.h"
#include "core/database/database_helper.h"
#include "support/installed_seam.h"
#include "support/nothing_to_start.h"
#include "support/test_main.h"
#include "support/wait_pending.h"
#include "utils/logger.h"

using namespace kalvo;

namespace {

// Each step records its start, finishes a moment later from the event loop
// and records its end, so an order of start/end pairs shows the waiting.
class RecordingStartup : public StartupServices {
public:
    // A step adds its name when it starts and the name with a leading slash when it ends.
    QStringList events;
    // Name of the step that is to be rejected. While it is unset no step matches, and all of them
    // succeed.
    QString failing;
    // What the sequence asked to run after each permissions update.
    std::function<void()> installed;

    Pending<void> initializeStores() override { return step("stores"); }
    Pending<void> initializeOfflineSetup() override { return step("setup"); }
    Pending<void> initializeLocalBackup() override { return step("backup"); }
    Pending<void> initializeOfflineUsers() override { return step("users"); }
    Pending<void> initializeLanHost() override { return step("lanHost"); }
    Pending<void> initializeLanClient() override { return step("lanClient"); }
    Pending<void> initializeOfflineLogin() override { return step("login"); }
    // Unlike the steps, this call finishes at once and so records a single event with no end. The
    // callback is kept for the test to call, standing in for a later change of permissions.
    Subscription followPermissions(std::function<void()> changed) override {
        events << "permissions";
        installed = std::move(changed);
        return Subscription();
    }

private:
    // The result is still pending on return and is settled by the timer. A sequence that did not
    // wait would record "stores", "setup" before "/stores". The end is recorded for a failing step
    // too, ahead of the rejection. The timer uses this object, so the recorder has to live until
    // the step has settled.
    Pending<void> step(const QString& name) {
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
    }
};

// Its LAN host throws instead of returning a result.
class ThrowingLanHost : public RecordingStartup {
public:
    // Throws before any Pending exists and records nothing, so "lanHost" does not show up among
    // the events.
    Pending<void> initializeLanHost() override { throw KalvoError("no socket"); }
};

// Spells out the events of a strictly sequential run: {"users", "permissions"} becomes {"users",
// "/users", "permissions"}.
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

    // The server row expects seven paired steps and the permissions entry, 15 events in all; the
    // client row has five pairs and 11 events. Both LAN steps are called in either mode, so the
    // sequence itself does not choose between host and client.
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
        const auto recorder = std::make_shared<RecordingStartup>();
        int refreshed = 0;
        StartupSequence sequence(recorder, [&] { return lanMode; }, [&] { ++refreshed; });
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString());
        // The whole list is compared, so a step that is missing, repeated, out of order or
        // overlapping another fails here.
        QCOMPARE(recorder->events, expected);
        // The switches got the route refresh.
        QVERIFY(recorder->installed);
        recorder->installed();
        // The count covers two things: the callback leads to the refresh given to the sequence,
        // and the run itself did not refresh, or the number would be 2 or more.
        QCOMPARE(refreshed, 1);
    }

    void aFailingStepStopsTheLaterOnes() {
        const auto recorder = std::make_shared<RecordingStartup>();
        // The fourth step of the server order fails. Its pair is still complete, which gives eight
        // events, and neither a later step nor the permissions call may follow.
        recorder->failing = "users";
        StartupSequence sequence(recorder, [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString("users failed"));
        QCOMPARE(recorder->events, paired({"stores", "setup", "backup", "users"}));
    }

    void aThrowingStepFailsLikeAFailedOne() {
        // An exception thrown straight out of a step must not escape from run(). It has to arrive
        // as the error of the returned Pending, just as a rejection does.
        const auto recorder = std::make_shared<ThrowingLanHost>();
        StartupSequence sequence(recorder, [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString("no socket"));
        QVERIFY(!recorder->events.contains("login"));
    }

    void stepsWithNothingToStartAreSkippedAndTheConsoleGetsEveryRecord() {
        QStringList console;
        // The setter returns the writer it replaces. That one is put back before the function
        // ends, because the lambda refers to the local list.
        auto previous = setConsoleWriter([&](const QString& line) { console << line; });
        StartupSequence sequence(std::make_shared<test::NothingToStart>(), [] { return QStringLiteral("server"); }, [] {});
        auto done = sequence.run();
        QVERIFY(test::waitSettled(done));
        QCOMPARE(test::settledError(done), QString());
        logger("after start-up");
        setConsoleWriter(previous);
        // One line only: the run with nothing to start wrote nothing to the console, and the
        // record logged afterwards arrived with its level in front.
        QCOMPARE(console.size(), 1);
        QVERIFY2(console.first().startsWith(">>> SEVERE: "), qPrintable(console.first()));
        QVERIFY(console.first().contains("after start-up"));
    }
};

KALVO_CORE_TEST_MAIN(TestStartupSequence)
#include "test_startup_sequence.moc"
