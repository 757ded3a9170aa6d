// The real program over a clinic with one record of each kind, driven
// through its window in each of the five languages: every screen, the
// panels of every record kind with each of their tabs, the delete
// confirmation, the date, time and range pickers and the login screen. Each
// text shown must be a text of the current language's table, one of the few
// fixed English texts, a text of the clinic's own data, or a phrase of those
// with numbers, dates and punctuation; the texts that are none of these are
// listed (a bare key, a word left in another language). A language chosen
// in the settings screen relabels the pane, the app bar and log-out at once.
#include <QCalendarWidget>
#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QWindow>

#include "app/panels/appointment_details.h"
#include "app/panels/panel_screen.h"
#include "app/panels/panel_tab_strip.h"
#include "app/shell/app_bar.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/navigation_pane.h"
#include "app/shell/routes.h"
#include "app/startup/kalvo_program.h"
#include "app/startup/kalvo_startup.h"
#include "app/startup/kalvo_window.h"
#include "common_widgets/acrylic_button.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/current_user_view.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "core/settings/local_settings.h"
#include "features/appointments/appointments.h"
#include "features/doctors/doctors.h"
#include "features/expenses/expenses.h"
#include "features/labwork/labworks.h"
#include "features/patients/patients.h"
#include "features/statistics/stats_screen.h"
#include "features/wiring/record_openers.h"
#include "program_window.h"
#include "recording_tray_host.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/offline_login_service.h"
#include "services/accounts/offline_setup_service.h"
#include "services/localization/fixture.h"
#include "services/localization/localization.h"
#include "shown_texts.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;

namespace {

// The position in this array is the language's index everywhere in this test: the value of
// selectedLocale, the row of the settings combo box, the index into locale().texts() and the
// number given to the judge. Index 3 is Spanish, for example. A reordering here would give the
// rows misleading names.
const char* const kLanguages[] = {"English", "French", "Arabic", "Spanish", "German"};

// English texts that every language shows as written: the sentences of the
// network cards (read from the table fixture) and these.
QStringList fixedEnglishTexts() {
    // What this list holds is accepted in all five languages, so an entry added here also hides
    // that text when a screen fails to translate it. Only sentences that are meant to stay English
    // belong in it.
    QStringList fixed = test::stringList(test::tableKeysFixture()["keysNoTableHolds"]);
    // The program's name in the pane's logo, and the window's title.
    fixed << QStringLiteral("Kalvo") << QStringLiteral("Kalvo Clinic Management");
    // The network card's way to this computer's other role.
    fixed << QStringLiteral("Connect to a Doctor PC...");
    // The login screen's placeholder.
    fixed << QStringLiteral("username");
    // The backups card.
    fixed << QStringLiteral("Backup Information")
          << QStringLiteral("Backups contain all your clinic data including patients, appointments, and settings.")
          << QStringLiteral("Backups are stored as files on your computer. They include:")
          << QStringLiteral("• Patient data and medical records") << QStringLiteral("• Appointment history and schedules")
          << QStringLiteral("• Clinic settings and preferences") << QStringLiteral("• User accounts and permissions")
          << QStringLiteral("• Images and documents");
    // The users card and the profile card.
    fixed << QStringLiteral("Refresh") << QStringLiteral("No users found") << QStringLiteral("Offline Password Reset")
          << QStringLiteral(
                 "Administrators can reset user passwords. Have the user contact you if they forgot their password.")
          << QStringLiteral("Reset User Password") << QStringLiteral("My Profile");
    return fixed;
}

// What the clinic typed, which shows as typed in every language.
struct Clinic {
    // The records are filled and stored by initTestCase(). The copies kept here supply the ids by
    // which the panels are opened and the words the judge accepts.
    Doctor doctor;
    Patient patient;
    Appointment appointment;
    Labwork labwork;
    Expense expense;

