// The whole program over a temporary home: the real start-up, the real
// services and database file, the real root view, driven through its window.
// First start asks for the administrator; after that the pane shows every
// screen, and choosing one reads its tables again; log-out brings the login
// screen; Arabic chosen in the settings screen turns the window right to
// left; a secretary made in the settings screen's users card sees only what
// its permissions allow; a wrong password changes nothing; in narrow windows
// the pane's menu button opens the pane over the content, with the user and
// log-out. A patient added through the window is found by a search, opens
// again, and is there when the program starts again over the same files (in
// a second run of this test program, started by the first). An appointment
// added from the patient's row shows on the patient's appointments tab and
// in the doctor's pills.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QListWidget>
#include <QMenu>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include "app/panels/appointment_details.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/app_bar.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_menu.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/acrylic_button.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/data_table/data_table.h"
#include "common_widgets/data_table/data_table_pill.h"
#include "common_widgets/data_table/data_table_row.h"
#include "common_widgets/data_table/data_table_title_cell.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "core/box/box_store.h"
#include "core/box/files_dir.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "features/accounts/offline_users_settings.h"
#include "features/appointments/appointment_card.h"
#include "features/appointments/appointment_card_list.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/doctors/operators_picker.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patient_appointments.h"
#include "features/patients/patient_details.h"
#include "features/patients/patients.h"
#include "program_window.h"
#include "recording_tray_host.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_setup_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/app_state/global_settings_instance.h"
#include "services/app_state/launch.h"
#include "services/localization/localization.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/paths.h"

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

// The field of that name that is shown, else the first one: screens kept
// between visits hide theirs.
QLineEdit* shownField(QWidget* root, const QString& name) {
    QLineEdit* found = nullptr;
    for (QLineEdit* edit : root->findChildren<QLineEdit*>(name))
        if (!found || (edit->isVisible() && !found->isVisible())) found = edit;
    return found;
}

void typeInto(QWidget* root, const char* name, const QString& text) {
    // Screens may rebuild their fields; the ones on their way out go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* edit = shownField(root, QString::fromLatin1(name));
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

using test::clickInWindow;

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

// Where the second run finds the first run's clinic.
const char* const kClinicFolder = "KALVO_WHOLE_PROGRAM_CLINIC";
const QString kNewPatient = QStringLiteral("Nadia Benali");

// Typing as the keyboard does: each key to the window, which hands it to
// the focused control.
void typeKeys(QWidget* window, const QString& text) {
    for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// The visible rows' record titles.
QStringList rowTitles(QWidget* root) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList titles;
    for (DataTableRow* row : root->findChildren<DataTableRow*>())
        if (row->isVisible()) titles << row->titleCell()->title();
    return titles;
}

// The id of the active user with this name, "" when there is none.
QString userId(const QString& name) {
    for (const auto& row : offlineUsers().users()) {
        if (row.value("username", std::string()) == name.toStdString()) return QString::fromStdString(row.value("id", std::string()));
    }
    return QString();
}

// Logs in through the login screen unless a log-in was restored.
void logInAsOwner(KalvoApp* root) {
    QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane() || root->findChild<QWidget*>("loginScreen"), 10000);
    if (root->navigationPane()) return;
    typeInto(root, "emailField", "owner");
    typeInto(root, "passwordField", "secret1");
    click(root, "btnLogin");
    QTRY_VERIFY_WITH_TIMEOUT(root->navigationPane(), 10000);
}

// Chooses the patients screen in the pane, once the pane is laid out.
void choosePatients(KalvoApp* root) {
    QVERIFY(root->navigationPane());
    QWidget* item = root->navigationPane()->findChild<QWidget*>("patients_screen_button");
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible());
    clickInWindow(item);
    QTRY_VERIFY(root->findChild<QWidget*>("patientsScreen"));
}

// Chooses the patients screen and searches it for the new patient's last name.
void searchForTheNewPatient(KalvoApp* root) {
    choosePatients(root);
    if (QTest::currentTestFailed()) return;
    QLineEdit* search = nullptr;
    QTRY_VERIFY((search = shownField(root, "dataTableSearch")) && search->isVisible());
    clickInWindow(search);
    QTRY_VERIFY(search->hasFocus());
    typeKeys(root->window(), "benali");
    QTRY_COMPARE(search->text(), QString("benali"));
}

}  // namespace

class TestWholeProgram : public QObject {
    Q_OBJECT

