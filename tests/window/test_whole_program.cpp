// The whole program over a temporary home: the real start-up, the real
// services and database file, the real root view, driven through its
// window. First start asks for the administrator; after that the pane shows
// every screen, and choosing one reads its tables again; log-out brings the
// login screen; a secretary sees only what its permissions allow; a wrong
// password changes nothing; in narrow windows the pane's menu button opens
// the pane over the content, with the user and log-out.
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include "app/shell/kalvo_app.h"
#include "app/startup/kalvo_services.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "app/shell/app_bar.h"
#include "app/shell/navigation_menu.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/info_bar.h"
#include "core/current_user.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/settings/global_settings.h"
#include "recording_tray_host.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"
#include "services/accounts/accounts_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

QStringList screenButtons(QWidget* root, bool enabledOnly) {
    QStringList names;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->objectName().endsWith(QLatin1String("_screen_button"))) continue;
        if (!enabledOnly || w->isEnabled()) names << w->objectName().chopped(int(qstrlen("_screen_button")));
    }
    names.sort();
    return names;
}

void typeInto(QWidget* root, const char* name, const QString& text) {
    // Screens may rebuild their fields; the ones on their way out go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    edit->setText(text);
    // As typing does: the screens follow what the user edits.
    emit edit->textEdited(text);
    QVERIFY(test::runQueued());
}