    QStringList texts() const {
        // The name of the account registered in initTestCase() and the currency code are no
        // record's fields, yet screens may show them in any language, so they are listed with the
        // clinic's words.
        QStringList texts{doctor.title(), doctor.email,  patient.title(), patient.phone, patient.email,
                          labwork.lab,    labwork.note,  expense.issuer,  expense.note,  QStringLiteral("owner"),
                          QStringLiteral("USD")};
        return texts + patient.tags + expense.items;
    }
};

using test::clickInWindow;

// The visible content dialog of `name`, or of any name when it is empty.
ContentDialog* openDialog(const QString& name = QString()) {
    // Two passes are needed because findChildren() does not return the widget it is called on:
    // this one finds dialogs that are top-level windows themselves, the next one dialogs nested
    // inside another window.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<ContentDialog*>(top);
        if (dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) return dialog;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (auto* dialog : top->findChildren<ContentDialog*>())
            if (dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) return dialog;
    }
    return nullptr;
}

// Closes as rejected, so that nothing a dialog offers is confirmed. The delete confirmation relies
// on this, since the patient is opened again for the next language. The queue runs after each
// closing, before the next visible dialog is looked for, and the loop ends when none is left.
void closeDialogs() {
    while (ContentDialog* dialog = openDialog()) {
        dialog->closeWith(QDialog::Rejected);
        QVERIFY(test::runQueued());
    }
}

}  // namespace

// Drives one running program through all rows, so state carries over: initTestCase() registers the
// owner and stores the records, and a language chosen in one row stays in use until another row
// changes it. Each row must therefore end logged in, with no dialog open. Qt Test runs the slots
// in the order they are declared. The judge is first tried on known phrases, then the relabelling
// is checked, then each language is walked through screen by screen while _rejected gathers what
// the judge refuses.
class TestShownTexts : public QObject {
    Q_OBJECT

    test::AccountsFixture _clinicFolder;
    // Reset in cleanupTestCase(), so the program is gone before the accounts fixture, a member
    // declared above it, is destroyed.
    std::unique_ptr<KalvoStartup> _startup;
    // A plain pointer filled in by startProgramWindow(); it must not be used once _startup has
    // been reset.
    KalvoApp* _root = nullptr;
    Clinic _clinic;
    // Texts found wanting in this language, each with where it was seen first.
    QMap<QString, QString> _rejected;

    void chooseLanguageInTheSettings(int language);
    void chooseScreen(const QString& identifier);
    void look(const QString& where, const test::TextJudge& judge);
    void lookAtEveryTab(const QString& where, const test::TextJudge& judge);
    void lookAtPickerDialogs(const QString& where, const test::TextJudge& judge);
    void logInAsOwner();

private slots:
    void initTestCase();
    void cleanupTestCase() { _startup.reset(); }

    void theJudgeFindsBareKeysAndStrayWords_data();
    void theJudgeFindsBareKeysAndStrayWords();
    void aLanguageChosenInTheSettingsRelabelsTheWholeWindow_data();
    void aLanguageChosenInTheSettingsRelabelsTheWholeWindow();
    void everyScreenShowsOnlyTextsOfItsLanguage_data();
    void everyScreenShowsOnlyTextsOfItsLanguage();
};