    test::AccountsFixture _clinic{qEnvironmentVariable(kClinicFolder)};
    std::unique_ptr<KalvoStartup> _startup;
    KalvoApp* _root = nullptr;

private slots:
    void initTestCase() {
        test::startProgramWindow(_startup, _root);
        if (QTest::currentTestFailed()) return;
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

    // The first start had no backup yet, so it made an automatic one.
    void theFirstStartMadeAnAutomaticBackup() {
        const QDir backups(QDir(paths::documentsDir()).filePath(QStringLiteral("kalvo_backups")));
        QTRY_COMPARE(backups.entryList({"auto_backup_*.kalvobackup"}, QDir::Files).size(), 1);
        QTRY_VERIFY(QFileInfo::exists(backups.filePath(QStringLiteral("backup_history.json"))));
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
        QVERIFY(item);
        // The pane's buttons are shown once the events after the last
        // screen's have run.
        QTRY_VERIFY(item->isVisible());
        clickInWindow(item);
        QCOMPARE(routes().currentRoute().identifier, screen);
        // The lists of receipts and lab orders are these routes' screens.
        if (screen == "labworks" || screen == "expenses")
            QTRY_VERIFY(_root->findChild<QWidget*>(screen + "Screen"));
        QTRY_COMPARE_WITH_TIMEOUT(storesHolding(ids), reloaded, 10000);
        // Whatever the selection read has been read by now; the other
        // tables were not touched.
        QVERIFY(test::runQueued());
        QCOMPARE(storesHolding(ids), reloaded);
    }

    void choosingSettingsReadsTheClinicSettingsAgain() {
        const QString stored = globalSettings().get(GlobalSettings::kPhone).value;
        // A value in memory only, never written: reading the boxes again drops it.
        globalSettings().observableDict.silently(
            [] { globalSettings().observableDict.set(Setting(GlobalSettings::kPhone, "in memory only")); });
        QCOMPARE(globalSettings().get(GlobalSettings::kPhone).value, QString("in memory only"));
        const int version = routes().routesVersion();
        QWidget* item = _root->navigationPane()->findChild<QWidget*>("settings_screen_button");
        QVERIFY(item);
        QTRY_VERIFY(item->isVisible());
        clickInWindow(item);
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
        QTRY_COMPARE(globalSettings().get(GlobalSettings::kPhone).value, stored);
        // The table of routes is built again for the user.
        QVERIFY(routes().routesVersion() > version);
    }

    // Arabic chosen in the settings screen redraws the window right to left,
    // the screen in Arabic; English chosen there brings it back.
    void theLanguageChosenInTheSettings() {
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
        auto chooseLanguage = [this](int index) {
            auto* combo = _root->findChild<QComboBox*>("language_combo");
            QVERIFY(combo);
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            click(_root, "language_save");
        };
        // English again whatever happens, for the tests that follow.
        const auto english = qScopeGuard([] {
            localSettings().selectedLocale = 0;
            localSettings().notifyAndPersist();
        });
        auto badgeShows = [this](const QString& text) {
            for (QWidget* badge : _root->findChildren<QWidget*>("language_appliesTo")) {
                if (badge->property("text").toString() == text) return true;
            }
            return false;
        };
        chooseLanguage(2);
        QTRY_COMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(localSettings().selectedLocale, 2);
        QVERIFY(txt("you") != QString("you"));
        QTRY_VERIFY(badgeShows(txt("appliesTo") + ": " + txt("you") + " "));
        chooseLanguage(0);
        QTRY_COMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        QTRY_VERIFY(badgeShows("Applies to: you "));
    }

    void logOutAndASecretary() {
        KalvoApp* root = _root;
        const QStringList everyScreen{"calendar", "dashboard", "doctors",  "expenses",
                                      "labworks", "patients",  "settings", "statistics"};
        // The administrator makes a secretary with the role's defaults in
        // the users card of the settings screen.
        QCOMPARE(routes().currentRoute().identifier, QString("settings"));
        auto* users = root->findChild<OfflineUsersSettings*>();
        QVERIFY(users);
        click(users, "newUserButton");
        QTRY_VERIFY(users->dialog() && users->dialog()->isVisible());
        typeInto(users->dialog(), "userUsernameField", "desk");
        typeInto(users->dialog(), "userEmailField", "desk@clinic.test");
        typeInto(users->dialog(), "userPasswordField", "desk123");
        auto* role = users->dialog()->findChild<QComboBox*>("userRoleCombo");
        QVERIFY(role);
        role->setCurrentIndex(2);
        emit role->activated(2);
        click(users->dialog(), "userSaveButton");
        QTRY_VERIFY_WITH_TIMEOUT(users->findChild<QWidget*>("userItem_" + userId("desk")), 10000);
        QCOMPARE(test::AccountsFixture::column(userId("desk"), "role"), QString("secretary"));
        // The closed dialog hands the keyboard back to the window.
        root->window()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), root->window());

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

