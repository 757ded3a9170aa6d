// The settings screen offscreen: which rows and cards each user gets, the
// rows' Save and Cancel, the one-line and several-line text boxes, the
// badges, the cache reset's confirmation, the expandable card frame, rows
// and cards of one width, and a kept screen shown again.
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "common_widgets/service_item.h"
#include "common_widgets/theme.h"
#include "core/current_user.h"
#include "core/settings/local_settings.h"
#include "features/accounts/offline_users_settings.h"
#include "features/accounts/permissions_settings.h"
#include "features/lan/lan_mode_settings.h"
#include "features/lan/recept_diagnostics_card.h"
#include "features/prescriptions/visual_prescription_editor.h"
#include "features/settings/backups_settings.h"
#include "features/settings/my_profile_settings_item.h"
#include "features/settings/settings_item.h"
#include "features/settings/settings_screen.h"
#include "services/accounts/accounts_fixture.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/localization.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::AccountsFixture;

namespace {

// A user whose role is known but who is not logged in.
class LoggedOutUser : public test::FakeCurrentUser {
public:
    using FakeCurrentUser::FakeCurrentUser;
    // The role stays readable through the base class while this answers false, so a test can tell
    // what depends on the role from what depends on being logged in.
    bool isLoggedIn() const override { return false; }
};

}  // namespace

// Each test installs a user, builds a screen for that user and works its widgets through their
// object names. The accounts fixture and the settings live for the whole run, while the screen is
// built per test. A value saved by one test can therefore still be there in the next, so tests
// compare with the current setting where they have not saved one themselves. cleanup() puts back
// the language and the user.
class TestSettingsScreen : public QObject {
    Q_OBJECT
    // The logged-in user while it holds one; nobody otherwise.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};
private:
    std::unique_ptr<AccountsFixture> _clinic;
    // Declared after the fixture, so that the screen is destroyed first if a run ends early.
    std::unique_ptr<SettingsScreen> _screen;

    // The old screen goes before the user changes, so it cannot react to the new one. The new user
    // must be installed before the screen is constructed, because the rows and cards depend on who
    // is there.
    void build(std::shared_ptr<CurrentUserInfo> user) {
        _screen.reset();
        _user.install(std::move(user));
        _screen = std::make_unique<SettingsScreen>();
        _screen->resize(900, 800);
        _screen->show();
        QVERIFY(test::runQueued());
    }
    // Gives null unless exactly one widget has the name. A name used twice therefore fails a test
    // instead of quietly picking the first match.
    template <class W>
    W* find(const QString& key) const {
        const auto all = _screen->findChildren<W*>(key);
        return all.size() == 1 ? all.front() : nullptr;
    }
    // Object names are the row's id plus a suffix: "currency" gives "currency_settingsItem" here
    // and "currency_saveCancel" for its pair of buttons.
    SettingsItem* row(const QString& id) const { return find<SettingsItem>(id + "_settingsItem"); }
    QWidget* buttons(const QString& id) const { return find<QWidget>(id + "_saveCancel"); }
    QStringList rowIds() const {
        QStringList ids;
        // The ids come out in the order of the object tree, so comparing the list checks the order
        // of the rows as well as their presence.
        for (auto* item : _screen->findChildren<SettingsItem*>()) ids << item->id();
        return ids;
    }
    QStringList cards() const {
        QStringList names;
        // One walk with a cast per type, rather than a search per type, keeps the names in tree
        // order. A card present twice would be listed twice and fail the comparison.
        for (QWidget* w : _screen->findChildren<QWidget*>()) {
            if (qobject_cast<LanModeSettings*>(w)) names << "lanMode";
            if (qobject_cast<ReceptDiagnosticsCard*>(w)) names << "receptionistDiagnostics";
            if (qobject_cast<BackupsSettings*>(w)) names << "backups";
            if (qobject_cast<OfflineUsersSettings*>(w)) names << "users";
            if (qobject_cast<VisualPrescriptionEditor*>(w)) names << "prescriptionLayout";
            if (qobject_cast<MyProfileSettingsItem*>(w)) names << "profile";
            if (qobject_cast<PermissionsSettings*>(w)) names << "permissions";
        }
        return names;
    }

private slots:
    void initTestCase() {
        Theme::apply(ThemeMode::light);
        _clinic = std::make_unique<AccountsFixture>();
    }
    void cleanup() {
        // The screen goes first, so that it does not follow the user and language changes below.
        _screen.reset();
        _user.clear();
        // The saved choice of language and the language in use are separate, and the Arabic test
        // changes both, so both go back to 0.
        localSettings().selectedLocale = 0;
        localSettings().notifyAndPersist();
        locale().setCurrentIndex(0);
        // Drains what the resets queued, so nothing is delivered into the next test.
        QVERIFY(test::runQueued());
    }
    void cleanupTestCase() {
        // Pending writes of the local settings must end before the fixture is torn down.
        AccountsFixture::await(localSettings().writesDone());
        _clinic.reset();
    }

