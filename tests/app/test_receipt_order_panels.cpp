// The receipt and lab-order panels over the real stores on a temporary
// database, in the real panel frame: their titles and one tab, one panel
// per record (and one per kind for a new record), Save refusing with the
// store's sentences in their order while the panel stays open, the date
// kept to the whole hour below it and read back unchanged from the table,
// an order's delivered flag kept through an edit, and Esc in the window
// over any of the forms' suggestion lists closing that list alone.
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include "app/panels/expense_panel.h"
#include "app/panels/labwork_panel.h"
#include "app/panels/panel.h"
#include "app/panels/panel_screen.h"
#include "app/panels/record_editors.h"
#include "app/shell/kalvo_app.h"
#include "app/shell/keyboard_shortcuts.h"
#include "app/shell/routes.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "common_widgets/content_dialog.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/picker_dialogs.h"
#include "features/expenses/expenses.h"
#include "features/dated_forms/suggest_box.h"
#include "features/doctors/operators_picker.h"
#include "features/expenses/receipt_editing.h"
#include "features/labwork/labwork_editing.h"
#include "features/labwork/labworks.h"
#include "features/patients/patient_picker.h"
#include "features/wiring/record_openers.h"
#include "features/dated_records_fixture.h"
#include "support/installed_seam.h"
#include "support/ui_test_main.h"
#include "window/shell_fixture.h"
#include "support/wait_pending.h"

using namespace kalvo;
using test::stored;

namespace {

// Answers the date dialog with a fixed day.
class DayAnswer : public PickerDialogs {
public:
    explicit DayAnswer(QDate day) : _day(day) {}
    // The widget and the three dates passed in are ignored. The answer is resolved before the
    // caller gets it, so pick() in the date test settles without a window on screen.
    Pending<std::optional<QDate>> pickDate(QWidget*, QDate, QDate, QDate) override {
        return Pending<std::optional<QDate>>::resolved(_day);
    }
    // Resolves at once with no value, so a request for a time cannot leave a test waiting on an
    // open dialog.
    Pending<std::optional<QTime>> pickTime(QWidget*, QTime) override {
        return Pending<std::optional<QTime>>::resolved(std::nullopt);
    }

private:
    QDate _day;
};

// The whole hours since the epoch, rounded down, as the JSON form keeps them.
QDateTime wholeHourBelow(const QDateTime& date) {
    constexpr qint64 hourMs = 3600 * 1000;
    // The integer division drops the part of an hour and the multiplication restores the scale.
    // The hours are counted in UTC: 23:45:30.250 becomes 23:00 where the zone is a whole number of
    // hours off, but at +5:30 it is 18:15 UTC, cut to 18:00, which is 23:30 local. Truncation
    // equals rounding down because the dates used here lie after 1970.
    return QDateTime::fromMSecsSinceEpoch(date.toMSecsSinceEpoch() / hourMs * hourMs);
}

// The front panel in the panel view, as the window shows it.
struct Shown {
    // Takes whichever panel is in front at this moment, so a test must open its panel, and make
    // any change the form should start from, before it builds a Shown. A failed QVERIFY here marks
    // the test failed but returns from this constructor alone; the test body carries on.
    Shown() : screen(std::make_unique<PanelScreen>(routes().frontPanel(), 480)) {
        screen->resize(480, 900);
        screen->show();
        QVERIFY(test::runQueued());
    }
    Panel& panel() const { return *screen->panel(); }
    template <class W>
    W* tab() const {
        // Gives null when the tab body is of another type, so the tests check the result once
        // before they use it.
        return qobject_cast<W*>(screen->tabBody());
    }
    // One run of the periodic check, then Save.
    void save() {
        // The check has to come first: Save acts on a record already known to be changed, and
        // running the check by hand spares the test from waiting for its timer.
        screen->checkForChanges();
        screen->save();
    }
    bool savedAndClosed() {
        save();
        // Success is judged by the panel leaving the route list. A refused Save leaves it there,
        // so the wait runs its full 5 seconds and the result is false.
        return QTest::qWaitFor([this] { return !routes().panels().contains(screen->panel()); }, 5000);
    }
    QString errorShown() const {
        // Failures come back as text instead of stopping here, so the caller's QCOMPARE prints
        // whether the dialog was missing or merely had no text label.
        if (!QTest::qWaitFor([this] { return screen->openDialog() != nullptr; }, 5000)) return "<no dialog>";
        auto* text = screen->openDialog()->findChild<QLabel*>(QStringLiteral("contentDialogText"));
        return text ? text->text() : QStringLiteral("<no text>");
    }
    std::unique_ptr<PanelScreen> screen;
};

// The smallest receipt the store accepts: an amount above zero and an issuer that is not blank.
// Tests that need a phone number or tags add them to the result.
Expense receipt(const QString& id, const QDateTime& date) {
    Expense e;
    e.id = id;
    e.date = date;
    e.amount = 40;
    e.issuer = "Dental Supply";
    return e;
}

// Carries the patient and the doctor the store insists on. The laboratory name is also what the
// suggestion test expects to be offered for "Lab".
Labwork order(const QString& id, const QDateTime& date, bool delivered) {
    Labwork l;
    l.id = id;
    l.date = date;
    l.patientID = "p1";
    l.operatorsIDs = {"d1"};
    l.lab = "Lab Nord";
    l.delivered = delivered;
    return l;
}

}  // namespace