void TestShownTexts::initTestCase() {
    test::startProgramWindow(_startup, _root);
    // A failed check returns only from the function it stands in, so a failure inside the helper
    // has to be asked for here before _startup and _root are used.
    if (QTest::currentTestFailed()) return;
    _startup->window()->resize(1400, 900);

    // The first start asks for the administrator.
    QTRY_VERIFY(_root->findChild<QWidget*>("initialRegistrationScreen"));
    // setText() emits textChanged but not textEdited, which Qt keeps for the user's typing, so the
    // signal is emitted by hand for whatever listens to it. A field that is not found fails the
    // test but leaves only this lambda.
    auto type = [this](const char* name, const QString& text) {
        auto* edit = _root->findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY2(edit, name);
        edit->setText(text);
        emit edit->textEdited(text);
    };
    type("registrationUsername", "owner");
    type("registrationPassword", "secret1");
    type("registrationConfirmPassword", "secret1");
    QVERIFY(test::runQueued());
    _root->findChild<QPushButton*>("registrationCreate")->click();
    QTRY_VERIFY_WITH_TIMEOUT(_root->navigationPane(), 10000);

    // One record of each kind, with what makes every part of their views show.
    _clinic.doctor.setTitle("Lina Haddad");
    _clinic.doctor.email = "lina@clinic.test";
    QVERIFY(test::waitSettled(doctors().set(_clinic.doctor)));
    _clinic.patient.setTitle("Nadia Benali");
    _clinic.patient.birth = 1990;
    _clinic.patient.phone = "0555123456";
    _clinic.patient.email = "nadia@mail.test";
    _clinic.patient.tags = {"Orthodontics"};
    QVERIFY(test::waitSettled(patients().set(_clinic.patient)));
    // The appointment refers to the patient and the doctor by id, so both were stored first. It
    // lies two days back, is done, and has 200 of its 300 paid, so past and partly paid states
    // have something to show.
    _clinic.appointment.patientID = _clinic.patient.id;
    _clinic.appointment.operatorsIDs = {_clinic.doctor.id};
    _clinic.appointment.date = QDateTime(QDate::currentDate().addDays(-2), QTime(10, 30));
    _clinic.appointment.isDone = true;
    _clinic.appointment.price = 300;
    _clinic.appointment.paid = 200;
    AppointmentToothEntry tooth;
    tooth.toothId = "11";
    tooth.status = "filling";
    tooth.notes = "Composite";
    _clinic.appointment.toothEntries = {tooth};
    QVERIFY(test::waitSettled(appointments().set(_clinic.appointment)));
    // A second appointment, three days ahead and not marked done, gives the views an upcoming
    // visit as well. It is not kept in _clinic, because no panel is opened for it and it brings no
    // typed words of its own.
    Appointment upcoming;
    upcoming.patientID = _clinic.patient.id;
    upcoming.operatorsIDs = {_clinic.doctor.id};
    upcoming.date = QDateTime(QDate::currentDate().addDays(3), QTime(9, 0));
    QVERIFY(test::waitSettled(appointments().set(upcoming)));
    _clinic.labwork.patientID = _clinic.patient.id;
    _clinic.labwork.operatorsIDs = {_clinic.doctor.id};
    _clinic.labwork.lab = "SmileLab";
    _clinic.labwork.note = "Zirconia";
    _clinic.labwork.price = 120;
    _clinic.labwork.date = QDateTime(QDate::currentDate(), QTime(12, 0));
    QVERIFY(test::waitSettled(labworks().set(_clinic.labwork)));
    _clinic.expense.issuer = "DentSupply";
    _clinic.expense.note = "Gloves";
    _clinic.expense.items = {"Gloves"};
    _clinic.expense.amount = 80;
    _clinic.expense.date = QDateTime(QDate::currentDate(), QTime(12, 0));
    QVERIFY(test::waitSettled(expenses().set(_clinic.expense)));
    QVERIFY(test::runQueued());
}

// Goes to a screen by a real click in the pane and returns once the route has changed. A failure
// here returns only to the caller, which must check currentTestFailed() if going on would be
// pointless.
void TestShownTexts::chooseScreen(const QString& identifier) {
    QTRY_VERIFY(_root->navigationPane());
    // The pane makes its items anew at each rebuild: find and click in one go.
    auto clicked = [this, &identifier] {
        // Checked without leaving the lambda, which answers the retrying check.
        QTest::qVerify(test::runQueued(), "test::runQueued()", "", __FILE__, __LINE__);
        // The retrying check may call this lambda many times. When an earlier click has taken
        // effect in the meantime, or the screen was already the chosen one, this answers without
        // clicking again.
        if (routes().currentRoute().identifier == identifier) return true;
        QWidget* item = _root->navigationPane()->findChild<QWidget*>(identifier + "_screen_button");
        if (!item || !item->isVisible()) return false;
        QWidget* window = item->window();
        // The click goes to the native window at the button's position and not to the button
        // itself, so Qt finds the receiver as it would for a user. Something lying over the button
        // would take the click.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          item->mapTo(window, item->rect().center()));
        // False here is not yet a failure: if the route changes later, the next attempt sees it in
        // the check at the top of the lambda.
        return routes().currentRoute().identifier == identifier;
    };
    QTRY_VERIFY(clicked());
    QVERIFY(test::runQueued());
}

