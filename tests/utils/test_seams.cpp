// The seam slots: an empty slot fails loudly (a log line naming it, once,
// at its first use, and the stand-in does the work), an installed one is
// used silently, the start-up check names every empty slot, and the test's
// own start-up fills every slot of the core library but those the
// program's own wiring fills.
#include <QTest>
#include <algorithm>

#include "app/shell/route_loaders.h"
#include "common_widgets/open_panels.h"
#include "features/appointments/prescription_printer.h"
#include "features/statistics/range_dialog.h"
#include "features/wiring/record_context.h"
#include "features/wiring/record_openers.h"
#include "services/accounts/session_hooks.h"
#include "support/log_capture.h"
#include "support/test_main.h"
#include "utils/seam.h"

using namespace kalvo;

namespace {

class Greeting {
public:
    virtual ~Greeting() = default;
    virtual QString text() const = 0;
};

class Fixed : public Greeting {
public:
    explicit Fixed(QString text) : _text(std::move(text)) {}
    QString text() const override { return _text; }

private:
    QString _text;
};

int countPlain(const test::LogCapture& log, const QString& text) {
    int n = 0;
    for (const QString& m : log.plainMessages()) n += m.contains(text) ? 1 : 0;
    return n;
}

// The slots of the core library that the program's start-up fills, not the
// core start-up: the session hooks, route loaders, open panels, record
// lookup, appointment index, archive switch and record openers reach the
// stores and panels, and the prescription printer and range dialog draw.
QStringList programWiringSlots() {
    return {"appointment index", "archive switch", "open panels",   "prescription printer", "range dialog",
            "record lookup",     "record openers", "route loaders", "session hooks"};
}

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Fills a slot with its own stand-in while it lives, as the program's
// wiring fills it with the real implementation, and empties it again.
template <class I>
class StandInInstalled {
public:
    explicit StandInInstalled(Seam<I>& seam) : _seam(seam) {
        I& standIn = seam();
        _seam.install(std::shared_ptr<I>(&standIn, [](I*) {}));
    }
    ~StandInInstalled() { _seam.install(nullptr); }
    StandInInstalled(const StandInInstalled&) = delete;
    StandInInstalled& operator=(const StandInInstalled&) = delete;

private:
    Seam<I>& _seam;
};

}  // namespace

class TestSeams : public QObject {
    Q_OBJECT
private slots:
    void anEmptySlotLogsItsFirstUseAndTheStandInWorks() {
        Seam<Greeting> greeting(QStringLiteral("greeting"), [] { return std::shared_ptr<Greeting>(std::make_shared<Fixed>("stand-in")); });
        test::LogCapture log;
        QCOMPARE(greeting().text(), QString("stand-in"));
        QCOMPARE(greeting().text(), QString("stand-in"));
        QCOMPARE(countPlain(log, "No greeting is installed"), 1);
        QCOMPARE(log.records().front().level, QString("SEVERE"));

        QVERIFY(!greeting.install(std::make_shared<Fixed>("real")));
        QCOMPARE(greeting().text(), QString("real"));
        QCOMPARE(countPlain(log, "No greeting is installed"), 1);

        // Emptied again, the next use is logged again.
        const std::shared_ptr<Greeting> previous = greeting.install(nullptr);
        QCOMPARE(previous->text(), QString("real"));
        QCOMPARE(greeting().text(), QString("stand-in"));
        QCOMPARE(countPlain(log, "No greeting is installed"), 2);
    }

    void theStartUpCheckNamesEveryEmptySlot() {
        Seam<Greeting> first(QStringLiteral("first greeting"), [] { return std::shared_ptr<Greeting>(); });
        Seam<Greeting> second(QStringLiteral("second greeting"), [] { return std::shared_ptr<Greeting>(); });
        second.install(std::make_shared<Fixed>("hello"));
        {
            // With the program's wiring filled too, the first greeting is
            // the one slot left empty.
            const StandInInstalled<SessionHooks> hooks(sessionHooksSeam());
            const StandInInstalled<RouteLoaders> loaders(routeLoadersSeam());
            const StandInInstalled<OpenPanels> panels(openPanelsSeam());
            const StandInInstalled<RecordLookup> lookup(recordLookupSeam());
            const StandInInstalled<AppointmentIndex> index(appointmentIndexSeam());
            const StandInInstalled<ArchiveSwitch> archive(archiveSwitchSeam());
            const StandInInstalled<RecordOpeners> openers(recordOpenersSeam());
            const StandInInstalled<PrescriptionPrinter> printer(prescriptionPrinterSeam());
            const StandInInstalled<RangeDialog> range(rangeDialogSeam());
            test::LogCapture log;
            QCOMPARE(SeamSlot::emptySlots(), QStringList{"first greeting"});
            QVERIFY(!SeamSlot::checkAllInstalled());
            QCOMPARE(log.plainMessages(), QStringList{"Start-up installed no first greeting"});
            first.install(std::make_shared<Fixed>("hi"));
            QVERIFY(SeamSlot::checkAllInstalled());
            QCOMPARE(log.plainMessages().size(), 1);
            first.install(nullptr);
        }
        // Every empty slot is named, the library's own among them.
        test::LogCapture log;
        QVERIFY(!SeamSlot::checkAllInstalled());
        QStringList expected;
        for (const QString& name : sorted(programWiringSlots() << "first greeting"))
            expected << "Start-up installed no " + name;
        QCOMPARE(sorted(log.plainMessages()), expected);
    }

    void aSlotThatIsGoneIsNoLongerChecked() {
        { Seam<Greeting> passing(QStringLiteral("passing greeting"), [] { return std::shared_ptr<Greeting>(); }); }
        QVERIFY(!SeamSlot::emptySlots().contains("passing greeting"));
    }

    void theCoreStartUpLeavesOnlyTheProgramsOwnWiringEmpty() {
        // Every slot of the library is made as it loads: those the core
        // start-up fills are there and filled, the others are exactly the
        // program's wiring.
        QCOMPARE(sorted(SeamSlot::emptySlots()), programWiringSlots());
        QStringList names;
        for (const SeamSlot* slot : SeamSlot::all()) names << slot->name();
        for (const char* name : {"clock", "timers", "folders", "LAN mode", "box compaction files", "link opener",
                                 "version reader", "LAN client", "LAN host endpoints", "LAN client endpoints",
                                 "current user"})
            QVERIFY2(names.contains(name), name);
        for (const QString& name : programWiringSlots()) QVERIFY2(names.contains(name), qPrintable(name));
    }
};

KALVO_CORE_TEST_MAIN(TestSeams)
#include "test_seams.moc"
