// Launch state, version text and the network flags.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "services/app_state/launch.h"
#include "services/app_state/network.h"
#include "services/app_state/network_actions_controller.h"
#include "services/app_state/version_service.h"
#include "support/fake_version_reader.h"
#include "support/installed_seam.h"
#include "support/test_main.h"

using namespace kalvo;

class TestAppState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in declaration order, so this case sees the shared launch() before
    // the other cases touch it.
    void startsLoggedOut() {
        QCOMPARE(launch().loggedIn(), false);
        QCOMPARE(launch().layoutWidth, 0.0);
    }

    void desktopIsNeverTheDemo() {
        QVERIFY(!launch().isDemo);
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // The base address is worked out again with an empty directory as the working one, so the
        // verdict is checked not to depend on where the tests start.
        QDir::setCurrent(dir.path());
        QVERIFY(!Launch(Launch::applicationBaseAddress()).isDemo);
        QDir::setCurrent(before);
        QVERIFY(Launch::applicationBaseAddress().host().isEmpty());
    }

    void demoIsRecognisedByHostName_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("demo");
        QTest::newRow("demo host") << "https://" + Launch::kDemoHostName + "/" << true;
        // QUrl lower-cases a host while parsing it, and the path differs too, so neither letter
        // case nor path may change the verdict.
        QTest::newRow("demo host, other case") << "https://" + Launch::kDemoHostName.toUpper() + "/app/" << true;
        QTest::newRow("other host") << "https://clinic.example.org/" << false;
        QTest::newRow("local file") << "file:///opt/kalvo/" << false;
    }
    void demoIsRecognisedByHostName() {
        QFETCH(QString, address);
        QFETCH(bool, demo);
        QCOMPARE(Launch::isDemoAddress(QUrl(address)), demo);
    }

    void versionIsTheStampedOne() {
        QVERIFY(!stampedVersion().isEmpty());
        version().update();
        QTRY_COMPARE(version().current(), stampedVersion());
    }

    void unreadableVersionGivesZeros_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("read fails") << 0;
        QTest::newRow("reader throws") << 1;
    }
    void unreadableVersionGivesZeros() {
        QFETCH(int, kind);
        // Installed before the service is made, so that its first read already meets the fake;
        // being declared first, it also outlives the service.
        test::InstalledSeam<VersionReader> reader(
            versionReaderSeam(), std::make_shared<test::FakeVersionReader>([kind]() -> Pending<QString> {
                // Kind 1 throws before any Pending exists, while kind 0 returns one that has
                // failed; both must end in "0.0.0".
                if (kind == 1) throw KalvoError("no resource");
                return Pending<QString>::failedWith(KalvoError("no resource"));
            }));
        VersionService service;
        // Even an immediate failure must not show yet; QTRY_COMPARE then runs the event loop until
        // the fallback text appears.
        QCOMPARE(service.current(), QString());
        QTRY_COMPARE(service.current(), QString("0.0.0"));
    }

    void updateReplacesTheText() {
        // Captured by reference, so the fake resolves to whatever it holds at each read: 2.1.0
        // first, then 2.2.0 after update().
        QString answer = "2.1.0";
        test::InstalledSeam<VersionReader> reader(
            versionReaderSeam(),
            std::make_shared<test::FakeVersionReader>([&answer] { return Pending<QString>::resolved(answer); }));
        VersionService service;
        QTRY_COMPARE(service.current(), QString("2.1.0"));
        answer = "2.2.0";
        service.update();
        QTRY_COMPARE(service.current(), QString("2.2.0"));
    }

    // Holds only while no earlier case in this process has changed these shared objects.
    void networkFlagsStartOffAndEmpty() {
        QCOMPARE(network().enabled(), false);
        QCOMPARE(networkActions().busy(), false);
        QVERIFY(networkActions().actions.isEmpty());
    }
};

KALVO_CORE_TEST_MAIN(TestAppState)
#include "test_app_state.moc"
