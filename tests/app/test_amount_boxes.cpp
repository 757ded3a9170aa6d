// The four amount boxes, in their real panels over the real stores: the
// receipt's amount, the lab order's price and the appointment's price and
// paid amount read what is typed alike. Cents are kept with either
// separator, nothing typed is dropped, a box without a number says so and
// Save refuses until it holds one, and a paid box that follows the price
// shows the price's cents too.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <functional>

#include "common_widgets/content_dialog.h"

#include "app/panels/record_editors.h"
#include "app/shell/keyboard_shortcuts.h"
#include "app/shell/routes.h"
#include "features/appointments/appointments.h"
#include "features/appointments/operative_details.h"
#include "features/appointments/prescription_printer.h"
#include "features/dated_records_fixture.h"
#include "features/wiring/record_openers.h"
#include "support/fake_current_user.h"
#include "support/installed_seam.h"
#include "support/log_capture.h"
#include "support/shown_panel.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "window/shell_fixture.h"

using namespace kalvo;
using test::stored;

namespace {

// Which box is typed into, and which box is looked at.
enum class AmountKind { receipt, order, price, paid, paidFollowingPrice };

// Serves both as the message under a box and as the sentence Save refuses with, so the two are
// held to one wording. typedAmounts also compares a row's refusal with it to decide whether the
// recovery step applies.
const QString kNotANumber = QStringLiteral("Enter a number");

// Counted from the clock rather than fixed, because the store refuses an appointment in the past
// that is not marked done.
QDateTime nextWeek() { return QDateTime(clock::now().date().addDays(7), QTime(10, 0)); }

// init stores this afresh for each case, so the 40 is what the store must still hold after a
// refused Save.
Expense receipt() {
    Expense e;
    e.id = "e1";
    e.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    e.amount = 40;
    e.issuer = "Dental Supply";
    return e;
}

Labwork order() {
    Labwork l;
    l.id = "l1";
    l.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    l.patientID = "p1";
    l.operatorsIDs = {"d1"};
    l.price = 80;
    return l;
}

// Done once a box is typed in, so it needs a treated tooth to be saved.
Appointment visit(double price, double paid) {
    Appointment a;
    a.id = "a1";
    a.patientID = "p1";
    a.operatorsIDs = {"d1"};
    a.date = nextWeek();
    a.price = price;
    a.paid = paid;
    a.toothEntries = {AppointmentToothEntry("11")};
    return a;
}

// A missing label gives a marker text instead of a null dereference, so the comparison in
// typedAmounts fails with something readable.
QString dialogText(QWidget* dialog) {
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("contentDialogText"));
    return text ? text->text() : QStringLiteral("<no text>");
}

// The message under a box: its own, beside it in the box's field.
QLabel* messageOf(QLineEdit* box) {
    // The object name is the same for each amount box, so the search starts at the box's own
    // parent and does not descend; a wider search could return the message of a neighbouring box.
    return box->parentWidget()->findChild<QLabel*>(QStringLiteral("amountNotANumber"), Qt::FindDirectChildrenOnly);
}

}  // namespace

// Each case types into a box of a real panel and then reads three places: the text shown, the
// panel's working copy and the store. The seams below stand for what start-up would install, and
// init and cleanup give each data row new records and no open panels.
class TestAmountBoxes : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;
    // Empty between cases: init puts an administrator in and cleanup takes it out again. It is
    // declared after the temporary home, so it is destroyed before it.
    test::CaseByCaseSeam<CurrentUserInfo> _user{currentUserSeam()};
    // As start-up installs them.
    test::InstalledSeam<RecordOpeners> _editors{recordOpenersSeam(), std::make_shared<PanelRecordEditors>()};
    test::InstalledSeam<PrescriptionPrinter> _printer{prescriptionPrinterSeam(),
                                                      std::make_shared<NoPrescriptionPrinter>()};