// Works through the settings screen's own controls and leaves that screen shown, which the
// relabelling test relies on. Choosing the language already in use is allowed: the two waits at
// the end then hold at once.
void TestShownTexts::chooseLanguageInTheSettings(int language) {
    chooseScreen("settings");
    auto* combo = _root->findChild<QComboBox*>("language_combo");
    QVERIFY(combo);
    combo->setCurrentIndex(language);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // it is emitted here.
    emit combo->activated(language);
    auto* save = _root->findChild<QPushButton*>("language_save");
    QVERIFY(save);
    save->click();
    // Both are awaited: the stored setting, and the language the lookup really uses. Texts read
    // before the second one holds could still be in the previous language.
    QTRY_COMPARE(localSettings().selectedLocale, language);
    QTRY_COMPARE(kalvo::locale().currentIndex(), language);
}

// Uses the account registered in initTestCase() and returns when the navigation pane is back, so
// the next row can choose screens again.
void TestShownTexts::logInAsOwner() {
    QTRY_VERIFY(_root->findChild<QWidget*>("loginScreen"));
    for (auto [name, text] : {std::pair{"emailField", "owner"}, std::pair{"passwordField", "secret1"}}) {
        auto* edit = _root->findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY2(edit, name);
        edit->setText(QString::fromLatin1(text));
        emit edit->textEdited(edit->text());
    }
    QVERIFY(test::runQueued());
    _root->findChild<QPushButton*>("btnLogin")->click();
    QTRY_VERIFY_WITH_TIMEOUT(_root->navigationPane(), 10000);
}

// Gathers refused texts instead of failing at the first, so one run shows them all. A text refused
// on several screens is kept once, with the place it was first seen. On the login screen there is
// no pane, and the wait for a screen body passes at once.
void TestShownTexts::look(const QString& where, const test::TextJudge& judge) {
    QVERIFY(test::runQueued());
    // The screen of the route stands, made in this language.
    QTRY_VERIFY(!_root->navigationPane() || (_root->navigationPane()->currentBody() &&
                                             _root->navigationPane()->currentBody()->isVisible()));
    // The texts come from all windows, so an open dialog is judged together with the screen behind
    // it.
    for (const QString& text : judge.rejected(test::shownTextsOfAllWindows()))
        if (!_rejected.contains(text)) _rejected.insert(text, where);
}

// Needs a panel opened by the caller and leaves its last tab chosen. The places are named from 1,
// so index 0 is reported as "tab 1".
void TestShownTexts::lookAtEveryTab(const QString& where, const test::TextJudge& judge) {
    QTRY_VERIFY(_root->panelScreen());
    QTRY_VERIFY(_root->panelScreen()->tabStrip());
    const int tabs = _root->panelScreen()->tabStrip()->tabBar()->count();
    for (int i = 0; i < tabs; ++i) {
        _root->panelScreen()->tabStrip()->tabChosen(i);
        QVERIFY(test::runQueued());
        look(where + " tab " + QString::number(i + 1), judge);
    }
}

void TestShownTexts::lookAtPickerDialogs(const QString& where, const test::TextJudge& judge) {
    // lookAtEveryTab() has left the last tab chosen; the appointment's details are looked for with
    // the first one shown.
    _root->panelScreen()->tabStrip()->tabChosen(0);
    QVERIFY(test::runQueued());
    AppointmentDetails* details = nullptr;
    QTRY_VERIFY((details = _root->findChild<AppointmentDetails*>()));
    for (DateTimePicker* picker : {details->datePicker(), details->timePicker()}) {
        clickInWindow(picker->button());
        QTRY_VERIFY(openDialog());
        look(where + " picker", judge);
        // With this dialog still open, openDialog() would find it again for the second picker, and
        // the time picker's own dialog might never be judged.
        closeDialogs();
    }
}

