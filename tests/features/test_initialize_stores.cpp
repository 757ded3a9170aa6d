// Store start-up with the global stores: on a receptionist PC ("client" in
// the per-computer settings) the stores load from the in-memory database;
// initialising again, as every log-in does, registers nothing twice: one
// change rebuilds the indexes once and one synchronisation reloads each
// shared store once. What records read of the stores, installed before the
// stores exist, finds nothing until they have started and then reads them.
#include <QFileInfo>

#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/settings/local_settings.h"
#include "core/settings/show_archived.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/wiring/initialize_stores.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/wiring/record_context.h"
#include "services/app_state/global_settings_instance.h"
#include "support/fake_lan_client.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/test_timers.h"
#include "support/wait_pending.h"
#include "utils/clock.h"

using namespace kalvo;

namespace {

int countPlain(const test::LogCapture& log, const QString& text) {
    int n = 0;
    for (const auto& m : log.plainMessages()) n += m.contains(text) ? 1 : 0;
    return n;
}

}  // namespace

class TestInitializeStores : public QObject {
    Q_OBJECT
    // What a list cached before the stores started was computed under.
    RecordContext::Stamp _beforeStart;

private slots:
    // Runs first, before anything makes the stores.
    void theRecordContextFindsNothingBeforeTheStoresStart() {
        test::LogCapture log;
        installStoreRecordContext();
        QCOMPARE(RecordContext::findPatient("p1"), nullptr);
        QCOMPARE(RecordContext::findDoctor("d1"), nullptr);
        QVERIFY(RecordContext::appointmentsOfPatient("p1", AppointmentBucket::all).isEmpty());
        QVERIFY(!RecordContext::showArchived());
        _beforeStart = RecordContext::stamp();
        QVERIFY(log.plainMessages().isEmpty());
    }

    void receptionistPcLoadsFromMemoryAndInitActsOnce() {
        test::TemporaryHome home(false);  // the LAN mode comes from the settings
        {
            auto box = openBoxInFilesDir(LocalSettings::kBoxName);
            QVERIFY(test::waitSettled(box));
            auto put = box.value()->put(LocalSettings::kBoxName, R"({"lanMode":"client"})");
            QVERIFY(test::waitSettled(put));
            QCOMPARE(test::settledError(put), QString());
            BoxStore::instance().close(LocalSettings::kBoxName);
        }
        QStringList console;
        const ConsoleWriter previous = setConsoleWriter([&](const QString& line) { console << line; });
        test::LogCapture log;
        test::FakeLanClientScope lan;

        auto started = initializeStores();
        QVERIFY(test::waitSettled(started));
        QCOMPARE(test::settledError(started), QString());
        QCOMPARE(localSettings().lanMode, QString("client"));
        QVERIFY(test::waitSettled(firstStoreLoads()));
        QVERIFY(console.contains("Opening in-memory database for Client Mode"));
        QVERIFY(!QFileInfo::exists(home.databaseFile()));
        for (const char* table : {"doctors", "patients", "appointments", "labwork", "expenses"})
            QCOMPARE(countPlain(log, QString("Loaded 0 items from ") + table + " table"), 1);
        QVERIFY(test::waitSettled(globalSettings().loaded));
        QCOMPARE(globalSettings().get(GlobalSettings::kCurrency).value, QString("USD"));

        // Each log-in initialises the stores again.
        for (int i = 0; i < 3; ++i) {
            doctors().init();
            patients().init();
            appointments().init();
            globalSettings().init();
            labworks().init();
            expenses().init();
        }
        QVERIFY(test::runQueued());
        const quint64 before = appointments().index.generation();
        Appointment a;
        a.id = "a1";
        a.patientID = "p1";
        a.operatorsIDs = {"d1"};
        a.date = clock::now().addDays(1);
        auto saved = appointments().set(a);
        QVERIFY(test::waitSettled(saved));
        QCOMPARE(test::settledError(saved), QString());
        QVERIFY(test::runQueued());
        QCOMPARE(appointments().index.generation(), before + 1);
        QVERIFY(appointments().index.hasPatient("p1"));

        log.clear();
        const auto timers = std::make_shared<test::HeldTimers>();
        test::InstalledSeam<Timers> held(timersSeam(), timers);
        QVERIFY(test::FakeLanClient::writeAsASynchronisationWould());
        test::FakeLanClient::fireDataSynced();
        QVERIFY(test::runQueued());
        // One reload of each of the three, and nothing further may follow.
        QCOMPARE(timers->pending(Interval::storeReload), 3);
        QCOMPARE(timers->fire(Interval::storeReload), 3);
        QTRY_VERIFY(countPlain(log, "items from patients table") == 1 &&
                    countPlain(log, "items from appointments table") == 1 &&
                    countPlain(log, "items from doctors table") == 1);
        QVERIFY(test::runQueued());
        QCOMPARE(timers->pending(Interval::storeReload), 0);
        QCOMPARE(countPlain(log, "items from patients table"), 1);
        QCOMPARE(countPlain(log, "items from appointments table"), 1);
        QCOMPARE(countPlain(log, "items from doctors table"), 1);
        QCOMPARE(countPlain(log, "items from expenses table"), 0);
        QCOMPARE(countPlain(log, "items from labwork table"), 0);
        // The in-memory database kept the row.
        QVERIFY(appointments().has("a1"));
        setConsoleWriter(previous);
    }

    void theRecordContextReadsTheStartedStores() {
        Patient p;
        p.id = "p1";
        p.setTitle("Sara Haddad");
        auto saved = patients().set(p);
        QVERIFY(test::waitSettled(saved));
        QCOMPARE(test::settledError(saved), QString());
        QVERIFY(test::runQueued());
        QVERIFY(RecordContext::findPatient("p1"));
        QCOMPARE(RecordContext::findPatient("p1")->title(), QString("Sara Haddad"));
        // The appointment saved above, for p1.
        const QList<Appointment> listed = RecordContext::appointmentsOfPatient("p1", AppointmentBucket::all);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, QString("a1"));
        // A list cached before the stores started is worked out again.
        QVERIFY(!(RecordContext::stamp() == _beforeStart));
        showArchived().set(true);
        QVERIFY(RecordContext::showArchived());
        showArchived().set(false);
    }
};

KALVO_CORE_TEST_MAIN(TestInitializeStores)
#include "test_initialize_stores.moc"