    // Ctrl+N on the patients screen, the name and birth year typed, Save;
    // then a search finds the patient, who opens again with what was typed.
    void aPatientAddedThroughTheWindowIsFound() {
        if (qEnvironmentVariableIsSet(kClinicFolder)) QSKIP("the first run's part");
        QWidget* window = _startup->window();
        window->resize(1400, 900);
        QTRY_COMPARE(_root->width(), 1400);
        logInAsOwner(_root);
        if (QTest::currentTestFailed()) return;
        choosePatients(_root);
        if (QTest::currentTestFailed()) return;
        const int before = patients().docs().size();

        QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(_root->panelScreen());
        QCOMPARE(routes().frontPanel()->identifier, QString("new+patients"));
        QCOMPARE(routes().frontPanel()->title, std::optional<QString>("New Patient"));
        QTRY_VERIFY(_root->findChild<PatientDetails*>());
        auto* details = _root->findChild<PatientDetails*>();
        clickInWindow(details->nameField());
        QTRY_VERIFY(details->nameField()->hasFocus());
        typeKeys(window, kNewPatient);
        clickInWindow(details->birthYearField());
        QTRY_VERIFY(details->birthYearField()->hasFocus());
        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        typeKeys(window, "1990");
        QCOMPARE(details->ageLabel()->text(), QString::number(QDate::currentDate().year() - 1990));
        saveShot(window, nullptr, "whole_program_new_patient");

        // Save lights up once the periodic check has seen the change.
        auto* save = _root->panelScreen()->findChild<QPushButton*>("panelSave");
        QTRY_VERIFY(save->isEnabled() && routes().frontPanel()->modified());
        clickInWindow(save);
        QTRY_VERIFY_WITH_TIMEOUT(routes().panels().isEmpty(), 10000);
        QCOMPARE(patients().docs().size(), before + 1);

        searchForTheNewPatient(_root);
        if (QTest::currentTestFailed()) return;
        QTRY_COMPARE(rowTitles(_root), QStringList{kNewPatient});
        saveShot(window, nullptr, "whole_program_patient_found");
        DataTableRow* row = nullptr;
        for (DataTableRow* r : _root->findChildren<DataTableRow*>())
            if (r->isVisible()) row = r;
        clickInWindow(row->titleCell());
        QTRY_VERIFY(_root->panelScreen());
        QCOMPARE(routes().frontPanel()->title, std::optional<QString>(kNewPatient));
        QTRY_VERIFY(_root->findChild<PatientDetails*>());
        details = _root->findChild<PatientDetails*>();
        QCOMPARE(details->nameField()->text(), kNewPatient);
        QCOMPARE(details->birthYearField()->text(), QString("1990"));
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(routes().panels().isEmpty());
    }