// Rows for the judge alone, accepted and refused, so that a judge that lets everything through or
// nothing is noticed. Qt Test calls this after initTestCase(), when the program is already
// running.
void TestShownTexts::theJudgeFindsBareKeysAndStrayWords_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Reads a key from the table of the given language, whichever language the window is using at
    // that moment.
    auto in = [](int language, const char* key) {
        return kalvo::locale().texts()[size_t(language)].texts().value(QString::fromLatin1(key));
    };
    QTest::newRow("a French text") << 1 << in(1, "save") << true;
    // Made of three parts: a French table text, the number 32 and another French table text. The
    // row further down with the same beginning but "32 days" must be refused, so one English word
    // is enough to spoil a phrase.
    QTest::newRow("a phrase of French texts and a number")
        << 1 << in(1, "acquiredPatientsIn") + " 32 " + in(1, "days") << true;
    QTest::newRow("a French month of a date") << 1 << "16 décembre 2026, 10:30" << true;
    // The name and the phone number are both in Clinic::texts(), and the brackets are punctuation.
    // The row holds only because initTestCase() has filled _clinic before the judge is made.
    QTest::newRow("the clinic's data") << 3 << "Nadia Benali (0555123456)" << true;
    QTest::newRow("a fixed English sentence") << 4 << "Server Active" << true;
    QTest::newRow("an English interval in French") << 1 << in(1, "acquiredPatientsIn") + " 32 days" << false;
    QTest::newRow("a bare key") << 2 << "sureDeleteItem" << false;
    // English needs a row of its own: a key is made of English words, so a missing text is easiest
    // to overlook there.
    QTest::newRow("a bare key in English") << 0 << "doctorsSeeOnlyOwn_desc" << false;
    QTest::newRow("a bare key in a phrase") << 0 << "Archive item" << false;
    QTest::newRow("an English word in German") << 4 << "Logout" << false;
    QTest::newRow("a Spanish word in Arabic") << 2 << "actualmente" << false;
}

void TestShownTexts::theJudgeFindsBareKeysAndStrayWords() {
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // Built with the same arguments as in everyScreenShowsOnlyTextsOfItsLanguage(), so these rows
    // try the very rules the screens are judged by.
    const test::TextJudge judge(language, fixedEnglishTexts(), _clinic.texts());
    QCOMPARE(judge.accepts(text), accepted);
}

void TestShownTexts::aLanguageChosenInTheSettingsRelabelsTheWholeWindow_data() {
    QTest::addColumn<int>("language");
    // English comes last so that its row is a real change, from German. Placed first, it might be
    // the language already in use, and the row would pass without anything being relabelled.
    for (int language : {1, 2, 3, 4, 0}) QTest::newRow(kLanguages[language]) << language;
}

void TestShownTexts::aLanguageChosenInTheSettingsRelabelsTheWholeWindow() {
    QFETCH(int, language);
    chooseLanguageInTheSettings(language);
    // Without choosing any other screen: the pane, the app bar and log-out
    // read in the new language.
    auto paneTexts = [this] {
        // Carries out pending deleteLater() calls first. A button replaced by a rebuild of the
        // pane could otherwise still be found under the same name, with its label in the previous
        // language.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        for (const char* id : {"dashboard", "patients", "labworks", "settings"}) {
            auto* item = _root->navigationPane()->findChild<QToolButton*>(QString::fromLatin1(id) + "_screen_button");
            // A button that is missing during a rebuild gives an empty text, which differs from
            // the expected one and makes the comparison try again instead of reading through a
            // null pointer.
            texts << (item ? item->text() : QString());
        }
        return texts;
    };
    // Looked up once, which is right only because chooseLanguageInTheSettings() has already waited
    // for the new language to be in use.
    const QStringList expected{txt("dashboard"), txt("patients"), txt("labworks"), txt("settings")};
    QTRY_COMPARE(paneTexts(), expected);
    QTRY_COMPARE(_root->appBar()->title()->text(), txt("settings"));
    QTRY_VERIFY(_root->navigationPane()->findChild<CurrentUser*>());
    QTRY_COMPARE(_root->navigationPane()->findChild<CurrentUser*>()->logoutButton()->text(), txt("logout"));
    // The pickers' buttons go through the lookup too.
    chooseScreen("statistics");
    auto* stats = _root->findChild<StatsScreen*>();
    QVERIFY(stats);
    clickInWindow(stats->pickRangeButton());
    ContentDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog()));
    QStringList buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible()) buttons << button->text();
    // Only these two buttons are required; others in the dialog do not matter. The failure message
    // lists the visible ones.
    QVERIFY2(buttons.contains(txt("cancel")) && buttons.contains(txt("ok")), qPrintable(buttons.join(", ")));
    closeDialogs();
}

