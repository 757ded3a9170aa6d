// The users card over the real user service and a database file: the list
// and its rows, the new-user, edit, delete, reset and search dialogs, the
// permissions written after a creation, and the error bar: what it shows,
// and that it starts empty.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "common_widgets/content_dialog.h"
#include "common_widgets/expander.h"
#include "common_widgets/info_bar.h"
#include "common_widgets/service_item.h"
#include "common_widgets/theme.h"
#include "features/accounts/offline_users_settings.h"
#include "features/doctors/doctors.h"
#include "services/accounts/accounts_fixture.h"
#include "services/accounts/local_auth_service.h"
#include "services/accounts/offline_user_service.h"
#include "services/accounts/user_rows.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "support/wheel_turn.h"

using namespace kalvo;
using test::AccountsFixture;

// init() builds a fresh fixture, auth service and user service for each test and logs in as owner,
// but leaves the card to the test. A test can therefore add rows or set a message before it calls
// showCard(). From there the tests work the dialogs through their object names, then check what
// the card draws, what the service lists, or what the database holds.
class TestUsersCard : public QObject {
    Q_OBJECT
private:
    // The four members stand in the order they depend on each other: the card takes references to
    // the services, and the user service takes one to the auth service. C++ destroys members in
    // reverse, so even without cleanup() the card would go before what it refers to.
    std::unique_ptr<AccountsFixture> _clinic;
    std::shared_ptr<LocalAuthService> _auth;
    std::unique_ptr<OfflineUserService> _users;
    std::unique_ptr<OfflineUsersSettings> _card;

