// The program's own start-up fills every seam: this test starts with every
// slot empty (its entry point installs nothing), calls the one installer
// that the program's start-up calls, and finds no slot empty, the accounts
// service as the current user and the program's stores and panels behind
// the log-in. A slot the installer does not know is logged by name.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include "app/startup/kalvo_services.h"
#include "core/current_user.h"
#include "core/delivering_application.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/session_hooks.h"
#include "support/log_capture.h"
#include "utils/seam.h"

using namespace kalvo;

namespace {

class Unknown {
public:
    virtual ~Unknown() = default;
};

}  // namespace

class TestInstalledSeams : public QObject {
    Q_OBJECT
private slots:
    void theProgramsStartUpLeavesNoSlotEmpty() {
        QVERIFY(SeamSlot::emptySlots().contains("session hooks"));
        QVERIFY(SeamSlot::emptySlots().contains("clock"));
        test::LogCapture log;
        installKalvoServices();
        QCOMPARE(SeamSlot::emptySlots(), QStringList());
        QVERIFY(!log.containsPlain("Start-up installed no"));
        QCOMPARE(&currentUserInfo(), static_cast<CurrentUserInfo*>(&localAuth()));
        QVERIFY(!dynamic_cast<NoStoresOrPanels*>(&sessionHooks()));
    }

    void aSlotTheStartUpLeavesEmptyIsLogged() {
        Seam<Unknown> unknown(QStringLiteral("unknown service"), [] { return std::make_shared<Unknown>(); });
        test::LogCapture log;
        installKalvoServices();
        QCOMPARE(SeamSlot::emptySlots(), QStringList{"unknown service"});
        QVERIFY(log.containsPlain("Start-up installed no unknown service"));
    }
};

// Not the usual test entry point, which fills the seams itself.
int main(int argc, char** argv) {
    DeliveringApplication<QApplication> app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestInstalledSeams tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_installed_seams.moc"