void TestShownTexts::everyScreenShowsOnlyTextsOfItsLanguage_data() {
    QTest::addColumn<int>("language");
    for (int language = 0; language < 5; ++language) QTest::newRow(kLanguages[language]) << language;
}

void TestShownTexts::everyScreenShowsOnlyTextsOfItsLanguage() {
    QFETCH(int, language);
    // The list belongs to one language; without this, a text refused in an earlier row would make
    // the later ones fail too.
    _rejected.clear();
    chooseLanguageInTheSettings(language);
    const test::TextJudge judge(language, fixedEnglishTexts(), _clinic.texts());

    // The settings screen comes first because choosing the language has left it shown. Statistics
    // comes last because the range dialog after the loop is opened from it.
    for (const char* screen :
         {"settings", "dashboard", "doctors", "patients", "calendar", "labworks", "expenses", "statistics"}) {
        chooseScreen(QString::fromLatin1(screen));
        // Without this check, a screen that could not be reached would be passed over and the one
        // still shown judged under its name.
        if (QTest::currentTestFailed()) return;
        look(screen, judge);
    }
    // The statistics screen's range dialog.
    clickInWindow(_root->findChild<StatsScreen*>()->pickRangeButton());
    QTRY_VERIFY(openDialog());
    look("statistics range dialog", judge);
    closeDialogs();

    // A panel of each record kind, each of its tabs; new records too.
    chooseScreen("patients");
    openPatient(patients().get(_clinic.patient.id));
    lookAtEveryTab("patient panel", judge);
    // Only the question is wanted: closing it as rejected keeps the patient, who is fetched by id
    // again for each further language and whose id the appointment and the lab work hold.
    _root->panelScreen()->confirmDelete();
    QTRY_VERIFY(openDialog());
    look("delete confirmation", judge);
    closeDialogs();
    // Empties the list of open panels before the next record is opened, so that the next look is
    // at that record's panel and not at this one's.
    routes().panels.set({});
    QVERIFY(test::runQueued());

    openAppointment(appointments().get(_clinic.appointment.id));
    lookAtEveryTab("appointment panel", judge);
    lookAtPickerDialogs("appointment panel", judge);
    routes().panels.set({});
    QVERIFY(test::runQueued());

    chooseScreen("doctors");
    openDoctor(doctors().get(_clinic.doctor.id));
    lookAtEveryTab("doctor panel", judge);
    routes().panels.set({});
    chooseScreen("labworks");
    openLabwork(labworks().get(_clinic.labwork.id));
    lookAtEveryTab("lab order panel", judge);
    routes().panels.set({});
    chooseScreen("expenses");
    openExpense(expenses().get(_clinic.expense.id));
    lookAtEveryTab("receipt panel", judge);
    routes().panels.set({});
    QVERIFY(test::runQueued());
    // A new record has none of the clinic's values in it, so its panel can show texts that a
    // filled one does not, such as those for empty fields.
    recordOpeners().openNewPatient();
    lookAtEveryTab("new patient panel", judge);
    routes().panels.set({});
    recordOpeners().openNewAppointment();
    lookAtEveryTab("new appointment panel", judge);
    routes().panels.set({});
    QVERIFY(test::runQueued());

    // The login screen, and in again.
    offlineLogin().logout();
    QTRY_VERIFY(_root->findChild<QWidget*>("loginScreen"));
    look("login screen", judge);
    logInAsOwner();

    // The whole list in the log; the failure message is cut at its length limit.
    for (auto it = _rejected.cbegin(); it != _rejected.cend(); ++it)
        qWarning().noquote() << "not a text of the language:" << ("\"" + it.key() + "\"") << "in" << it.value();
    // Checked only after the owner is logged in again, so a language with refused texts fails its
    // own row and still leaves the program ready for the next one.
    QVERIFY2(_rejected.isEmpty(), qPrintable(QString::number(_rejected.size()) + " texts: " +
                                             QStringList(_rejected.keys()).join(" | ")));
}

KALVO_UI_TEST_MAIN(TestShownTexts)
#include "test_shown_texts.moc"