void click(QWidget* root, const char* name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

// A left click at the middle of a control, delivered to its window as the
// desktop would.
void clickInWindow(QWidget* target) {
    QVERIFY(target);
    QVERIFY(target->isVisible());
    QWidget* window = target->window();
    QVERIFY(window->windowHandle());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
}

// The window with a popup over it, as a person sees them, into the
// screenshot folder when one is set.
void saveShot(QWidget* window, QWidget* popup, const QString& name) {
    const QString dir = qEnvironmentVariable("KALVO_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QPixmap shot = window->grab();
    if (popup) {
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    QVERIFY(shot.save(dir + "/" + name + ".png"));
}

// One new row in each record table, written past the stores (as another
// computer's changes arrive); the ids by table.
QMap<QString, QString> writeRowsPastTheStores(const QString& tag) {
    QMap<QString, QString> ids;
    auto put = [&ids](const QString& table, Model& record) {
        ids.insert(table, record.id);
        const auto written = test::AccountsFixture::database().insert(table, record.toDatabaseJson());
        QVERIFY(test::waitSettled(written));
        QVERIFY(!written.hasError());
    };
    Doctor doctor;
    doctor.setTitle("Dr " + tag);
    doctor.email = tag + "@clinic.test";
    put("doctors", doctor);
    Patient patient;
    patient.setTitle("Patient " + tag);
    put("patients", patient);
    Appointment appointment;
    appointment.patientID = patient.id;
    appointment.operatorsIDs = {doctor.id};
    appointment.date = QDateTime::currentDateTime();
    put("appointments", appointment);
    Labwork labwork;
    labwork.patientID = patient.id;
    labwork.date = QDateTime::currentDateTime();
    put("labwork", labwork);
    Expense expense;
    expense.amount = 12;
    expense.date = QDateTime::currentDateTime();
    put("expenses", expense);
    return ids;
}

// Which of the record stores hold their row of `ids` now.
QStringList storesHolding(const QMap<QString, QString>& ids) {
    QStringList holding;
    if (doctors().has(ids.value("doctors"))) holding << "doctors";
    if (patients().has(ids.value("patients"))) holding << "patients";
    if (appointments().has(ids.value("appointments"))) holding << "appointments";
    if (labworks().has(ids.value("labwork"))) holding << "labwork";
    if (expenses().has(ids.value("expenses"))) holding << "expenses";
    return holding;
}

}  // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT

    test::AccountsFixture _clinic;
    std::unique_ptr<KalvoStartup> _startup;
    KalvoApp* _root = nullptr;

private slots:
    void initTestCase() {
        installKalvoServices();
        KalvoStartup::Options options;
        options.lanMode = [] { return QStringLiteral("server"); };
        options.makeRootView = [] { return new KalvoApp(&offlineSetup().hasUsers); };
        options.makeTrayHost = [] {
            return std::make_unique<test::RecordingTrayHost>(std::make_shared<test::RecordingTrayHost::Log>());
        };
        _startup = std::make_unique<KalvoStartup>(options);
        test::AccountsFixture::await(_startup->start());
        _root = _startup->window()->findChild<KalvoApp*>();
        QVERIFY(_root);
        // The ready step shows the window from the event loop.
        QTRY_VERIFY(_startup->window()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(_startup->window()));
    }
    void cleanupTestCase() { _startup.reset(); }

    void firstStartRegistersTheAdministrator() {
        KalvoApp* root = _root;
        // First start: nobody exists yet, so the registration screen stands.
        QTRY_VERIFY(root->findChild<QWidget*>("initialRegistrationScreen"));
        QVERIFY(!root->navigationPane());
        typeInto(root, "registrationUsername", "owner");
        typeInto(root, "registrationPassword", "secret1");
        typeInto(root, "registrationConfirmPassword", "secret1");
        click(root, "registrationCreate");
        QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
        QVERIFY(!root->findChild<QWidget*>("initialRegistrationScreen"));
        const QStringList everyScreen{"calendar", "dashboard", "doctors",  "expenses",
                                      "labworks", "patients",  "settings", "statistics"};
        QTRY_COMPARE(screenButtons(root, true), everyScreen);
    }

    // Rows another computer wrote show once a screen that lists them is
    // chosen; each screen reads only its own tables again.
    void choosingAScreenReadsItsTablesAgain_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("reloaded");
        const QStringList people{"doctors", "patients", "appointments"};
        // In this order: none of them is the screen already current.
        QTest::newRow("patients") << "patients" << people;
        QTest::newRow("calendar") << "calendar" << people;
        QTest::newRow("doctors") << "doctors" << people;
        QTest::newRow("lab work") << "labworks" << QStringList{"doctors", "patients", "labwork"};
        QTest::newRow("expenses") << "expenses" << QStringList{"doctors", "patients", "expenses"};
        QTest::newRow("statistics") << "statistics" << people;
        QTest::newRow("dashboard") << "dashboard" << QStringList{"patients", "appointments"};
    }
    void choosingAScreenReadsItsTablesAgain() {
        QFETCH(QString, screen);
        QFETCH(QStringList, reloaded);
        const QMap<QString, QString> ids = writeRowsPastTheStores(screen);
        QVERIFY(storesHolding(ids).isEmpty());
        QWidget* item = _root->navigationPane()->findChild<QWidget*>(screen + "_screen_button");
        clickInWindow(item);
        QCOMPARE(routes().currentRoute().identifier, screen);
        QTRY_COMPARE_WITH_TIMEOUT(storesHolding(ids), reloaded, 10000);
        // Whatever the selection read has been read by now; the other
        // tables were not touched.
        test::AccountsFixture::drainDeliveries();
        QCOMPARE(storesHolding(ids), reloaded);
    }

    void choosingSettingsReadsTheClinicSettingsAgain() {
        const QString stored = globalSettings().get(GlobalSettings::kPhone).value;
        // A value in memory only, never written: reading the boxes again drops it.
        globalSettings().observableDict.silently(
            [] { globalSettings().observableDict.set(Setting(GlobalSettings::kPhone, "in memory only")); });
        QCOMPARE(globalSettings().get(GlobalSettings::kPhone).value, QString("in memory only"));
        const int version = routes().routesVersion();
        clickInWindow(_root->navigationPane()->findChild<QWidget*>("settings_screen_button"));
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
        QTRY_COMPARE(globalSettings().get(GlobalSettings::kPhone).value, stored);
        // The table of routes is built again for the user.
        QVERIFY(routes().routesVersion() > version);
    }

    void logOutAndASecretary() {
        KalvoApp* root = _root;
        const QStringList everyScreen{"calendar", "dashboard", "doctors",  "expenses",
                                      "labworks", "patients",  "settings", "statistics"};
        // The administrator makes a secretary with the role's defaults.
        QVERIFY(test::AccountsFixture::await(
            offlineUsers().createUser("desk", "desk123", "secretary", QString("desk@clinic.test"), std::nullopt)));

        click(root, "btnLogout");
        QTRY_VERIFY(root->findChild<QWidget*>("loginScreen"));
        QVERIFY(!root->navigationPane());
        QVERIFY(!launch().loggedIn());

        // A wrong password: the error shows, nobody is logged in.
        typeInto(root, "emailField", "desk");
        typeInto(root, "passwordField", "wrong-one");
        click(root, "btnLogin");
        QTRY_VERIFY(root->findChild<InfoBar*>("loginErr") && root->findChild<InfoBar*>("loginErr")->isVisible());
        QVERIFY(!launch().loggedIn());
        QCOMPARE(currentUserInfo().currentUserRole(), QString());
        QVERIFY(root->findChild<QWidget*>("loginScreen"));

        typeInto(root, "emailField", "desk");
        typeInto(root, "passwordField", "desk123");
        click(root, "btnLogin");
        QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
        QCOMPARE(currentUserInfo().currentUserRole(), QString("secretary"));
        // Patients and appointments, and the dashboard everyone has.
        QTRY_COMPARE(screenButtons(root, true), (QStringList{"calendar", "dashboard", "patients"}));
        QCOMPARE(screenButtons(root, false).size(), everyScreen.size());
    }

    // Compact and minimal panes: the menu button opens the pane over the
    // content with the user, log-out and the screens' titles; a choice, a
    // click outside or Esc closes it; log-out works from it.
    void narrowPanesOpenFromTheirMenuButton_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("minimal");
        QTest::newRow("compact, 800") << 800 << false;
        QTest::newRow("compact, 641") << 641 << false;
        QTest::newRow("minimal, 640") << 640 << true;
        QTest::newRow("minimal, 420") << 420 << true;
    }
    void narrowPanesOpenFromTheirMenuButton() {
        QFETCH(int, width);
        QFETCH(bool, minimal);
        QWidget* window = _startup->window();
        // The desktop window keeps to its minimum size; narrower layouts
        // are for smaller screens.
        window->setMinimumSize(0, 0);
        window->resize(width, 700);
        QTRY_COMPARE(_root->width(), width);
        NavigationPane* pane = _root->navigationPane();
        QVERIFY(pane);
        QTRY_COMPARE(pane->mode(), minimal ? PaneMode::minimal : PaneMode::compact);
        // No user section has room in the pane itself. The pane's new mode
        // is laid out after the resize arrives, so wait for it to settle.
        QTRY_VERIFY(!pane->findChild<CurrentUser*>("currentUserSection")->isVisible());
        QToolButton* menuButton = minimal ? _root->appBar()->menuButton() : pane->menuButton();
        QTRY_VERIFY(menuButton->isVisible());
        QTRY_COMPARE(_root->appBar()->menuButton()->isVisible(), minimal);
        QTRY_COMPARE(pane->menuButton()->isVisible(), !minimal);

        clickInWindow(menuButton);
        QPointer<NavigationMenu> menu = pane->menu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // Over the content at the leading edge, as high as the pane.
        QTRY_COMPARE(menu->width(), qMin(NavigationMenu::kWidth, width));
        QCOMPARE(menu->mapToGlobal(QPoint(0, 0)), pane->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(menu->height(), pane->height());
        CurrentUser* user = menu->userSection();
        QVERIFY(user->isVisible());
        QCOMPARE(user->emailLabel()->text(), QString("desk@clinic.test"));
        QVERIFY(user->logoutButton()->isVisible());
        QStringList titles;
        for (const auto& route : routes().allRoutes()) {
            auto* item = menu->findChild<QToolButton*>(route->identifier + "_menu_item");
            QVERIFY(item);
            QVERIFY(item->isVisible());
            QCOMPARE(item->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            QCOMPARE(item->isEnabled(), route->enabled);
            titles << item->text();
        }
        QCOMPARE(titles.size(), 8);
        QVERIFY(titles.contains(txt("patients")));
        saveShot(window, menu, QString("pane_menu_%1").arg(width));

        // Choosing a screen goes there and closes the menu.
        const QString target = routes().currentRoute().identifier == "patients" ? "calendar" : "patients";
        clickInWindow(menu->findChild<QToolButton*>(target + "_menu_item"));
        QTRY_VERIFY(!menu);
        QCOMPARE(routes().currentRoute().identifier, target);

        // A locked screen cannot be chosen from it.
        clickInWindow(menuButton);
        menu = pane->menu();
        QTRY_VERIFY(menu && menu->isVisible());
        QVERIFY(!menu->findChild<QToolButton*>("settings_menu_item")->isEnabled());

        // A click outside closes it and does nothing else.
        const int index = routes().currentIndex();
        const int panels = routes().panels().size();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(width - 5, 600));
        QTRY_VERIFY(!menu);
        QCOMPARE(routes().currentIndex(), index);
        QCOMPARE(routes().panels().size(), panels);

        // So does Esc.
        clickInWindow(menuButton);
        menu = pane->menu();
        QTRY_VERIFY(menu && menu->isVisible());
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!menu);
    }

    void loggingOutFromTheMinimalPaneMenu() {
        QWidget* window = _startup->window();
        window->resize(600, 700);
        QTRY_COMPARE(_root->width(), 600);
        clickInWindow(_root->appBar()->menuButton());
        QPointer<NavigationMenu> menu = _root->navigationPane()->menu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        clickInWindow(menu->userSection()->logoutButton());
        QTRY_VERIFY(_root->findChild<QWidget*>("loginScreen"));
        QVERIFY(!menu);
        QVERIFY(!launch().loggedIn());
        QVERIFY(!_root->navigationPane());
        QVERIFY(!_root->appBar()->menuButton()->isVisible());
    }
};

KALVO_UI_TEST_MAIN(TestWholeProgram)
#include "test_whole_program.moc"