    void eachUserSeesTheRowsAndCardsOfTheRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("cards");
        const QStringList everyRow{"currency",   "prescriptionFot",   "phone",     "language",
                                   "startingDayOfWeek", "dateFormat", "doctorsSeeOnlyOwn", "cacheReset"};
        const QStringList threeRows{"language", "dateFormat", "cacheReset"};
        // The cards that exist so far, in the screen's order.
        const QStringList adminCards{"lanMode", "receptionistDiagnostics", "backups", "users", "prescriptionLayout",
                                     "profile", "permissions"};
        // An administrator gets eight rows and the other users three, logged in or not. Being
        // logged in decides just the profile card: the logged-out administrator has six cards
        // instead of seven, and a logged-out doctor has none.
        QTest::newRow("administrator") << "admin" << true << everyRow << adminCards;
        QTest::newRow("administrator, logged out")
            << "admin" << false << everyRow
            << QStringList{"lanMode", "receptionistDiagnostics", "backups", "users", "prescriptionLayout", "permissions"};
        QTest::newRow("doctor") << "doctor" << true << threeRows << QStringList{"profile"};
        QTest::newRow("doctor, logged out") << "doctor" << false << threeRows << QStringList();
        QTest::newRow("secretary") << "secretary" << true << threeRows << QStringList{"profile"};
        QTest::newRow("secretary, logged out") << "secretary" << false << threeRows << QStringList();
        QTest::newRow("nobody") << "" << false << threeRows << QStringList();
    }
    void eachUserSeesTheRowsAndCardsOfTheRole() {
        QFETCH(QString, role);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, cards);
        if (loggedIn)
            build(std::make_shared<test::FakeCurrentUser>(role));
        else
            build(std::make_shared<LoggedOutUser>(role));
        QCOMPARE(_screen->objectName(), QString("settingsScreen"));
        QCOMPARE(rowIds(), rows);
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->cards(), cards);
    }

    // Each row and card of the list draws its frame as an expandable card or
    // a bordered frame, first in its layout or in a wrapper's; all line up.
    void everyCardHasTheWidthOfTheOthers_data() {
        QTest::addColumn<int>("width");
        // The number is the width given to the screen itself. It is smaller than the window named
        // in the tag for the first two rows and equal to it in the last.
        QTest::newRow("1280 px window") << 1000;
        QTest::newRow("900 px window") << 852;
        QTest::newRow("600 px window") << 600;
    }
    void everyCardHasTheWidthOfTheOthers() {
        QFETCH(int, width);
        // The logged-in administrator has the longest list, so the widest range of frames is
        // compared.
        build(std::make_shared<test::FakeAdministrator>());
        _screen->resize(width, 700);
        QVERIFY(test::runQueued());
        auto* list = _screen->findChild<QWidget*>(QStringLiteral("settingsList"));
        QVERIFY(list);
        QLayout* column = list->layout();
        QMap<QString, QRect> frames;
        for (int i = 0; i < column->count(); ++i) {
            QWidget* entry = column->itemAt(i)->widget();
            // Entries that are hidden or have nothing in a layout draw no frame to measure.
            if (!entry || !entry->isVisible() || !entry->layout() || entry->layout()->count() == 0) continue;
            QWidget* frame = entry->layout()->itemAt(0)->widget();
            // Steps through wrappers by their first item until a QFrame is found or a widget has
            // no further layout. The result is null if a first item is not a widget, and the check
            // below then names the entry.
            while (frame && !qobject_cast<QFrame*>(frame) && frame->layout() &&
                   frame->layout()->count() > 0)
                frame = frame->layout()->itemAt(0)->widget();
            QVERIFY2(frame, qPrintable(entry->objectName()));
            // Frames sit in different parents, so their positions are mapped to the list before
            // left edges can be compared.
            frames.insert(entry->objectName(), QRect(frame->mapTo(list, QPoint(0, 0)), frame->size()));
        }
        QVERIFY(frames.contains(QStringLiteral("permissionsSettings")));
        // Guards against a walk that skips entries and then compares next to nothing. Eight rows
        // and seven cards leave room above the floor of ten.
        QVERIFY(frames.size() >= 10);
        const QRect first = frames.first();
        for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
            // QMap sorts by key, so the reference is the frame with the lowest name; any would do,
            // as they must all agree. The name is the same on both sides of the pair and is there
            // so that a failure can show which entry is off.
            QCOMPARE((std::pair{it.key(), it.value().left()}), (std::pair{it.key(), first.left()}));
            QCOMPARE((std::pair{it.key(), it.value().width()}), (std::pair{it.key(), first.width()}));
        }
    }

    void rowsAreClosedAndSayWhomTheyApplyTo() {
        build(std::make_shared<test::FakeAdministrator>());
        for (auto* item : _screen->findChildren<SettingsItem*>()) QVERIFY(!item->expander()->isExpanded());
        // The text is read as a property, so the test needs no knowledge of the badge's class. The
        // trailing blank belongs to the expected text.
        QCOMPARE(find<QWidget>("currency_appliesTo")->property("text").toString(), QString("Applies to: All "));
        QCOMPARE(find<QWidget>("language_appliesTo")->property("text").toString(), QString("Applies to: you "));
        // Stored on this computer, yet the badge says everyone.
        QCOMPARE(find<QWidget>("doctorsSeeOnlyOwn_appliesTo")->property("text").toString(),
                 QString("Applies to: All "));
        QCOMPARE(find<QWidget>("cacheReset_appliesTo")->property("text").toString(), QString("Applies to: you "));
    }

    void currencySavedThenAnotherCancelled() {
        build(std::make_shared<test::FakeAdministrator>());
        row("currency")->expander()->setExpanded(true);
        auto* box = find<QPlainTextEdit>("currency_text_field");
        QVERIFY(box);
        // Compared with the setting as it stands, not with a fixed default.
        QCOMPARE(box->toPlainText(), globalSettings().get(GlobalSettings::kCurrency).value);
        QVERIFY(buttons("currency")->isHidden());
        // With everything selected, typing replaces the old text, so the box holds exactly "EUR".
        box->selectAll();
        QTest::keyClicks(box, "EUR");
        QVERIFY(!buttons("currency")->isHidden());
        QTest::mouseClick(find<QPushButton>("currency_save"), Qt::LeftButton);
        QCOMPARE(globalSettings().get(GlobalSettings::kCurrency).value, QString("EUR"));
        QVERIFY(buttons("currency")->isHidden());
        box->selectAll();
        QTest::keyClicks(box, "GBP");
        QVERIFY(!buttons("currency")->isHidden());
        // Cancel goes back to the last saved text. That is "EUR" from the save above, not the
        // value the box had when the screen was built.
        QTest::mouseClick(find<QPushButton>("currency_cancel"), Qt::LeftButton);
        QCOMPARE(box->toPlainText(), QString("EUR"));
        QVERIFY(buttons("currency")->isHidden());
        QCOMPARE(globalSettings().get(GlobalSettings::kCurrency).value, QString("EUR"));
        // Typed back to the saved text, the buttons go.
        QTest::keyClicks(box, "X");
        QVERIFY(!buttons("currency")->isHidden());
        // Backspace removes the "X" just typed, wherever the cursor stands. The buttons depend on
        // whether the text differs from the saved one, not on whether a key was pressed.
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(buttons("currency")->isHidden());
    }

    void theFooterKeepsTwoLinesAndThePhoneOne() {
        build(std::make_shared<test::FakeAdministrator>());
        row("prescriptionFot")->expander()->setExpanded(true);
        row("phone")->expander()->setExpanded(true);
        auto* footer = find<QPlainTextEdit>("prescriptionFot_text_field");
        footer->clear();
        QTest::keyClicks(footer, "Dr. Haddad");
        // In this box Return adds a line break, which must survive saving as "\n".
        QTest::keyClick(footer, Qt::Key_Return);
        QTest::keyClicks(footer, "Open on Sundays");
        QTest::mouseClick(find<QPushButton>("prescriptionFot_save"), Qt::LeftButton);
        QCOMPARE(globalSettings().get(GlobalSettings::kPrescriptionFooter).value,
                 QString("Dr. Haddad\nOpen on Sundays"));
        auto* phone = find<QLineEdit>("phone_text_field");
        QVERIFY(phone);
        phone->clear();
        QTest::keyClicks(phone, "0550");
        // A one-line box takes no line break, so "0550", Return and "12" are saved as "055012".
        QTest::keyClick(phone, Qt::Key_Return);
        QTest::keyClicks(phone, "12");
        QTest::mouseClick(find<QPushButton>("phone_save"), Qt::LeftButton);
        QCOMPARE(globalSettings().get(GlobalSettings::kPhone).value, QString("055012"));
    }

    void choosingTheSavedEntryShowsNoButtons() {
        build(std::make_shared<test::FakeCurrentUser>("doctor"));
        row("dateFormat")->expander()->setExpanded(true);
        auto* combo = find<QComboBox>("dateFormat_combo");
        QVERIFY(combo);
        QCOMPARE(combo->currentData().toString(), localSettings().dateFormat);
        const int saved = combo->currentIndex();
        // Swaps between two entries: 0 gives 1 and 1 gives 0. A third date format would need
        // another way to pick.
        const int other = 1 - saved;
        combo->setCurrentIndex(other);
        // QComboBox emits activated() when a user chooses, not when code sets the index, so the
        // test emits it by hand.
        emit combo->activated(other);
        QVERIFY(!buttons("dateFormat")->isHidden());
        combo->setCurrentIndex(saved);
        emit combo->activated(saved);
        QVERIFY(buttons("dateFormat")->isHidden());
        // The index is left on the saved entry here, so the value to be saved has to come from the
        // index the signal carries.
        emit combo->activated(other);
        QTest::mouseClick(find<QPushButton>("dateFormat_save"), Qt::LeftButton);
        QCOMPARE(localSettings().dateFormat, combo->itemData(other).toString());
    }

    void savingArabicChoosesItForThisComputer() {
        build(std::make_shared<test::FakeCurrentUser>("secretary"));
        auto* combo = find<QComboBox>("language_combo");
        QCOMPARE(combo->count(), 5);
        // Entries carry their locale index as text, and saving turns "2" into the number 2 checked
        // below.
        QCOMPARE(combo->itemData(2).toString(), QString("2"));
        emit combo->activated(2);
        QTest::mouseClick(find<QPushButton>("language_save"), Qt::LeftButton);
        QCOMPARE(localSettings().selectedLocale, 2);
        // Built again in the new language, as the window does.
        locale().setCurrentIndex(2);
        // The texts are compared on a screen constructed after the language change.
        build(std::make_shared<test::FakeCurrentUser>("secretary"));
        QCOMPARE(find<QWidget>("language_appliesTo")->property("text").toString(),
                 txt("appliesTo") + ": " + txt("you") + " ");
        // The comparison above uses txt() on both sides and would pass in English too. This proves
        // that the language really changed.
        QVERIFY(txt("you") != QString("you"));
        QCOMPARE(find<QComboBox>("language_combo")->currentIndex(), 2);
    }

    void theCacheResetAsksFirst() {
        build(std::make_shared<test::FakeCurrentUser>("doctor"));
        row("cacheReset")->expander()->setExpanded(true);
        QTest::mouseClick(find<QPushButton>("cacheResetButton"), Qt::LeftButton);
        ContentDialog* dialog = _screen->cacheResetDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->titleLabel()->text(), QString("Are you sure?"));
        // QPointer turns null when the dialog is destroyed, so the wait below proves that it is
        // gone and not merely hidden.
        QPointer<ContentDialog> open = dialog;
        // Cancel closes it and clears nothing.
        auto* cancel = qobject_cast<QPushButton*>(dialog->actionWidgets().front());
        // The cast gives null if the first action is no push button, so Cancel must stay first
        // among the actions.
        QCOMPARE(cancel->text(), QString("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!open);
    }

    void theResetEmptiesTheBoxesAndClosesTheDialog() {
        globalSettings().init();
        // The local store is used only after loading has finished, and the next check confirms
        // that it exists.
        AccountsFixture::await(globalSettings().loaded);
        QVERIFY(globalSettings().local);
        // A record is put in first and read back, because an empty store after the reset would
        // otherwise prove nothing.
        AccountsFixture::await(globalSettings().local->put({{GlobalSettings::kCurrency, R"({"id":"currency_______","value":"EUR"})"}}));
        QVERIFY(!AccountsFixture::await(globalSettings().local->getAll()).isEmpty());
        build(std::make_shared<test::FakeCurrentUser>("doctor"));
        // Read before the reset, to compare with what memory holds afterwards.
        const QString shown = globalSettings().get(GlobalSettings::kCurrency).value;
        QTest::mouseClick(find<QPushButton>("cacheResetButton"), Qt::LeftButton);
        QPointer<ContentDialog> open = _screen->cacheResetDialog();
        QTRY_VERIFY(open && open->isVisible());
        auto* reset = open->findChild<QPushButton*>("cacheResetConfirm");
        QCOMPARE(reset->text(), QString("Reset"));
        QTest::mouseClick(reset, Qt::LeftButton);
        // The dialog stays until the reset has ended, so the store is read after that. Reading it
        // right after the click could still find the record.
        QTRY_VERIFY_WITH_TIMEOUT(!open, 10000);
        QVERIFY(AccountsFixture::await(globalSettings().local->getAll()).isEmpty());
        // What memory holds stays until the next start.
        QCOMPARE(globalSettings().get(GlobalSettings::kCurrency).value, shown);
    }

    // Each row: what happens while the screen is kept hidden after a visit,
    // and whether the screen shown again is the one left (else built anew,
    // showing what changed).
    void aKeptScreenShowsWhatChangedWhileHidden_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a clinic-wide setting") << "currency" << false;
        QTest::newRow("a setting of this computer") << "dateFormat" << false;
        QTest::newRow("the doctors' filter") << "doctorsSeeOnlyOwn" << false;
        QTest::newRow("another role for the same user") << "role" << false;
        QTest::newRow("another user") << "user" << false;
        QTest::newRow("logged out") << "logout" << false;
        QTest::newRow("another language") << "language" << false;
        // These last two rows change no stored value, yet the list must be built anew: a new visit
        // shows closed rows and saved texts.
        QTest::newRow("a row opened on the last visit") << "opened" << false;
        QTest::newRow("a value typed and left unsaved") << "typed" << false;
    }
    void aKeptScreenShowsWhatChangedWhileHidden() {
        QFETCH(QString, change);
        QFETCH(bool, same);
        // The test keeps its own pointer to the installed user, so the "role" case can change that
        // same object in place, without installing another.
        auto user = std::make_shared<test::FakeCurrentUser>("admin");
        build(user);
        auto* scroll = _screen->findChild<QScrollArea*>("settingsScroll");
        // Scrolled to the end, so that finding 0 later shows the position was reset.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // If the old list is destroyed, this turns null. A raw pointer could match a new list that
        // was given the same address.
        const QPointer<QWidget> left = scroll->widget();
        if (change == "opened") {
            QTest::mouseClick(row("currency")->expander()->findChild<QWidget*>("expanderHeader"), Qt::LeftButton);
            QVERIFY(row("currency")->expander()->isExpanded());
        }
        if (change == "typed") {
            row("phone")->expander()->setExpanded(true);
            auto* phone = find<QLineEdit>("phone_text_field");
            phone->setFocus();
            QTest::keyClicks(phone, "99");
            QVERIFY(!buttons("phone")->isHidden());
        }
        _screen->hide();

        // Each new value is derived from the current one, so it is certain to differ: "EUR"
        // becomes "EURX", the date format swaps and the filter flips.
        const QString currency = globalSettings().get(GlobalSettings::kCurrency).value + "X";
        const QString savedDateFormat = localSettings().dateFormat;
        const QString dateFormat = savedDateFormat == "dd/MM/yyyy" ? "MM/dd/yyyy" : "dd/MM/yyyy";
        const bool ownOnly = !localSettings().doctorsSeeOnlyOwn;
        // This computer's settings as they were, for the tests that follow.
        const auto restore = qScopeGuard([&] {
            localSettings().dateFormat = savedDateFormat;
            localSettings().setDoctorsSeeOnlyOwn(!ownOnly);
        });
        if (change == "currency") globalSettings().set(Setting(GlobalSettings::kCurrency, currency));
        if (change == "dateFormat") {
            localSettings().dateFormat = dateFormat;
            localSettings().notifyAndPersist();
        }
        if (change == "doctorsSeeOnlyOwn") localSettings().setDoctorsSeeOnlyOwn(ownOnly);
        if (change == "role") user->role = "doctor";
        if (change == "user") {
            auto other = std::make_shared<test::FakeCurrentUser>("secretary");
            // Another id as well as another role, so this is a different person and not the first
            // user with fewer rights.
            other->id = "u2";
            _user.install(other);
        }
        if (change == "logout") _user.install(std::make_shared<LoggedOutUser>("admin"));
        if (change == "language") locale().setCurrentIndex(2);
        // Change notices that are queued arrive here, while the screen is still hidden, as they
        // would between two visits.
        QVERIFY(test::runQueued());

        // Called before show(), so that the list is already settled when it becomes visible.
        _screen->showAsNew();
        _screen->show();
        QVERIFY(test::runQueued());
        // The rows of a list built anew go at the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The same list widget must remain if nothing changed; for the other rows the old one must
        // be replaced or gone.
        QCOMPARE(scroll->widget() == left.data(), same);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        for (auto* item : _screen->findChildren<SettingsItem*>()) QVERIFY(!item->expander()->isExpanded());
        if (change == "currency") QCOMPARE(row("currency")->savedValue(), currency);
        if (change == "dateFormat") QCOMPARE(row("dateFormat")->savedValue(), dateFormat);
        if (change == "doctorsSeeOnlyOwn")
            QCOMPARE(find<QWidget>("doctorsSeeOnlyOwnSwitch")->property("checked").toBool(), ownOnly);
        // Both cases end in a role other than administrator, hence the same three rows.
        if (change == "role" || change == "user")
            QCOMPARE(rowIds(), (QStringList{"language", "dateFormat", "cacheReset"}));
        if (change == "logout") QVERIFY(!cards().contains("profile"));
        if (change == "language")
            QCOMPARE(find<QWidget>("language_appliesTo")->property("text").toString(),
                     txt("appliesTo") + ": " + txt("you") + " ");
        if (change == "typed") {
            // The typed "99" is dropped: the box shows the saved number again and has nothing to
            // save.
            QCOMPARE(row("phone")->controllerText(), globalSettings().get(GlobalSettings::kPhone).value);
            QVERIFY(buttons("phone")->isHidden());
        }
    }

    void aServiceCardOpensFirstAndKeepsBeingClosed() {
        ServiceItem item(QIcon(), "Users");
        QVERIFY(item.isExpanded());
        QVERIFY(item.expander()->isExpanded());
        // A click on the header closes the card, and isExpanded() must follow the expander.
        QTest::mouseClick(item.expander()->findChild<QWidget*>("expanderHeader"), Qt::LeftButton);
        QVERIFY(!item.isExpanded());
        // A card built afresh is open again.
        ServiceItem again(QIcon(), "Users");
        // The closed card with the same title still exists at this point, so the state belongs to
        // one object and is not remembered by title.
        QVERIFY(again.isExpanded());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the .moc file has to be included after it
// for the test to link.
KALVO_UI_TEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