private slots:
    void initTestCase() { QVERIFY(test::StoreSet::startProgramStores()); }
    // Qt Test runs this before each data row, not just before each test function, so an amount
    // saved by one row does not reach the next. Each write is waited for before a panel can open
    // on its record.
    void init() {
        _user.install(std::make_shared<test::FakeCurrentUser>("admin"));
        QVERIFY(test::storePeople());
        QVERIFY(stored(expenses().set(receipt())));
        QVERIFY(stored(labworks().set(order())));
        routes().panels.set({});
        QVERIFY(test::runQueued());
    }
    // The panels go first and the queued work is run, so that nothing still open refers to the
    // records when they are cleared. The user is removed last.
    void cleanup() {
        routes().panels.set({});
        QVERIFY(test::runQueued());
        test::clearDatedRecords();
        _user.clear();
    }

    // What a typed text gives in each box: what the box then holds, the
    // amount of the working copy, whether the box says it holds no number,
    // and what Save does: stores the amount, or refuses with a sentence.
    void typedAmounts_data() {
        // "amount" is what the working copy holds after typing, also when the text is no number:
        // such a box counts as 0 there. "shown" and "message" describe the box looked at, which in
        // the following rows is not the one typed into.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("message");
        QTest::addColumn<QString>("refusal");
        // An empty refusal marks a row whose Save must succeed; typedAmounts branches on it.
        const QString saved;
        struct Kind {
            AmountKind box;
            const char* name;
        };
        // Each of the four boxes gets eight rows, seven shared ones and one for the sign, which
        // makes 32; the six rows for a following paid box bring the total to 38.
        for (const Kind kind : {Kind{AmountKind::receipt, "receipt"}, Kind{AmountKind::order, "lab order"}, Kind{AmountKind::price, "price"},
                                Kind{AmountKind::paid, "paid"}}) {
            // The enum travels through the data table as an int, and typedAmounts casts it back.
            const int box = int(kind.box);
            // Returns the new row by reference so that the values can be streamed into it, and
            // names it by box and case, such as "lab order: emptied".
            auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", kind.name, what); };
            const bool signedBox = kind.box == AmountKind::receipt || kind.box == AmountKind::order;
            row("cents after a point") << box << "99.90" << "99.90" << 99.9 << false << saved;
            row("cents after a comma") << box << "99,90" << "99,90" << 99.9 << false << saved;
            row("a leading zero") << box << "0150" << "0150" << 150.0 << false << saved;
            row("emptied") << box << "" << "" << 0.0 << true << kNotANumber;
            row("a comma alone") << box << "," << "," << 0.0 << true << kNotANumber;
            row("letters do not get in") << box << "1a2b" << "12" << 12.0 << false << saved;
            // Two separators are kept as typed: dropping one would make 1.2345.
            row("a thousands point and a decimal comma") << box << "1.234,5" << "1.234,5" << 0.0 << true
                                                         << kNotANumber;
            // The same "-5" ends in three ways. Price and paid drop the sign and store 5, the lab
            // order stores -5, and the receipt takes -5 into its copy but is refused by the
            // store's own rule, not by the box.
            if (!signedBox)
                row("no sign") << box << "-5" << "5" << 5.0 << false << saved;
            else if (kind.box == AmountKind::receipt)
                row("a sign") << box << "-5" << "-5" << -5.0 << false
                              << QStringLiteral("Expense amount must be greater than zero");
            else
                row("a sign") << box << "-5" << "-5" << -5.0 << false << saved;
        }
        // Typed into the price, shown in the paid box that follows it.
        const int following = int(AmountKind::paidFollowingPrice);
        // The following box shows the number and not the typed text, so "99.90" appears as "99.9"
        // and "0150" as "150".
        QTest::newRow("paid following: cents after a point") << following << "99.90" << "99.9" << 99.9 << false
                                                             << saved;
        QTest::newRow("paid following: cents after a comma") << following << "60,5" << "60.5" << 60.5 << false
                                                             << saved;
        QTest::newRow("paid following: a leading zero") << following << "0150" << "150" << 150.0 << false << saved;
        // No message is expected, because the paid box looked at holds a proper 0. Save still
        // refuses, since the price box typed into has no number.
        QTest::newRow("paid following: a price emptied") << following << "" << "0" << 0.0 << false << kNotANumber;
        QTest::newRow("paid following: a price of a comma alone") << following << "," << "0" << 0.0 << false
                                                                  << kNotANumber;
        QTest::newRow("paid following: two separators") << following << "1.234,5" << "0" << 0.0 << false
                                                        << kNotANumber;
    }
    // Runs one row through opening, typing and saving. A row expected to be stored ends after the
    // save; a refused one goes on to check that nothing was written and, where the text was no
    // number, that a proper number then gets through.
    void typedAmounts() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QFETCH(bool, message);
        QFETCH(QString, refusal);
        const AmountKind kind = AmountKind(box);
        const bool appointment = kind == AmountKind::price || kind == AmountKind::paid || kind == AmountKind::paidFollowingPrice;
        if (kind == AmountKind::receipt) openExpense(expenses().get("e1"));
        if (kind == AmountKind::order) openLabwork(labworks().get("l1"));
        if (appointment) {
            // Paid follows the price only while it is 0 at opening.
            QVERIFY(stored(appointments().set(kind == AmountKind::paidFollowingPrice ? visit(0, 0) : visit(300, 200))));
            openAppointment(appointments().get("a1"));
        }
        test::ShownPanel<Expense> panel(routes().frontPanel(), 560);  // only its panel() is used
        // The price and paid boxes are on the second tab, which has to be showing before they can
        // be looked up.
        if (appointment) panel.showTab(1);

        QLineEdit* typedInto = nullptr;
        QLineEdit* looked = nullptr;
        // Functions rather than values, because both amounts are read again after typing and after
        // saving.
        std::function<double()> copied;
        std::function<double()> storedAmount;
        switch (kind) {
            case AmountKind::receipt:
                typedInto = panel.screen->findChild<QLineEdit*>("fieldReceiptAmount");
                copied = [&panel] { return panel.panel().model<Expense>()->amount; };
                storedAmount = [] { return expenses().find("e1")->amount; };
                break;
            case AmountKind::order:
                typedInto = panel.screen->findChild<QLineEdit*>("fieldLabworkPrice");
                copied = [&panel] { return panel.panel().model<Labwork>()->price; };
                storedAmount = [] { return labworks().find("l1")->price; };
                break;
            case AmountKind::price:
                typedInto = panel.tab<OperativeDetails>()->priceBox();
                copied = [&panel] { return panel.panel().model<Appointment>()->price; };
                storedAmount = [] { return appointments().find("a1")->price; };
                break;
            case AmountKind::paid:
                typedInto = panel.tab<OperativeDetails>()->paidBox();
                copied = [&panel] { return panel.panel().model<Appointment>()->paid; };
                storedAmount = [] { return appointments().find("a1")->paid; };
                break;
            case AmountKind::paidFollowingPrice:
                typedInto = panel.tab<OperativeDetails>()->priceBox();
                looked = panel.tab<OperativeDetails>()->paidBox();
                copied = [&panel] { return panel.panel().model<Appointment>()->paid; };
                storedAmount = [] { return appointments().find("a1")->paid; };
                break;
        }
        QVERIFY(typedInto);
        // Except for a following paid box, the box typed into is also the one examined.
        if (!looked) looked = typedInto;
        QVERIFY(!messageOf(typedInto)->isVisible());
        // Read before typing: 40, 80, 300, 200 or 0 depending on the box. A refused Save must
        // leave exactly this.
        const double before = storedAmount();

        test::typeInto(typedInto, typed);
        QCOMPARE(looked->text(), shown);
        QCOMPARE(copied(), amount);
        QCOMPARE(messageOf(looked)->isVisible(), message);
        if (message) QCOMPARE(messageOf(looked)->text(), kNotANumber);

        if (refusal.isEmpty()) {
            QVERIFY(panel.save());
            QCOMPARE(storedAmount(), amount);
            return;
        }
        // Only presses the button, since here the result to wait for is a dialog and not a
        // finished save.
        panel.pressSave();
        QTRY_VERIFY(panel.screen->openDialog());
        QCOMPARE(dialogText(panel.screen->openDialog()), refusal);
        QCOMPARE(routes().panels().size(), 1);
        QCOMPARE(storedAmount(), before);
        // A number typed afterwards lets Save through.
        if (refusal != kNotANumber) return;
        // Reached only by texts that are no number. The receipt's -5 has returned above, its
        // refusal being a different sentence.
        panel.screen->openDialog()->close();
        test::typeInto(typedInto, "12,5");
        QVERIFY(!messageOf(typedInto)->isVisible());
        QVERIFY(panel.save());
        // With a following paid box the 12,5 went into the price, and the 12.5 read here is the
        // stored paid amount, so the following still works after a refusal.
        QCOMPARE(storedAmount(), 12.5);
    }

    // Control+S keeps to the same rule as the panel's Save.
    void controlSRefusesABoxWithoutANumber() {
        test::logInAdmin();
        // A failed check returns from the function at once; the guard logs out on that path too.
        const auto loggedOut = qScopeGuard([] { test::logOut(); });
        routes().currentIndex.set(2);
        QVERIFY(test::runQueued());
        QVERIFY(stored(appointments().set(visit(300, 200))));
        openAppointment(appointments().get("a1"));
        test::ShownPanel<Appointment> panel(routes().frontPanel(), 560);
        panel.showTab(1);
        QLineEdit* price = panel.tab<OperativeDetails>()->priceBox();
        const QKeyEvent controlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);

        test::typeInto(price, "");
        // The refusal by keyboard is looked for in the log, so the capture has to start before the
        // key is handled.
        test::LogCapture log;
        QVERIFY(KeyboardShortcuts::handle(controlS, panel.screen.get()));
        QVERIFY(test::runQueued());
        QVERIFY2(log.containsPlain("Control+S did not save the record: " + kNotANumber),
                 qPrintable(log.plainMessages().join(" | ")));
        QCOMPARE(appointments().find("a1")->price, 300.0);

        test::typeInto(price, "99,9");
        QVERIFY(KeyboardShortcuts::handle(controlS, panel.screen.get()));
        // The save finishes after the handler returns, so the stored price is polled for instead
        // of read once.
        QTRY_COMPARE(appointments().find("a1")->price, 99.9);
    }

    // A stored amount shows whole without decimals and otherwise with its
    // cents, in the price and the paid box alike.
    void theOperativeBoxesShowTheCents_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("paidText");
        QTest::newRow("whole") << 150.0 << 0.0 << "150" << "0";
        QTest::newRow("cents") << 99.9 << 60.5 << "99.9" << "60.5";
        QTest::newRow("a cent") << 0.01 << 1234.56 << "0.01" << "1234.56";
    }
    void theOperativeBoxesShowTheCents() {
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(QString, priceText);
        QFETCH(QString, paidText);
        // The appointment is opened without being stored, so the boxes can only take their amounts
        // from the panel's working copy.
        openAppointment(visit(price, paid));
        test::ShownPanel<Appointment> panel(routes().frontPanel(), 560);
        panel.showTab(1);
        auto* tab = panel.tab<OperativeDetails>();
        QCOMPARE(tab->priceBox()->text(), priceText);
        QCOMPARE(tab->paidBox()->text(), paidText);
        // Leaving the tab and coming back reads the same amounts.
        panel.showTab(0);
        panel.showTab(1);
        // Compares numbers, not texts: filling the boxes again must not write a rounded amount
        // back into the copy, for instance 1234.5 for 1234.56.
        QCOMPARE(panel.copy().price, price);
        QCOMPARE(panel.copy().paid, paid);
    }
};

// The include after this brings in the meta-object code, needed because the Q_OBJECT class is
// defined in a source file.
KALVO_UI_TEST_MAIN(TestAmountBoxes)
#include "test_amount_boxes.moc"