    // Needs _users and _auth from init(). The queued work is run before returning, so callers can
    // read the rows at once. A failed QVERIFY here returns only from this helper, not from the
    // test that called it.
    void showCard() {
        _card = std::make_unique<OfflineUsersSettings>(*_users, *_auth);
        _card->resize(700, 900);
        _card->show();
        QVERIFY(test::runQueued());
    }
    // Reads the labels actually drawn, in the order of the card's child widgets, so a comparison
    // checks the order of the rows as well as their names.
    QStringList names() const {
        QStringList out;
        for (auto* label : _card->findChildren<QLabel*>("userName")) out << label->text();
        return out;
    }
    // The service's own list, to compare with names(): the two together tell a row missing from
    // the data from a row that was not drawn.
    QStringList listedIds() const {
        QStringList out;
        for (const auto& row : _users->users()) out << user_rows::textOrEmpty(row, "id");
        return out;
    }
    // Null when no row is drawn for this id.
    QWidget* item(const QString& id) const { return _card->findChild<QWidget*>("userItem_" + id); }
    // Rows use the same button names, such as userDelete on both d1 and a1, so the search starts
    // from the row and not from the card.
    void clickOn(const QString& id, const char* button) {
        QVERIFY(item(id));
        QTest::mouseClick(item(id)->findChild<QToolButton*>(button), Qt::LeftButton);
    }
    // A dialog that exists but is hidden counts as none. Waiting for !openDialog() therefore ends
    // once it is out of sight, whether or not the object has been destroyed.
    ContentDialog* openDialog() const {
        ContentDialog* dialog = _card->dialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Null for two reasons: no dialog is open, or the open one has no such child. A test that
    // expects a child to be absent should first know that the dialog is still open.
    template <class W>
    W* inDialog(const char* key) const {
        return openDialog() ? openDialog()->findChild<W*>(key) : nullptr;
    }
    void choose(const char* combo, int index) {
        auto* box = inDialog<QComboBox>(combo);
        QVERIFY(box);
        box->setCurrentIndex(index);
        // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex().
        // It is emitted by hand so that code listening to either signal sees the choice.
        emit box->activated(index);
    }
    // For buttons found by object name; pressAction() finds the dialog's action buttons by their
    // text instead.
    void pressButton(const char* key) {
        auto* button = inDialog<QPushButton>(key);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The dialog's button with this text.
    void pressAction(const QString& text) {
        QVERIFY(openDialog());
        for (QWidget* w : openDialog()->actionWidgets()) {
            auto* button = qobject_cast<QPushButton*>(w);
            if (button && button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                // Leaves straight after the click: it may close the dialog, and going on would
                // read the widgets of a dialog that is going away.
                return;
            }
        }
        QFAIL(qPrintable("no button " + text));
    }
    // A hidden bar reads as an empty string, whatever message it still holds, so waiting for a
    // non-empty bar() waits for a message the user can see.
    QString bar() const { return _card->errorBar()->isHidden() ? QString() : _card->errorBar()->message(); }
    QMap<QString, bool> ticks() const {
        QMap<QString, bool> out;
        for (const auto& [key, label] : OfflineUsersSettings::permissionLabels()) {
            auto* box = inDialog<QCheckBox>(qPrintable("userPermission_" + key));
            // A box that is not found counts as unticked, and its key is still entered. The map
            // thus has an entry for each permission label, and two maps can be compared whole.
            out[key] = box && box->isChecked();
        }
        return out;
    }

private slots:
    void initTestCase() { Theme::apply(ThemeMode::light); }
    void init() {
        _clinic = std::make_unique<AccountsFixture>();
        _auth = _clinic->startAuth(AccountsFixture::AuthReady::notAwaited);
        _users = std::make_unique<OfflineUserService>(*_auth);
        // The service must be ready before the rows go in. They are inserted beside it, so its
        // list is loaded last, after them and after the login.
        AccountsFixture::await(_users->ready());
        // The last argument is the creation time. With 100 for owner and 200 for doc, the
        // newest-first list is doc, then owner, which is the order the tests compare with.
        AccountsFixture::insertUser("a1", "owner", "owner-password", "admin", std::nullopt, 1, std::nullopt,
                                    std::nullopt, 100);
        AccountsFixture::insertUser("d1", "doc", "doc-password", "doctor", std::nullopt, 1, "doc@clinic.test", "dr1",
                                    200);
        QVERIFY(_clinic->logIn("owner", "owner-password"));
        AccountsFixture::await(_users->loadUsers());
    }
    // The card goes first because it refers to both services. Queued work left by it runs while
    // they still exist; only then are they released, the user service before the auth service it
    // was built on.
    void cleanup() {
        _card.reset();
        QVERIFY(test::runQueued());
        _users.reset();
        _auth.reset();
        _clinic.reset();
    }

    void listsTheUsersNewestFirst() {
        showCard();
        QVERIFY(_card->serviceItem()->isExpanded());
        QCOMPARE(names(), (QStringList{"doc", "owner"}));
        QCOMPARE(item("d1")->findChild<QLabel*>("userRole")->text(), QString("(doctor)"));
        QCOMPARE(item("d1")->findChild<QLabel*>("userEmail")->text(), QString("doc@clinic.test"));
        // owner was inserted without an e-mail, and such a row has no e-mail label at all rather
        // than an empty one.
        QVERIFY(!item("a1")->findChild<QLabel*>("userEmail"));
        QVERIFY(_card->errorBar()->isHidden());
    }

    void theCreationDateIsTheLocalDay() {
        // The time is local, half an hour before midnight, so that west of Greenwich the UTC day
        // is already the next one. At UTC-5, 23:30 on 1 March is 04:30 UTC on 2 March, and a card
        // formatting in UTC would show 2024-03-02.
        const qint64 lateEvening = QDateTime(QDate(2024, 3, 1), QTime(23, 30)).toMSecsSinceEpoch();
        AccountsFixture::insertUser("s1", "desk", "pw", "secretary", std::nullopt, 1, std::nullopt, std::nullopt,
                                    lateEvening);
        // init() loaded the list before this row existed, so it has to be loaded again.
        AccountsFixture::await(_users->loadUsers());
        showCard();
        QCOMPARE(item("s1")->findChild<QLabel*>("userCreated")->text(), QString("Created: 2024-03-01"));
    }

    void aMessageFromBeforeTheCardIsNotShown() {
        _users->errorMessage.set("Old trouble");
        showCard();
        QVERIFY(_card->errorBar()->isHidden());
        // A message set while the card exists is shown, unlike the one set before it.
        _users->errorMessage.set("New trouble");
        QVERIFY(test::runQueued());
        QCOMPARE(bar(), QString("New trouble"));
        // An empty message hides the bar again.
        _users->errorMessage.set(QString());
        QVERIFY(test::runQueued());
        QVERIFY(_card->errorBar()->isHidden());
    }

    void aSecondAdministratorCreatedCanLogIn() {
        showCard();
        QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->titleLabel()->text(), QString("New user"));
        // A doctor with the doctor's defaults, until the role changes.
        QCOMPARE(inDialog<QComboBox>("userRoleCombo")->currentText(), QString("Doctor"));
        QVERIFY(!inDialog<QWidget>("userDoctorField")->isHidden());
        inDialog<QLineEdit>("userUsernameField")->setText("partner");
        inDialog<QLineEdit>("userPasswordField")->setText("partner-password");
        // Index 0 is the administrator: the doctor field disappears, every permission becomes
        // ticked, and the stored role is "admin".
        choose("userRoleCombo", 0);
        QVERIFY(inDialog<QWidget>("userDoctorField")->isHidden());
        QVERIFY(!ticks().values().contains(false));
        pressButton("userSaveButton");
        QTRY_VERIFY(!openDialog());
        QTRY_VERIFY_WITH_TIMEOUT(names().contains("partner"), 10000);
        // Logging in proves that the typed password was stored in a form the login accepts, which
        // the row in the list does not show.
        QVERIFY(AccountsFixture::logsIn("partner", "partner-password"));
        const auto rows = AccountsFixture::query("SELECT id, role, doctor_id FROM users WHERE username = 'partner'");
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(QString::fromStdString(rows[0].at("role").get<std::string>()), QString("admin"));
        // An administrator has a null doctor, unlike a doctor saved without a link, who gets an
        // empty string.
        QVERIFY(rows[0].at("doctor_id").is_null());
    }

    // Turning the wheel over the form's boxes scrolls the form: it never
    // links another doctor nor, through the role, resets the ticks.
    void theWheelOverTheBoxesScrollsTheForm_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::newRow("new user, linked doctor") << "new" << "userDoctorCombo";
        QTest::newRow("new user, role") << "new" << "userRoleCombo";
        QTest::newRow("edit user, linked doctor") << "edit" << "userDoctorCombo";
        QTest::newRow("edit user, role") << "edit" << "userRoleCombo";
    }
    void theWheelOverTheBoxesScrollsTheForm() {
        QFETCH(QString, form);
        QFETCH(QString, box);
        // Three doctors give the linked-doctor box other entries to move to; with nothing to
        // change to, the test would pass whatever the wheel did.
        for (const auto& [id, name] : {std::pair{"dr1", "Dr One"}, std::pair{"dr2", "Dr Two"}, std::pair{"dr3", "Dr Three"}}) {
            Doctor d;
            d.id = id;
            d.setTitle(name);
            doctors().observableDict.set(d);
        }
        showCard();
        if (form == "new")
            QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        else
            clickOn("d1", "userEdit");
        QTRY_VERIFY(openDialog());
        auto* combo = inDialog<QComboBox>(qPrintable(box));
        QVERIFY(combo);
        // Moves the box off its first entry, so that a turn in either direction could change it.
        // The role box needs no such step: both forms open on Doctor, index 1, between
        // administrator at 0 and secretary at 2.
        if (box == "userDoctorCombo") choose("userDoctorCombo", 1);
        // A tick set by hand, so the ticks do not rest on the role's defaults alone; choosing a
        // role writes its defaults over them.
        inDialog<QCheckBox>("userPermission_expenses")->setChecked(true);
        const QString before = combo->currentText();
        const QMap<QString, bool> ticked = ticks();
        QScrollArea* scroll = nullptr;
        // The scroll area is some ancestor of the box, so the parents are climbed until one casts
        // to it.
        for (QWidget* w = combo->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(0);
        // The turns are 1, -1, 1, an odd number so that they do not cancel out. A box that took
        // them would go from index 1 to a neighbour, back to 1 and to the neighbour again, and the
        // comparison below would see it.
        for (int turn = 0; turn < 3; ++turn) test::turnWheel(combo, turn == 1 ? -1 : 1);
        QVERIFY(test::runQueued());
        QCOMPARE(combo->currentText(), before);
        QCOMPARE(ticks(), ticked);
        // The turns went to the form (which scrolls when it is taller than the dialog).
        QCOMPARE(scroll->verticalScrollBar()->value() > 0, scroll->verticalScrollBar()->maximum() > 0);
        // The doctors' store belongs to the program and not to the fixture, so cleanup() does not
        // empty it and the entries are taken out here.
        for (const char* id : {"dr1", "dr2", "dr3"}) doctors().observableDict.remove(id);
    }

    void aSecretaryGetsTheRolesTicksAndNoDoctor() {
        showCard();
        QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        // Ticked before the role is chosen, to show that the choice replaces earlier ticks: the
        // expected map below has doctors unticked.
        inDialog<QCheckBox>("userPermission_doctors")->setChecked(true);
        choose("userRoleCombo", 2);
        QMap<QString, bool> secretary;
        for (const auto& [key, label] : OfflineUsersSettings::permissionLabels())
            secretary[key] = key == "patients" || key == "appointments";
        QCOMPARE(ticks(), secretary);
        QVERIFY(inDialog<QWidget>("userDoctorField")->isHidden());
        inDialog<QLineEdit>("userUsernameField")->setText("desk");
        inDialog<QLineEdit>("userPasswordField")->setText("desk-password");
        // A tick of its own after the role: stored as the user's permissions.
        inDialog<QCheckBox>("userPermission_expenses")->setChecked(true);
        pressButton("userSaveButton");
        QTRY_VERIFY_WITH_TIMEOUT(names().contains("desk"), 10000);
        const auto rows = AccountsFixture::query("SELECT id FROM users WHERE username = 'desk'");
        // The id is made during creation, so it is read back from the database before the row can
        // be addressed.
        const QString id = QString::fromStdString(rows.at(0).at("id").get<std::string>());
        // column() gives the text NULL for a null value, which keeps it apart from an empty
        // string.
        QCOMPARE(AccountsFixture::column(id, "doctor_id"), QString("NULL"));
        const auto stored = PermissionMap::fromJsonText(AccountsFixture::column(id, "permissions"));
        QVERIFY(stored);
        QVERIFY(stored->value("expenses"));
        QVERIFY(!stored->value("doctors"));
        // The edit dialog shows the same ticks.
        clickOn(id, "userEdit");
        QTRY_VERIFY(openDialog());
        QCOMPARE(openDialog()->titleLabel()->text(), QString("Edit user"));
        secretary["expenses"] = true;
        QCOMPARE(ticks(), secretary);
    }

    void aDoctorWithoutALinkedDoctorGetsAnEmptyId() {
        showCard();
        QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        inDialog<QLineEdit>("userUsernameField")->setText("doc2");
        inDialog<QLineEdit>("userPasswordField")->setText("doc2-password");
        // Saved with the default role, Doctor, and no doctor chosen: the column holds an empty
        // string, not null.
        pressButton("userSaveButton");
        QTRY_VERIFY_WITH_TIMEOUT(names().contains("doc2"), 10000);
        const auto rows = AccountsFixture::query("SELECT id FROM users WHERE username = 'doc2'");
        QCOMPARE(AccountsFixture::column(QString::fromStdString(rows.at(0).at("id").get<std::string>()), "doctor_id"),
                 QString(""));
    }

    void missingInputKeepsTheDialogOpen() {
        showCard();
        QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        // The user name is checked before the password: with both empty only the first is
        // reported, and the password's turn comes once a name is typed. Neither refusal closes the
        // dialog, so the typed name is kept.
        pressButton("userSaveButton");
        QVERIFY(test::runQueued());
        QCOMPARE(bar(), QString("Username is required"));
        QVERIFY(openDialog());
        inDialog<QLineEdit>("userUsernameField")->setText("someone");
        pressButton("userSaveButton");
        QVERIFY(test::runQueued());
        QCOMPARE(bar(), QString("Password is required"));
        QVERIFY(openDialog());
        pressAction("Cancel");
        QTRY_VERIFY(!openDialog());
        QCOMPARE(names(), (QStringList{"doc", "owner"}));
    }

    void theServicesReasonsReachTheBar() {
        showCard();
        // A name already taken, even with the dialog closed by then.
        QTest::mouseClick(_card->findChild<QPushButton*>("newUserButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        inDialog<QLineEdit>("userUsernameField")->setText("doc");
        inDialog<QLineEdit>("userPasswordField")->setText("another-password");
        pressButton("userSaveButton");
        QTRY_VERIFY(!bar().isEmpty());
        QVERIFY(!openDialog());
        // The refused creation left the service's list as it was.
        QCOMPARE(listedIds(), (QStringList{"d1", "a1"}));
        // The last administrator stays.
        clickOn("a1", "userDelete");
        QTRY_VERIFY(openDialog());
        pressAction("Delete");
        // owner is the only administrator here, so the service refuses. The row must remain both
        // in the service's list and on the card.
        QTRY_COMPARE(bar(), QString("Cannot delete the last admin user"));
        QCOMPARE(listedIds(), (QStringList{"d1", "a1"}));
        QCOMPARE(names(), (QStringList{"doc", "owner"}));
    }

    void editingKeepsWhatIsLeftEmpty() {
        showCard();
        clickOn("d1", "userEdit");
        QTRY_VERIFY(openDialog());
        QCOMPARE(inDialog<QLineEdit>("userUsernameField")->text(), QString("doc"));
        QCOMPARE(inDialog<QLineEdit>("userEmailField")->text(), QString("doc@clinic.test"));
        QCOMPARE(inDialog<QLineEdit>("userPasswordField")->placeholderText(), QString("Leave blank to keep unchanged"));
        // The e-mail is emptied and the password never typed; both must keep their stored values.
        // The linked doctor dr1 also stays in the row, although the role becomes secretary.
        inDialog<QLineEdit>("userEmailField")->clear();
        inDialog<QLineEdit>("userUsernameField")->setText("doctor-k");
        choose("userRoleCombo", 2);
        pressButton("userSaveButton");
        QTRY_VERIFY_WITH_TIMEOUT(names().contains("doctor-k"), 10000);
        QCOMPARE(AccountsFixture::column("d1", "role"), QString("secretary"));
        QCOMPARE(AccountsFixture::column("d1", "email"), QString("doc@clinic.test"));
        QCOMPARE(AccountsFixture::column("d1", "doctor_id"), QString("dr1"));
        // The old password still works under the new user name.
        QVERIFY(AccountsFixture::logsIn("doctor-k", "doc-password"));
    }

    void deletingAUser() {
        showCard();
        clickOn("d1", "userDelete");
        QTRY_VERIFY(openDialog());
        auto* text = qobject_cast<QLabel*>(openDialog()->content());
        QVERIFY(text && text->text().contains("<b>doc</b>"));
        // Cancelling comes first, to show that opening the dialog deletes nothing by itself.
        pressAction("Cancel");
        QTRY_VERIFY(!openDialog());
        QCOMPARE(names(), (QStringList{"doc", "owner"}));
        clickOn("d1", "userDelete");
        QTRY_VERIFY(openDialog());
        pressAction("Delete");
        QTRY_COMPARE_WITH_TIMEOUT(names(), QStringList{"owner"}, 10000);
        QVERIFY(!AccountsFixture::logsIn("doc", "doc-password"));
    }

    void resettingAPassword() {
        showCard();
        clickOn("d1", "userResetPassword");
        QTRY_VERIFY(openDialog());
        pressButton("resetPasswordConfirm");
        QVERIFY(test::runQueued());
        QCOMPARE(bar(), QString("New password is required"));
        QVERIFY(openDialog());
        inDialog<QLineEdit>("resetPasswordField")->setText("fresh-password");
        pressButton("resetPasswordConfirm");
        // A dialog is open before and after the reset, so waiting for any open dialog would end
        // too early. The object name tells the closing message from the form.
        QTRY_VERIFY_WITH_TIMEOUT(openDialog() && openDialog()->objectName() == "passwordResetDoneDialog", 10000);
        QCOMPARE(openDialog()->titleLabel()->text(), QString("Password Reset Successful"));
        QCOMPARE(qobject_cast<QLabel*>(openDialog()->content())->text(),
                 QString("Password for user doc has been reset successfully."));
        pressAction("OK");
        QVERIFY(AccountsFixture::logsIn("doc", "fresh-password"));
    }

    void findingAUserByName() {
        showCard();
        QTest::mouseClick(_card->findChild<QPushButton*>("resetUserPasswordButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        pressButton("findUserButton");
        QVERIFY(test::runQueued());
        // Searching for an empty name gives neither a result nor a message.
        QVERIFY(!inDialog<QWidget>("userNotFound"));
        QVERIFY(!inDialog<QWidget>("userFound"));
        inDialog<QLineEdit>("findUserField")->setText("nobody");
        // Typing alone redraws nothing.
        QVERIFY(!inDialog<QWidget>("userNotFound"));
        pressButton("findUserButton");
        QTRY_VERIFY(inDialog<InfoBar>("userNotFound"));
        QCOMPARE(inDialog<InfoBar>("userNotFound")->message(), QString("No user found with username: nobody"));
        inDialog<QLineEdit>("findUserField")->setText("doc");
        pressButton("findUserButton");
        QTRY_VERIFY(inDialog<QWidget>("userFound"));
        // The second search replaces the first one's result, so the message about nobody is gone.
        QVERIFY(!inDialog<QWidget>("userNotFound"));
        pressButton("foundUserResetButton");
        // The search dialog gives way to the reset dialog for the user found; again the name, not
        // mere visibility, shows that the change has happened.
        QTRY_VERIFY(openDialog() && openDialog()->objectName() == "resetUserPasswordDialog");
        QVERIFY(qobject_cast<QLabel*>(openDialog()->content()->findChild<QLabel*>())->text().contains("<b>doc</b>"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it for the
// meta-object to be defined.
KALVO_UI_TEST_MAIN(TestUsersCard)
#include "test_users_card.moc"