    // From the new patient's row: add an appointment with a doctor on a
    // later day, save it; the patient's appointments tab lists it and the
    // doctor's row counts it.
    void anAppointmentAddedFromAPatientsRow() {
        if (qEnvironmentVariableIsSet(kClinicFolder)) QSKIP("the first run's part");
        QWidget* window = _startup->window();
        Doctor doctor;
        doctor.setTitle("Dr Samir Haddad");
        QVERIFY(test::waitSettled(doctors().set(doctor)));
        choosePatients(_root);
        if (QTest::currentTestFailed()) return;
        typeInto(_root, "dataTableSearch", "benali");
        QTRY_COMPARE_WITH_TIMEOUT(rowTitles(_root), QStringList{kNewPatient}, 10000);
        DataTableRow* row = nullptr;
        for (DataTableRow* r : _root->findChildren<DataTableRow*>())
            if (r->isVisible()) row = r;
        const QString patientId = row->id();
        clickInWindow(row->findChild<QToolButton*>("dataTableRowMenu"));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = _root->findChild<QMenu*>("dataTableRowMenu_" + patientId)) && menu->isVisible());
        QAction* add = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == txt("addAppointment")) add = action;
        QVERIFY(add);
        menu->close();
        add->trigger();
        QTRY_VERIFY(_root->panelScreen());
        QCOMPARE(routes().frontPanel()->title, std::optional<QString>("Add Appointment"));
        QTRY_VERIFY(_root->findChild<AppointmentDetails*>());
        auto* details = _root->findChild<AppointmentDetails*>();
        details->operatorsPicker()->input()->onSuggestionSelected({doctor.id, doctor.title()});
        // A day ahead, in the date dialog.
        clickInWindow(details->datePicker()->button());
        ContentDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = _root->window()->findChild<ContentDialog*>("datePickerDialog")) && dialog->isVisible());
        const QDate day = QDate::currentDate().addDays(3);
        dialog->findChild<QCalendarWidget*>("datePickerCalendar")->setSelectedDate(day);
        dialog->closeWith(QDialog::Accepted);
        QTRY_COMPARE(routes().frontPanel()->model<Appointment>()->date.date(), day);
        saveShot(window, nullptr, "whole_program_new_appointment");
        auto* save = _root->panelScreen()->findChild<QPushButton*>("panelSave");
        QTRY_VERIFY(save->isEnabled() && routes().frontPanel()->modified());
        clickInWindow(save);
        QTRY_VERIFY_WITH_TIMEOUT(routes().panels().isEmpty(), 10000);
        int stored = 0;
        appointments().docs().forEach([&](const Appointment& a) { stored += a.patientID == patientId ? 1 : 0; });
        QCOMPARE(stored, 1);

        // The patient's appointments tab shows it.
        clickInWindow(row->titleCell());
        QTRY_VERIFY(_root->panelScreen());
        _root->panelScreen()->tabStrip()->tabChosen(2);
        QTRY_VERIFY_WITH_TIMEOUT(_root->findChild<PatientAppointments*>() &&
                                     _root->findChild<PatientAppointments*>()->cardList(),
                                 10000);
        QTRY_COMPARE(_root->findChild<PatientAppointments*>()->cardList()->cards().size(), 1);
        QCOMPARE(_root->findChild<PatientAppointments*>()->cardList()->cards().first()->appointment().operatorsIDs,
                 QStringList{doctor.id});
        saveShot(window, nullptr, "whole_program_patient_appointments");
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(routes().panels().isEmpty());

        // The doctor's row counts one upcoming appointment.
        clickInWindow(_root->navigationPane()->findChild<QWidget*>("doctors_screen_button"));
        QTRY_VERIFY(_root->findChild<DataTable*>());
        auto upcoming = [this, &doctor] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* table = _root->findChild<QWidget*>("doctorsScreen")->findChild<DataTable*>();
            for (DataTableRow* r : table->visibleRows())
                if (r->id() == doctor.id)
                    for (DataTablePill* pill : r->visiblePills())
                        if (pill->labelKey() == "upcomingAppointments") return pill->value();
            return QString();
        };
        QTRY_VERIFY(_root->findChild<QWidget*>("doctorsScreen"));
        QTRY_COMPARE_WITH_TIMEOUT(upcoming(), QString("1"), 10000);
        saveShot(window, nullptr, "whole_program_doctor_pills");
    }

    // The program ends (its window, its boxes and its database closed) and
    // starts again, in a second run of this test program over the same
    // folders, which looks for the patient.
    void theProgramStartedAgainFindsThePatient() {
        if (qEnvironmentVariableIsSet(kClinicFolder)) QSKIP("the first run's part");
        _startup.reset();
        _root = nullptr;
        QVERIFY(test::runQueued());
        for (const QString& lock : QDir(filesDir()).entryList({"*.lock"}, QDir::Files))
            BoxStore::instance().close(QFileInfo(lock).completeBaseName());
        db::DatabaseHelper::shutdown();

        QProcess again;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kClinicFolder, _clinic.path());
        again.setProcessEnvironment(environment);
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(QCoreApplication::applicationFilePath(), {"restartedProgramFindsThePatient"});
        QVERIFY2(again.waitForStarted(10000), qPrintable(again.errorString()));
        QVERIFY(again.waitForFinished(120000));
        const QByteArray output = again.readAll();
        QVERIFY2(again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestWholeProgram::restartedProgramFindsThePatient()"), output.constData());
    }

    // The second run's part.
    void restartedProgramFindsThePatient();
};

void TestWholeProgram::restartedProgramFindsThePatient() {
    if (!qEnvironmentVariableIsSet(kClinicFolder)) QSKIP("run by theProgramStartedAgainFindsThePatient");
    // Nothing in this run's memory but what it read from the files.
    logInAsOwner(_root);
    if (QTest::currentTestFailed()) return;
    searchForTheNewPatient(_root);
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE_WITH_TIMEOUT(rowTitles(_root), QStringList{kNewPatient}, 10000);
    DataTableRow* row = nullptr;
    for (DataTableRow* r : _root->findChildren<DataTableRow*>())
        if (r->isVisible()) row = r;
    clickInWindow(row->titleCell());
    QTRY_VERIFY(_root->findChild<PatientDetails*>());
    QCOMPARE(_root->findChild<PatientDetails*>()->birthYearField()->text(), QString("1990"));
    // The start-up's due check and the one after loading the stored backup
    // settings both found the first start's backup recent: no second one.
    const QDir backups(QDir(paths::documentsDir()).filePath(QStringLiteral("kalvo_backups")));
    QCOMPARE(backups.entryList({"*.kalvobackup"}, QDir::Files).size(), 1);
}

KALVO_UI_TEST_MAIN(TestWholeProgram)
#include "test_whole_program.moc"
