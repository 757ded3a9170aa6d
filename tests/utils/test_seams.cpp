// The seam slots: an empty slot fails loudly (a log line naming it, once,
// at its first use, and the stand-in does the work), an installed one is
// used silently, the start-up check names every empty slot, and the test's
// own start-up fills every slot of the core library but the session hooks.
#include <QTest>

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
        const std::shared_ptr<SessionHooks> hooks = sessionHooksSeam().install(std::make_shared<NoStoresOrPanels>());
        test::LogCapture log;
        QCOMPARE(SeamSlot::emptySlots(), QStringList{"first greeting"});
        QVERIFY(!SeamSlot::checkAllInstalled());
        QCOMPARE(log.plainMessages(), QStringList{"Start-up installed no first greeting"});
        first.install(std::make_shared<Fixed>("hi"));
        QVERIFY(SeamSlot::checkAllInstalled());
        sessionHooksSeam().install(hooks);
    }

    void aSlotThatIsGoneIsNoLongerChecked() {
        { Seam<Greeting> passing(QStringLiteral("passing greeting"), [] { return std::shared_ptr<Greeting>(); }); }
        QVERIFY(!SeamSlot::emptySlots().contains("passing greeting"));
    }

    void theCoreStartUpLeavesOnlyTheProgramsOwnWiringEmpty() {
        // The session hooks reach the stores and panels, above this library.
        QCOMPARE(SeamSlot::emptySlots(), QStringList{"session hooks"});
        QStringList names;
        for (const SeamSlot* slot : SeamSlot::all()) names << slot->name();
        for (const char* name : {"clock", "timers", "folders", "LAN mode", "box compaction files", "link opener",
                                 "version reader", "LAN client", "current user"})
            QVERIFY2(names.contains(name), name);
    }
};

KALVO_CORE_TEST_MAIN(TestSeams)
#include "test_seams.moc"
