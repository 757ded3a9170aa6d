// Clinic-wide settings: the first start writes the six defaults into the
// box, a changed value survives a restart, unknown keys read as "".
#include <QDir>
#include <QFile>

#include "core/box/box_store.h"
#include "core/settings/global_settings.h"
#include "support/temporary_home.h"
#include "support/test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// init() starts the load without waiting for it, so callers wait on settings->loaded before they
// look at the box.
std::unique_ptr<GlobalSettings> startSettings(ObservableState<bool>& archived) {
    auto settings = std::make_unique<GlobalSettings>(false, archived);
    settings->init();
    return settings;
}

// Waits up to five seconds until the delivery queue is empty and no change is pending, both in the
// same check. It gives false on a timeout, so callers wrap it in QVERIFY.
bool written(const GlobalSettings& settings) {
    return QTest::qWaitFor(
        [&] { return DeliveryQueue::instance().isEmpty() && settings.pendingChanges.isEmpty(); }, 5000);
}

// Closes the main and meta boxes under the names the settings themselves use, so the next
// startSettings() has to open them again. Call it after written() has succeeded, or a change may
// still be on its way when the boxes close.
void restart(const GlobalSettings& settings) {
    BoxStore::instance().close(settings.local->mainBoxName());
    BoxStore::instance().close(settings.local->metaBoxName());
}

}  // namespace

class TestGlobalSettings : public QObject {
    Q_OBJECT
private slots:
    // A new home for each test: a box left by an earlier one would turn a first start into a later
    // one.
    void init() { _home = std::make_unique<test::TemporaryHome>(); }
    void cleanup() {
        // Queued work runs while the home still exists, since it may still use the files there.
        QVERIFY(test::runQueued());
        _home.reset();
    }

    // init() is not called here. Known keys still answer with their defaults, while docs() stays
    // empty: a default is not a stored document. An unknown key gives a setting that carries the
    // id asked for.
    void defaultsBeforeInit() {
        GlobalSettings settings(false, _archived);
        QCOMPARE(settings.get(GlobalSettings::kCurrency).value, QString("USD"));
        QCOMPARE(settings.get(GlobalSettings::kAppointmentDuration).value, QString("60"));
        QCOMPARE(settings.get("no_such_key____").value, QString());
        QCOMPARE(settings.get("no_such_key____").id, QString("no_such_key____"));
        QVERIFY(settings.docs().isEmpty());
    }

    void firstStartWritesTheSixDefaults() {
        auto settings = startSettings(_archived);
        QVERIFY(test::waitSettled(settings->loaded));
        QCOMPARE(test::settledError(settings->loaded), QString());
        QVERIFY(written(*settings));
        auto box = settings->local->mainHiveBox();
        QVERIFY(test::waitSettled(box));
        QCOMPARE(box.value()->length(), 6);
        QCOMPARE(box.value()->get("currency_______"), std::optional<QString>(R"({"id":"currency_______","value":"USD"})"));
        QCOMPARE(box.value()->get("phone__________"), std::optional<QString>(R"({"id":"phone__________","value":"1234567890"})"));
        // This default has no text, and its entry leaves out the "value" key.
        QCOMPARE(box.value()->get("prescriptionFot"), std::optional<QString>(R"({"id":"prescriptionFot"})"));
        QCOMPARE(box.value()->get("permissions____"),
                 std::optional<QString>(R"({"id":"permissions____","value":"[false,true,true,true,true,false]"})"));
        QCOMPARE(box.value()->get("start_day_of_wk"), std::optional<QString>(R"({"id":"start_day_of_wk","value":"sunday"})"));
        QCOMPARE(box.value()->get("appointment_duration_min"),
                 std::optional<QString>(R"({"id":"appointment_duration_min","value":"60"})"));
        restart(*settings);
    }

    void changedCurrencySurvivesRestart() {
        {
            auto settings = startSettings(_archived);
            QVERIFY(test::waitSettled(settings->loaded));
            QVERIFY(written(*settings));
            settings->set(Setting(GlobalSettings::kCurrency, "EUR"));
            // The change must reach the box before restart() closes it, or the second start could
            // read the old currency.
            QVERIFY(written(*settings));
            restart(*settings);
        }
        auto settings = startSettings(_archived);
        QVERIFY(test::waitSettled(settings->loaded));
        QVERIFY(written(*settings));
        // EUR shows that a start which finds a filled box does not write the defaults over it.
        QCOMPARE(settings->get(GlobalSettings::kCurrency).value, QString("EUR"));
        QCOMPARE(settings->get(GlobalSettings::kPhone).value, QString("1234567890"));
        // Back in box key order.
        QCOMPARE(settings->docs().keys().first(), QString("appointment_duration_min"));
        restart(*settings);
    }

    void unreadableBoxKeepsDefaults() {
        // The folder of the boxes is a file: nothing can be opened.
        QFile blocker(QDir(_home->documents()).filePath("kalvo-files"));
        // Opening for writing creates the empty file that takes the folder's name.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto settings = startSettings(_archived);
        QVERIFY(test::waitSettled(settings->loaded));
        // The load settles with an error instead of hanging. No defaults become documents, yet
        // get() still answers from them.
        QVERIFY(settings->loaded.hasError());
        QVERIFY(settings->docs().isEmpty());
        QCOMPARE(settings->get(GlobalSettings::kCurrency).value, QString("USD"));
    }

private:
    std::unique_ptr<test::TemporaryHome> _home;
    ObservableState<bool> _archived{false};
};

KALVO_CORE_TEST_MAIN(TestGlobalSettings)
#include "test_global_settings.moc"