// Each test starts with receipt e1 and order l1 in the stores, both dated 5 March 2024 at 10:00,
// and with no panel open. The temporary home is declared first, so it exists before the editors
// are installed and before the stores start in it.
class TestReceiptOrderPanels : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;
    // As start-up installs them.
    test::InstalledSeam<RecordOpeners> _editors{recordOpenersSeam(), std::make_shared<PanelRecordEditors>()};

private slots:
    // Runs once for the whole class. If the stores do not start, QtTest skips the tests, since
    // none of them could work.
    void initTestCase() { QVERIFY(test::StoreSet::startProgramStores()); }
    void init() {
        QVERIFY(test::storePeople());
        QVERIFY(stored(expenses().set(receipt("e1", QDateTime(QDate(2024, 3, 5), QTime(10, 0))))));
        QVERIFY(stored(labworks().set(order("l1", QDateTime(QDate(2024, 3, 5), QTime(10, 0)), true))));
        QVERIFY(test::runQueued());
        // Starts every test from an empty panel list, which the size checks below count on.
        routes().panels.set({});
    }
    // QtTest calls this after a failed test too. Panels go first and queued work runs next, so
    // that nothing still open refers to the records when they are cleared.
    void cleanup() {
        routes().panels.set({});
        QVERIFY(test::runQueued());
        test::clearDatedRecords();
    }

    // An empty "given" means no record is passed at all. The ids e9 and l9 are passed but absent
    // from the stores, and must be treated like a new record: the title and the identifier ignore
    // the id they came with.
    void theTitleAndTheOneTab_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("a new receipt") << "receipt" << "" << "New receipt" << "new+expenses";
        QTest::newRow("a stored receipt") << "receipt" << "e1" << "2024-03-05" << "e1";
        QTest::newRow("a receipt not stored yet") << "receipt" << "e9" << "New receipt" << "new+expenses";
        QTest::newRow("a new order") << "order" << "" << "New Labwork" << "new+labwork";
        QTest::newRow("a stored order") << "order" << "l1" << "2024-03-05" << "l1";
        QTest::newRow("an order not stored yet") << "order" << "l9" << "New Labwork" << "new+labwork";
    }
    void theTitleAndTheOneTab() {
        QFETCH(QString, kind);
        QFETCH(QString, given);
        QFETCH(QString, title);
        QFETCH(QString, identifier);
        const bool r = kind == "receipt";
        std::shared_ptr<Panel> panel;
        if (r) {
            std::optional<Expense> e;
            // For e1 the stored receipt is used. For e9 the lookup finds nothing, so a receipt
            // with that id is built on the spot and handed over without being stored.
            if (!given.isEmpty()) e = expenses().get(given).value_or(receipt(given, QDateTime::currentDateTime()));
            // The panel is made directly, not through openExpense, so this test checks the panel's
            // own values and the route list stays empty.
            panel = makeExpensePanel(e, expenses());
        } else {
            std::optional<Labwork> l;
            if (!given.isEmpty()) l = labworks().get(given).value_or(order(given, QDateTime::currentDateTime(), false));
            panel = makeLabworkPanel(l, labworks());
        }
        QCOMPARE(panel->title, std::optional<QString>(title));
        QCOMPARE(panel->identifier, identifier);
        QCOMPARE(panel->icon, r ? QString("expenses") : QString("labworks"));
        QCOMPARE(panel->tabs.size(), 1);
        QCOMPARE(panel->tabs[0].title, r ? QString("receipt") : QString("labwork"));
        QCOMPARE(panel->tabs[0].padding, 10);
        QVERIFY(!panel->tabs[0].requiresSaved);
        QVERIFY(!panel->tabs[0].footer);
        // A new record starts with no doctors.
        if (given.isEmpty())
            QVERIFY(r ? panel->model<Expense>()->operatorsIDs.isEmpty() : panel->model<Labwork>()->operatorsIDs.isEmpty());
    }

    // Three different records give three panels: e1, a new receipt and a new order. Asking again
    // for the new receipt and for e1 adds none, so the count stays at 3.
    void theOpenersBringAnOpenPanelForward() {
        openExpense(expenses().get("e1"));
        auto receiptPanel = routes().frontPanel();
        QCOMPARE(receiptPanel->identifier, QString("e1"));
        openExpense(std::nullopt);
        openLabwork(std::nullopt);
        QCOMPARE(routes().panels().size(), 3);
        openExpense(std::nullopt);
        openExpense(expenses().get("e1"));
        QCOMPARE(routes().panels().size(), 3);
        // Compares the pointers, not the identifiers: the panel opened first must itself come
        // back, since a fresh one would have lost any edits made in it.
        QCOMPARE(routes().frontPanel(), receiptPanel);
    }

    // "refusal" is the one sentence Save shows, while "messages" lists every label visible in the
    // form. Rows with two faults therefore prove the order: both labels show, but the dialog names
    // the first fault alone. An empty refusal means that Save must succeed.
    void saveRefusesInTheStoresOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QStringList>("doctors");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("receipt: no amount and no issuer")
            << "receipt" << 0.0 << "" << "" << none << "Expense amount must be greater than zero"
            << QStringList{"amountMustBePositive", "issuerRequired"};
        QTest::newRow("receipt: a negative amount") << "receipt" << -3.0 << "Kiosk" << "" << none
                                                    << "Expense amount must be greater than zero"
                                                    << QStringList{"amountMustBePositive"};
        // Three spaces count as no issuer, so the text is judged without its surrounding blanks.
        QTest::newRow("receipt: a blank issuer") << "receipt" << 5.0 << "   " << "" << none
                                                 << "Expense issuer cannot be empty" << QStringList{"issuerRequired"};
        QTest::newRow("receipt: both given") << "receipt" << 5.0 << "Kiosk" << "" << none << "" << none;
        QTest::newRow("order: no patient and no doctor") << "order" << 0.0 << "" << "" << none
                                                         << "Labwork must have a patient selected"
                                                         << QStringList{"patientRequired", "doctorRequired"};
        // A "-" stands for a patient id that is set but empty, as opposed to the empty column,
        // which leaves the id untouched. Both must be refused with the same sentence.
        QTest::newRow("order: an empty patient id") << "order" << 0.0 << "" << "-" << QStringList{"d1"}
                                                    << "Labwork must have a patient selected"
                                                    << QStringList{"patientRequired"};
        QTest::newRow("order: no doctor") << "order" << 0.0 << "" << "p1" << none
                                          << "Labwork must have a doctor selected" << QStringList{"doctorRequired"};
        // The amount and name columns are not applied to orders, so this one keeps the laboratory
        // and price of a new order, and a patient and a doctor are enough to save it.
        QTest::newRow("order: no laboratory and price 0") << "order" << 0.0 << "" << "p1" << QStringList{"d1"} << ""
                                                          << none;
    }
    void saveRefusesInTheStoresOrder() {
        QFETCH(QString, kind);
        QFETCH(double, amount);
        QFETCH(QString, name);
        QFETCH(QString, patient);
        QFETCH(QStringList, doctors);
        QFETCH(QString, refusal);
        QFETCH(QStringList, messages);
        const bool r = kind == "receipt";
        r ? openExpense(std::nullopt) : openLabwork(std::nullopt);
        std::shared_ptr<Panel> panel = routes().frontPanel();
        QString id;
        // Save acts only on a changed record.
        if (r) {
            Expense* e = panel->model<Expense>();
            // The note makes the record differ from the untouched new one in each row. The values
            // go into the model before the form is built, so the form and its messages start from
            // them.
            e->note = "a change";
            e->amount = amount;
            e->issuer = name;
            id = e->id;
        } else {
            Labwork* l = panel->model<Labwork>();
            l->note = "a change";
            if (!patient.isEmpty()) l->patientID = patient == "-" ? QString() : patient;
            l->operatorsIDs = doctors;
            id = l->id;
        }
        Shown shown;
        // The messages show what the store will refuse, and do not block Save.
        QStringList shownMessages;
        // The labels are looked up by object name in this fixed order, so the list can be compared
        // with the row's as a whole. A label that exists but is hidden does not count.
        for (const QString key : {"amountMustBePositive", "issuerRequired", "patientRequired", "doctorRequired"})
            if (auto* m = shown.screen->findChild<QLabel*>(key); m && m->isVisible()) shownMessages << key;
        QCOMPARE(shownMessages, messages);
        if (refusal.isEmpty()) {
            // An accepted record closes its panel, and the id noted earlier finds it in the store.
            QVERIFY(shown.savedAndClosed());
            QVERIFY(r ? expenses().has(id) : labworks().has(id));
            return;
        }
        shown.save();
        // Waiting for the dialog also means the store has answered, so the two checks that follow
        // see the final state: the panel still open and nothing stored under the id.
        QCOMPARE(shown.errorShown(), refusal);
        QCOMPARE(routes().panels().size(), 1);
        QVERIFY(!(r ? expenses().has(id) : labworks().has(id)));
    }

    // The working copy holds the date in whole hours, rounded down: a late
    // record stays on its day, the unchanged copy is not modified, and what
    // Save writes reads back from the table as it was saved.
    void theDateKeepsItsDayAndRoundTrips_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("receipt") << "receipt";
        QTest::newRow("order") << "order";
    }
    void theDateKeepsItsDayAndRoundTrips() {
        QFETCH(QString, kind);
        const bool r = kind == "receipt";
        // Fifteen minutes before midnight: rounding to the nearest hour would move the record to 6
        // March, while rounding down keeps it on the 5th. The seconds and milliseconds show that
        // everything below the hour goes.
        const QDateTime late(QDate(2024, 3, 5), QTime(23, 45, 30, 250));
        const QDateTime hour = wholeHourBelow(late);
        QVERIFY(r ? stored(expenses().set(receipt("e2", late))) : stored(labworks().set(order("l2", late, false))));
        r ? openExpense(expenses().get("e2")) : openLabwork(labworks().get("l2"));
        Shown shown;
        const QDateTime working = r ? shown.panel().model<Expense>()->date : shown.panel().model<Labwork>()->date;
        QCOMPARE(working, hour);
        QCOMPARE(working.date(), late.date());
        DateTimePicker* date = shown.screen->findChild<DateTimePicker*>(r ? "fieldReceiptDate" : "fieldLabworkDate");
        QVERIFY(date);
        // The picker shows the day first, so 5 March reads 05/03.
        QCOMPARE(date->shownText(), QString("05/03/2024"));
        // Without this run, modified() would say nothing about the rounding: the check is what
        // compares the copy with its saved form. If one of the two kept 23:45 and the other 23:00,
        // merely opening a record would count as an edit.
        shown.screen->checkForChanges();
        QVERIFY(!shown.panel().modified());

        auto* notes = shown.screen->findChild<QPlainTextEdit*>(r ? "fieldReceiptNotes" : "fieldLabworkOrderNotes");
        // Save needs some change to act on. Editing the notes leaves the date alone, so whatever
        // date is written comes from the rounded working copy.
        notes->setPlainText("second box");
        QVERIFY(shown.savedAndClosed());
        // Loading again replaces what the store holds in memory with the rows of the table, and
        // the queued work is run before anything is looked up. Otherwise the check could pass on
        // the value Save left in memory.
        QVERIFY(test::waitSettled(r ? expenses().load() : labworks().load()));
        QVERIFY(test::runQueued());
        const QDateTime reread = r ? expenses().find("e2")->date : labworks().find("l2")->date;
        QCOMPARE(reread, hour);
        QCOMPARE(reread.toMSecsSinceEpoch(), hour.toMSecsSinceEpoch());

        // A picked day is that day's midnight, and reads back as it.
        test::InstalledSeam<PickerDialogs> dialogs(pickerDialogsSeam(), std::make_shared<DayAnswer>(QDate(2024, 6, 1)));
        // The same record is opened a second time, now with the fixed date answer in place of the
        // real dialogs.
        r ? openExpense(expenses().get("e2")) : openLabwork(labworks().get("l2"));
        Shown again;
        auto* picker = again.screen->findChild<DateTimePicker*>(r ? "fieldReceiptDate" : "fieldLabworkDate");
        QVERIFY(test::waitSettled(picker->pick()));
        // 1 June, day first; a swap of day and month would read 06/01.
        QCOMPARE(picker->shownText(), QString("01/06/2024"));
        QVERIFY(again.savedAndClosed());
        QVERIFY(test::waitSettled(r ? expenses().load() : labworks().load()));
        QVERIFY(test::runQueued());
        const QDateTime picked = r ? expenses().find("e2")->date : labworks().find("l2")->date;
        // The time the record had before is not carried over to the picked day: the result is
        // local midnight, exactly.
        QCOMPARE(picked, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
        QCOMPARE(r ? expenses().find("e2")->title() : labworks().find("l2")->title(), QString("2024-06-01"));
        // Opened again: the copy holds it to the whole hour below and is unchanged.
        r ? openExpense(expenses().get("e2")) : openLabwork(labworks().get("l2"));
        // Equal texts mean that there is nothing to save, so reopening a record after a pick does
        // not count as an edit either.
        QCOMPARE(routes().frontPanel()->savedJson, routes().frontPanel()->subject().jsonText());
        // The expected value is computed, not written as midnight, because the two can differ. At
        // +5:30 midnight is 18:30 UTC, and the copy holds 18:00 UTC.
        QCOMPARE(r ? routes().frontPanel()->model<Expense>()->date : routes().frontPanel()->model<Labwork>()->date,
                 wholeHourBelow(picked));
    }

    // Both values are needed: a flag lost on Save and reset to false would go unnoticed in the
    // "not delivered" row.
    void anEditKeepsTheDeliveredFlag_data() {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("delivered") << true;
        QTest::newRow("not delivered") << false;
    }
    void anEditKeepsTheDeliveredFlag() {
        QFETCH(bool, delivered);
        QVERIFY(stored(labworks().set(order("l3", QDateTime(QDate(2024, 5, 2), QTime(9, 0)), delivered))));
        openLabwork(labworks().get("l3"));
        Shown shown;
        QVERIFY(shown.tab<LabworkEditing>());
        QCOMPARE(shown.panel().model<Labwork>()->delivered, delivered);
        // The notes and the laboratory are changed through the form while the test leaves the flag
        // alone, so any change to it would come from the form or from Save.
        shown.tab<LabworkEditing>()->notesField()->setPlainText("shade A2");
        auto* lab = shown.screen->findChild<QLineEdit*>("fieldLabworkLabName");
        lab->setText("Ceramica");
        QVERIFY(shown.savedAndClosed());
        // Checked first in the store's memory, then once more after a reload, since a field can be
        // right in one and missing in the other.
        QCOMPARE(labworks().find("l3")->delivered, delivered);
        QCOMPARE(labworks().find("l3")->note, QString("shade A2"));
        // And in the table.
        QVERIFY(test::waitSettled(labworks().load()));
        QVERIFY(test::runQueued());
        QCOMPARE(labworks().find("l3")->delivered, delivered);
        QCOMPARE(labworks().find("l3")->lab, QString("Ceramica"));
    }

    // Esc as the window gets it, over each list a receipt or an order opens
    // as the user types: the list closes, the panel and what was typed stay;
    // the next Esc closes the panel.
    void escapeOverASuggestionListClosesOnlyTheList_data() {
        // "offered" must be the first row of a suggest box but may stand anywhere in a tag input's
        // list. With "zzz" nothing matches, yet a list with the single notice still opens, and Esc
        // has to close that one too.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("offered");
        QTest::newRow("issuer") << "receipt" << "fieldReceiptIssuer" << "Den" << "Dental Supply";
        QTest::newRow("issuer, no suggestions") << "receipt" << "fieldReceiptIssuer" << "zzz" << "No suggestions";
        // The phone box has the same object name in both forms, so the receipt row and the order
        // row look for the same field name.
        QTest::newRow("receipt phone") << "receipt" << "fieldLabworkPhoneNumber" << "05" << "0555";
        QTest::newRow("receipt doctors") << "receipt" << "fieldOperators" << "Am" << "Dr Amel";
        QTest::newRow("receipt tags") << "receipt" << "fieldReceiptTags" << "mon" << "monthly";
        QTest::newRow("laboratory") << "order" << "fieldLabworkLabName" << "Lab" << "Lab Nord";
        QTest::newRow("laboratory, no suggestions") << "order" << "fieldLabworkLabName" << "zzz" << "No suggestions";
        QTest::newRow("order phone") << "order" << "fieldLabworkPhoneNumber" << "06" << "0666";
        QTest::newRow("order patient") << "order" << "fieldAppointmentPatient" << "Ami" << "Amina Haddad";
    }
    void escapeOverASuggestionListClosesOnlyTheList() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, offered);
        // The suggestions come from stored records. The receipt and order that init() stores have
        // no phone number and no tags, so these earlier ones supply 0555, 0666 and "monthly".
        Expense earlier = receipt("e5", QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        earlier.phoneNumber = "0555";
        earlier.tags = {"monthly"};
        QVERIFY(stored(expenses().set(earlier)));
        Labwork earlierOrder = order("l5", QDateTime(QDate(2024, 2, 1), QTime(9, 0)), false);
        earlierOrder.phoneNumber = "0666";
        QVERIFY(stored(labworks().set(earlierOrder)));
        test::logInAdmin();
        // The guard logs out even when a failed check returns early. It is declared before the
        // window, so the window is destroyed first, while the user is still logged in.
        const auto loggedOut = qScopeGuard([] { test::logOut(); });
        KalvoApp root;
        root.resize(1200, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // As the root view does after its first frame (once per process).
        KeyboardShortcuts::initialize(&root);
        const bool r = kind == "receipt";
        r ? openExpense(std::nullopt) : openLabwork(std::nullopt);
        std::shared_ptr<Panel> panel = routes().frontPanel();
        // The window puts the panel view up in its own time after the panel is opened, so the test
        // waits for it before it reaches into the form.
        QTRY_VERIFY(root.panelScreen());
        QWidget* body = root.panelScreen()->tabBody();
        QVERIFY(body);
        auto* notes = body->findChild<QPlainTextEdit*>(r ? "fieldReceiptNotes" : "fieldLabworkOrderNotes");
        // Gives the panel something to lose, so that an Esc which reached the panel would show in
        // the checks below.
        notes->setPlainText("unsaved");

        // The box typed into and the list it opened.
        QLineEdit* box = nullptr;
        QAbstractItemView* list = nullptr;
        // Finds nothing for the doctor, tag and patient fields, which are built on a tag input
        // instead; those take the other branch.
        if (auto* suggest = body->findChild<SuggestBox*>(field)) {
            box = suggest;
            box->setFocus();
            // Key events are sent only once the box really has the focus, as when a user types.
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClicks(box, typed);
            list = suggest->list();
            QVERIFY(list);
            QCOMPARE(static_cast<QListWidget*>(list)->item(0)->text(), offered);
        } else {
            auto* chips = body->findChild<QWidget*>(field);
            QVERIFY(chips);
            TagInputWidget* input = chips->findChild<TagInputWidget*>();
            // The name may sit on a widget that contains the tag input or on the tag input itself,
            // so both are tried.
            if (!input) input = qobject_cast<TagInputWidget*>(chips);
            QVERIFY(input);
            box = input->field();
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClicks(box, typed);
            list = input->suggestionList();
            QVERIFY(list);
            QStringList rows;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                rows << list->model()->index(row, 0).data().toString();
            QVERIFY2(rows.contains(offered), qPrintable(rows.join(", ")));
        }
        QTRY_VERIFY(list->isVisible());

        // Sent to the window, not to the box, so the key takes the window's own path, where the
        // panel could get it too.
        test::pressEscapeOn(&root);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(routes().frontPanel(), panel);
        // The typed text stays, so closing the list neither clears the box nor takes a suggestion
        // into it.
        QCOMPARE(box->text(), typed);
        QCOMPARE(r ? panel->model<Expense>()->note : panel->model<Labwork>()->note, QString("unsaved"));

        // With nothing above it any more, Esc closes the panel.
        test::pressEscapeOn(&root);
        QTRY_VERIFY(routes().panels().isEmpty());
    }

    void aSavedReceiptKeepsEveryField() {
        openExpense(std::nullopt);
        Shown shown;
        auto* tab = shown.tab<ReceiptEditing>();
        QVERIFY(tab);
        // Copied out before Save, because the record has to be found again after its panel has
        // closed.
        const QString id = shown.panel().model<Expense>()->id;
        Expense& e = *shown.panel().model<Expense>();
        // The lists, the paid flag and the phone number go straight into the working copy, whereas
        // the amount and the issuer are typed into the form. A Save that rebuilt the record from
        // the form alone would lose the first group.
        e.items = {"gloves", "masks"};
        e.tags = {"monthly"};
        e.operatorsIDs = {"d1"};
        e.paid = true;
        e.phoneNumber = "0555";
        auto* amount = shown.screen->findChild<QLineEdit*>("fieldReceiptAmount");
        // Typing adds to what the field already shows, so it is emptied first and the text ends up
        // as exactly "99.5".
        amount->setText("");
        QTest::keyClicks(amount, "99.5");
        QTest::keyClicks(shown.screen->findChild<QLineEdit*>("fieldReceiptIssuer"), "Kiosk");
        QVERIFY(shown.savedAndClosed());
        QVERIFY(test::waitSettled(expenses().load()));
        QVERIFY(test::runQueued());
        // Looked up after the reload, so each comparison below tests what the table kept.
        const Expense* saved = expenses().find(id);
        QVERIFY(saved);
        QCOMPARE(saved->amount, 99.5);
        QCOMPARE(saved->issuer, QString("Kiosk"));
        QCOMPARE(saved->phoneNumber, QString("0555"));
        QCOMPARE(saved->items, (QStringList{"gloves", "masks"}));
        QCOMPARE(saved->tags, QStringList{"monthly"});
        QCOMPARE(saved->operatorsIDs, QStringList{"d1"});
        QVERIFY(saved->paid);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included here,
// after it.
KALVO_UI_TEST_MAIN(TestReceiptOrderPanels)
#include "test_receipt_order_panels.moc"
