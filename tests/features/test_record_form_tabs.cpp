// The receipt and lab-order tabs over the real stores on a temporary
// database: a supplier's name filling in its phone from earlier records
// (match with and without a phone, no match, letter case, an archived
// source), the suggestions, the inline messages while a rule fails and
// their red in either theme, the number box refusing letters, the paid
// box's words and the day-first date.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common_widgets/acrylic_button.h"
#include "common_widgets/call_icon_button.h"
#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/tag_chip.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "common_widgets/theme.h"
#include "core/settings/local_settings.h"
#include "features/doctors/operators_picker.h"
#include "features/dated_forms/amount_box.h"
#include "features/dated_forms/contact_fields.h"
#include "features/expenses/expenses.h"
#include "features/dated_forms/paid_amount_row.h"
#include "features/expenses/receipt_editing.h"
#include "features/dated_forms/suggest_box.h"
#include "features/labwork/labwork_editing.h"
#include "features/labwork/labworks.h"
#include "features/patients/patient_picker.h"
#include "dated_records_fixture.h"
#include "support/ui_test_main.h"
#include "support/wait_pending.h"
#include "utils/clock.h"
#include "utils/colors.h"

using namespace kalvo;
using test::stored;
using test::typeInto;

namespace {

// The amount is set to 10 because a receipt of 0 breaks the amount rule tested further down.
// archived is written only when asked for, so otherwise the record keeps its own default.
Expense receipt(const QString& id, const QString& issuer, const QString& phone, bool archived = false) {
    Expense e;
    e.id = id;
    e.issuer = issuer;
    e.phoneNumber = phone;
    e.amount = 10;
    if (archived) e.archived = true;
    return e;
}

// Carries a patient and a doctor, the two things the order tab asks for with a message. The price
// is left at its default, which the order tab accepts without a message.
Labwork order(const QString& id, const QString& lab, const QString& phone, bool archived = false) {
    Labwork l;
    l.id = id;
    l.lab = lab;
    l.phoneNumber = phone;
    l.patientID = QStringLiteral("p1");
    l.operatorsIDs = {QStringLiteral("d1")};
    if (archived) l.archived = true;
    return l;
}

// Either tab, seen through the supplier fields both have.
struct Tab {
    // A kind other than "receipt" builds the order tab. The phone goes into the record before the
    // editor is built, so the box starts out showing it.
    Tab(const QString& kind, const QString& phone) : isReceipt(kind == "receipt") {
        if (isReceipt) {
            expense.phoneNumber = phone;
            widget.reset(new ReceiptEditing(expense, expenses()));
            contact = static_cast<ReceiptEditing*>(widget.get())->issuerFields();
        } else {
            labwork.phoneNumber = phone;
            widget.reset(new LabworkEditing(labwork, labworks()));
            contact = static_cast<LabworkEditing*>(widget.get())->labFields();
        }
        // QWidget::isVisible() is false while a parent is hidden, so without show() the tests'
        // checks on messages would fail whatever the rules say.
        widget->resize(480, 900);
        widget->show();
    }
    // Reads the record and not the box, so a test can tell a phone that was merely displayed from
    // one that was stored.
    QString storedPhone() const { return isReceipt ? expense.phoneNumber : labwork.phoneNumber; }
    bool isReceipt;
    // The editor writes into these records while a test runs, so they are declared before widget:
    // members are destroyed in reverse order, and the editor goes first.
    Expense expense;
    Labwork labwork;
    std::unique_ptr<QWidget> widget;
    // Points into widget's tree and is not owned here.
    ContactFields* contact = nullptr;
};

// Either tab as a panel holds it: in a scroll area of its own window. Keys
// and clicks go to the window, as the user's do, so a list that takes
// the keyboard or swallows a click shows.
struct FormWindow {
    // The scroll area takes ownership of the tab in setWidget() and the window owns the scroll
    // area, so nothing here is deleted by hand.
    explicit FormWindow(const QString& kind) : isReceipt(kind == "receipt") {
        auto* scroll = new QScrollArea(&window);
        // Lets the tab take the width of the scroll area instead of keeping the size it asks for.
        scroll->setWidgetResizable(true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        if (isReceipt) {
            auto* tab = new ReceiptEditing(expense, expenses());
            contact = tab->issuerFields();
            amount = tab->amountField();
            scroll->setWidget(tab);
        } else {
            auto* tab = new LabworkEditing(labwork, labworks());
            contact = tab->labFields();
            amount = tab->priceField();
            scroll->setWidget(tab);
        }
        window.resize(480, 900);
        window.show();
    }
    // Qt decides which widget lies under the point, so whatever covers the target gets the click
    // instead. The window must have been shown, since windowHandle() is null before that, and the
    // target's centre must lie inside the window.
    void click(QWidget* target) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          target->mapTo(&window, target->rect().center()));
    }
    // The keys reach whichever widget has the focus, so click a box first. A character outside
    // Latin-1 turns into 0 in toLatin1(), so the texts must stay plain.
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(window.windowHandle(), c.toLatin1());
    }
    QString name() const { return isReceipt ? expense.issuer : labwork.lab; }
    QString phone() const { return isReceipt ? expense.phoneNumber : labwork.phoneNumber; }
    double amountValue() const { return isReceipt ? expense.amount : labwork.price; }
    bool paid() const { return isReceipt ? expense.paid : labwork.paid; }

    bool isReceipt;
    Expense expense;
    Labwork labwork;
    // Declared after the records, so the tab inside it is destroyed before the expense or labwork
    // it edits.
    QWidget window;
    ContactFields* contact = nullptr;
    PaidAmountRow* amount = nullptr;
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around every row, so a row never sees records
// changed by the one before it. _home is constructed with the object, before initTestCase() starts
// the stores.
class TestRecordFormTabs : public QObject {
    Q_OBJECT

    test::TemporaryHome _home;

private slots:
    // Runs once, ahead of the first init(), which already writes to the stores.
    void initTestCase() { QVERIFY(test::StoreSet::startProgramStores()); }
    void init() {
        QVERIFY(test::storePeople());
        // In store order: the first of a name gives its phone.
        for (const Expense& e : {receipt("e1", "Dental Supply", "0555"), receipt("e2", "Dental Supply", "0999"),
                                 receipt("e3", "Paper Shop", ""), receipt("e4", "Old Depot", "0666", true)})
            QVERIFY(stored(expenses().set(e)));
        // The same shape as the receipts: a name held twice with two phones, a name without a
        // phone, and an archived record. That lets one set of rows test both tabs.
        for (const Labwork& l : {order("l1", "Lab Nord", "0555"), order("l2", "Lab Nord", "0999"),
                                 order("l3", "Ceramica", ""), order("l4", "Old Lab", "0666", true)})
            QVERIFY(stored(labworks().set(l)));
        QVERIFY(test::runQueued());
    }
    void cleanup() {
        test::clearDatedRecords();
        // theDateShowsDayFirst() changes this program-wide setting. Qt Test calls cleanup() after
        // a failed test too, so the change cannot leak into later tests.
        localSettings().dateFormat = QStringLiteral("dd/MM/yyyy");
        QVERIFY(test::runQueued());
    }

    void aKnownNameFillsInItsPhone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        // Six cases for two kinds give twelve rows.
        for (const QString kind : {"receipt", "order"}) {
            const bool r = kind == "receipt";
            const QString known = r ? "Dental Supply" : "Lab Nord";
            // Starts a row and fills its first column, so the caller streams just the typed name,
            // the phone at the start and the phone expected, in the order of the columns above.
            // The kind in front keeps the row names distinct.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(kind + ": " + name)) << kind;
            };
            row("a match with a phone, the first in store order") << known << "" << "0555";
            // Starting from 0777 tells a match with an empty phone, which clears the box, from no
            // match at all, which leaves it alone.
            row("a match without a phone empties the box") << (r ? "Paper Shop" : "Ceramica") << "0777" << "";
            row("no match leaves the phone") << "Nobody Ltd" << "0777" << "0777";
            // The box starts empty and the full text matches nothing, so 0555 can only have come
            // from the moment the text was exactly the known name. The x that follows does not
            // take it back.
            row("letters that follow a match leave its phone") << known + "x" << "" << "0555";
            // "dental supply" is not taken for "Dental Supply" here, although the suggestion list
            // ignores case.
            row("letter case counts") << known.toLower() << "0777" << "0777";
            row("an archived source still fills") << (r ? "Old Depot" : "Old Lab") << "" << "0666";
        }
    }
    void aKnownNameFillsInItsPhone() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        Tab tab(kind, phone);
        // Both tabs use this object name for the phone box, the receipt tab included.
        QCOMPARE(tab.contact->phoneBox()->objectName(), QString("fieldLabworkPhoneNumber"));
        QCOMPARE(tab.contact->phoneBox()->text(), phone);
        typeInto(tab.contact->nameBox(), typed);
        QCOMPARE(tab.contact->phoneBox()->text(), expected);
        // The filled phone has to reach the record as well as the box, or it would be lost on
        // saving.
        QCOMPARE(tab.storedPhone(), expected);
        QCOMPARE(kind == "receipt" ? tab.expense.issuer : tab.labwork.lab, typed);
        // The call button dials what the box now holds, and is gone without a number.
        CallIconButton* call = tab.contact->callButton();
        QCOMPARE(call->phoneNumber(), expected);
        // Without a number there is no inner button at all: button() is null, not merely disabled.
        QCOMPARE(call->button() != nullptr, !expected.isEmpty());
    }

    void choosingASuggestionFillsThePhoneToo() {
        Tab tab("receipt", "");
        SuggestBox* issuer = tab.contact->nameBox();
        typeInto(issuer, "sup");
        QVERIFY(issuer->isListOpen());
        // The text is looked for anywhere in the name and without regard to case: "sup" is found
        // inside "Dental Supply" but in neither "Paper Shop" nor "Old Depot".
        QCOMPARE(issuer->offered(), QStringList{"Dental Supply"});
        issuer->choose("Dental Supply");
        QVERIFY(!issuer->isListOpen());
        QCOMPARE(tab.expense.issuer, QString("Dental Supply"));
        // A choice from the list goes the same way as a typed name, so the phone comes from e1,
        // the first of the two records with this issuer.
        QCOMPARE(tab.expense.phoneNumber, QString("0555"));
        // Typing in the phone box changes only the phone.
        typeInto(tab.contact->phoneBox(), "0123");
        QCOMPARE(tab.expense.phoneNumber, QString("0123"));
        QCOMPARE(tab.expense.issuer, QString("Dental Supply"));
    }

    void theSuggestionsAreEarlierValuesArchivedOnesIncluded_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("phones");
        // Values come in store order, without repeats or blanks: e1 and e2 give one "Dental
        // Supply", and the empty phone of e3 is left out. 0999 is offered although filling in by
        // name never picks it.
        QTest::newRow("receipt") << "receipt" << QStringList{"Dental Supply", "Paper Shop", "Old Depot"}
                                 << QStringList{"0555", "0999", "0666"};
        QTest::newRow("order") << "order" << QStringList{"Lab Nord", "Ceramica", "Old Lab"}
                               << QStringList{"0555", "0999", "0666"};
    }
    void theSuggestionsAreEarlierValuesArchivedOnesIncluded() {
        QFETCH(QString, kind);
        QFETCH(QStringList, names);
        QFETCH(QStringList, phones);
        Tab tab(kind, "");
        // Both boxes are empty at this point, so nothing is filtered out.
        QCOMPARE(tab.contact->nameBox()->offered(), names);
        QCOMPARE(tab.contact->phoneBox()->offered(), phones);
        // Nothing matches: the list says so, and there is nothing to choose.
        typeInto(tab.contact->nameBox(), "zzz");
        QVERIFY(tab.contact->nameBox()->isListOpen());
        QAbstractItemView* list = tab.contact->nameBox()->list();
        // The notice is itself a row of the model, so a row count of 1 does not mean there is one
        // suggestion. Its missing enabled flag is what keeps it from being chosen.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("No suggestions"));
        QVERIFY(!list->model()->flags(list->model()->index(0, 0)).testFlag(Qt::ItemIsEnabled));
        // Case is ignored when offering.
        typeInto(tab.contact->nameBox(), kind == "receipt" ? "PAPER" : "CERAM");
        // The second name is "Paper Shop" or "Ceramica", each found from its capitals alone.
        QCOMPARE(tab.contact->nameBox()->offered(), QStringList{names[1]});
    }

    // Typing lands in the box last clicked, whether or not the list of the
    // box before it was open, and the paid box takes its first click.
    void typingGoesWhereTheUserClicked_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("receipt, an issuer no receipt has") << "receipt" << "SmileLab Dental";
        QTest::newRow("receipt, an issuer offered") << "receipt" << "Dental";
        QTest::newRow("order, a laboratory no order has") << "order" << "SmileLab Dental";
        QTest::newRow("order, a laboratory offered") << "order" << "Lab";
    }
    void typingGoesWhereTheUserClicked() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        FormWindow form(kind);
        // Keyboard focus is given only in an active window, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.click(form.contact->nameBox());
        QTRY_VERIFY(form.contact->nameBox()->hasFocus());
        form.type(name);
        // The list opens even for "SmileLab Dental", which no record has, because it then shows
        // its notice. Both kinds of row therefore test leaving a box whose list is open.
        QVERIFY(form.contact->nameBox()->isListOpen());
        // One click has to do two things: close the open list and move the focus. If the list
        // swallowed it, the digits would end up in the name.
        form.click(form.contact->phoneBox());
        QVERIFY(form.contact->phoneBox()->hasFocus());
        QVERIFY(!form.contact->nameBox()->isListOpen());
        form.type("0123456");
        QCOMPARE(form.name(), name);
        // "Dental" and "Lab" are only parts of stored names, so no phone is filled in and the box
        // holds just the typed digits.
        QCOMPARE(form.phone(), QString("0123456"));

        QLineEdit* amount = form.amount->amountBox()->field();
        form.click(amount);
        QVERIFY(amount->hasFocus());
        // Selecting first makes 250 replace the starting text; otherwise the digits would be
        // inserted into it.
        amount->selectAll();
        form.type("250");
        QCOMPARE(form.amountValue(), 250.0);
        QCOMPARE(form.phone(), QString("0123456"));

        form.click(form.contact->phoneBox());
        form.type("9");
        form.click(form.amount->paidBox());
        QVERIFY(form.paid());
        // The click on the box's centre puts the cursor after the seven digits, so the 9 is added
        // at the end. Ticking the paid box on the first click leaves both texts as they were.
        QCOMPARE(form.phone(), QString("01234569"));
        QCOMPARE(form.name(), name);
    }

    // The list works from the keyboard without leaving the box.
    void theListIsWorkedFromTheBox() {
        FormWindow form("receipt");
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        SuggestBox* issuer = form.contact->nameBox();
        form.click(issuer);
        form.type("p");
        QVERIFY(issuer->isListOpen());
        // A single "p" is found in all three names: Supply, Paper Shop and Depot.
        QCOMPARE(issuer->offered(), (QStringList{"Dental Supply", "Paper Shop", "Old Depot"}));
        // No row is current when the list opens: the first Down goes to "Dental Supply" and the
        // second to "Paper Shop", which Return then chooses.
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Down);
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Down);
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Return);
        QCOMPARE(form.expense.issuer, QString("Paper Shop"));
        QVERIFY(!issuer->isListOpen());
        QVERIFY(issuer->hasFocus());
        // The focus never left the box, so typing goes on after the chosen text and opens the list
        // again.
        form.type("x");
        QVERIFY(issuer->isListOpen());
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Escape);
        QVERIFY(!issuer->isListOpen());
        // Escape closes the list without undoing what was typed.
        QCOMPARE(form.expense.issuer, QString("Paper Shopx"));
        // A click on an offered value chooses it; the box keeps the keyboard.
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Backspace);
        QTest::keyClick(form.window.windowHandle(), Qt::Key_Backspace);
        // The two Backspaces turn "Paper Shopx" into "Paper Sho". That is no stored name, so the
        // click below has to change the text to pass.
        QVERIFY(issuer->isListOpen());
        QAbstractItemView* list = issuer->list();
        const QModelIndex first = list->model()->index(0, 0);
        // mapTo() needs the form's window to be an ancestor of the list. The click goes through
        // the window, as in FormWindow::click(), so it also shows that the list really receives
        // it.
        QTest::mouseClick(form.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          list->viewport()->mapTo(&form.window, list->visualRect(first).center()));
        QCOMPARE(form.expense.issuer, first.data().toString());
        QVERIFY(issuer->hasFocus());
    }

    // The list lies under the box in either direction.
    void theListOpensUnderTheBox_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theListOpensUnderTheBox() {
        QFETCH(Qt::LayoutDirection, direction);
        Tab tab("receipt", "");
        // Set on the whole tab, from which the box and the other children inherit it.
        tab.widget->setLayoutDirection(direction);
        SuggestBox* issuer = tab.contact->nameBox();
        issuer->openList();
        QVERIFY(issuer->isListOpen());
        // Both rectangles are in screen coordinates, so they compare correctly whichever widgets
        // the box and the list are children of.
        const QRect box(issuer->mapToGlobal(QPoint(0, 0)), issuer->size());
        const QRect list(issuer->list()->mapToGlobal(QPoint(0, 0)), issuer->list()->size());
        QVERIFY2(qAbs(list.left() - box.left()) <= 1,
                 qPrintable(QString("list at %1, box at %2").arg(list.left()).arg(box.left())));
        // QRect::bottom() is top + height - 1: a box at 100 that is 30 high has its bottom at 129,
        // and a list right below it starts at 130. One row of overlap is still accepted.
        QVERIFY(list.top() >= box.bottom());
    }

    void aNewReceiptShowsBothMessagesUntilFixed() {
        Tab tab("receipt", "");
        auto* receipt = static_cast<ReceiptEditing*>(tab.widget.get());
        // A new receipt has amount 0 and no issuer, so both rules fail before anything is typed.
        QVERIFY(receipt->amountMessage()->isVisible());
        QCOMPARE(receipt->amountMessage()->text(), QString("Amount must be greater than zero"));
        QVERIFY(receipt->issuerMessage()->isVisible());
        QCOMPARE(receipt->issuerMessage()->text(), QString("Issuer is required"));
        QCOMPARE(receipt->amountField()->paidBox()->text(), QString("Due"));
        QVERIFY(receipt->doctorsField()->input()->tags().isEmpty());
        // Today comes from the program's own clock and not from Qt's.
        QCOMPARE(receipt->dateField()->shownText(), clock::now().toString("dd/MM/yyyy"));

        QLineEdit* amount = receipt->amountField()->amountBox()->field();
        typeInto(amount, "12.5");
        QCOMPARE(tab.expense.amount, 12.5);
        QVERIFY(!receipt->amountMessage()->isVisible());
        typeInto(amount, "-5");
        // A value that breaks the rule is still written to the record. The message reports it and
        // does not hold the edit back.
        QCOMPARE(tab.expense.amount, -5.0);
        QVERIFY(receipt->amountMessage()->isVisible());
        typeInto(amount, "");
        // An emptied box counts as 0, so the earlier -5 does not stay in the record.
        QCOMPARE(tab.expense.amount, 0.0);
        QVERIFY(receipt->amountMessage()->isVisible());

        // Spaces alone do not count as an issuer, while spaces around a real name do no harm.
        typeInto(tab.contact->nameBox(), "   ");
        QVERIFY(receipt->issuerMessage()->isVisible());
        typeInto(tab.contact->nameBox(), " Kiosk ");
        QVERIFY(!receipt->issuerMessage()->isVisible());

        receipt->amountField()->paidBox()->click();
        QVERIFY(tab.expense.paid);
        QCOMPARE(receipt->amountField()->paidBox()->text(), QString("Paid"));
    }

    // The inline messages of both tabs in red: the darkest in the light
    // theme, and in the dark one a red that reads at 4.5:1 or more on the
    // dark theme's lightest surface, the panel's.
    void theMessagesReadInEitherTheme_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        for (const char* kind : {"receipt", "order"}) {
            QTest::addRow("%s, light", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, dark", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void theMessagesReadInEitherTheme() {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        // Applied before the tab is built, so its labels take their colours from the theme under
        // test.
        Theme::apply(dark ? ThemeMode::dark : ThemeMode::light);
        // The theme is shared by the whole program, and a failing QVERIFY returns at once. The
        // guard puts the light theme back on that path too.
        const auto light = qScopeGuard([] { Theme::apply(ThemeMode::light); });
        Tab tab(kind, "");
        QList<QLabel*> messages;
        if (tab.isReceipt) {
            auto* receipt = static_cast<ReceiptEditing*>(tab.widget.get());
            messages = {receipt->amountMessage(), receipt->issuerMessage()};
        } else {
            auto* order = static_cast<LabworkEditing*>(tab.widget.get());
            messages = {order->patientMessage(), order->doctorsMessage()};
        }
        const QColor surface = Theme::colorsFor(ThemeMode::dark).surface;
        for (QLabel* message : messages) {
            QVERIFY(message->isVisible());
            // Asks for the colour by the label's own foreground role, which is the one its text is
            // drawn with.
            const QColor shown = message->palette().color(message->foregroundRole());
            if (dark) {
                QVERIFY2(contrastRatio(shown, surface) >= 4.5,
                         qPrintable(message->text() + " " + shown.name() + ": " +
                                    QString::number(contrastRatio(shown, surface))));
                // Still a red.
                QVERIFY2(shown.red() > shown.green() + 60 && shown.red() > shown.blue() + 60, qPrintable(shown.name()));
            } else {
                // The light theme has one exact colour to match, while the dark one is held to a
                // contrast and to staying red.
                QCOMPARE(shown, accentRed().darkest);
            }
        }
    }

    void theReceiptsListsEditTheWorkingCopy() {
        Expense e;
        e.items = {"gloves"};
        e.tags = {"monthly"};
        // The editor works on e itself, so the checks read e directly with no save step. e is
        // declared first and outlives the tab.
        ReceiptEditing tab(e, expenses());
        tab.show();
        QCOMPARE(tab.itemsField()->objectName(), QString("fieldReceiptItems"));
        // The first part is the value stored and the second the text shown. For an item they are
        // the same.
        tab.itemsField()->onSuggestionSelected({"masks", "masks"});
        // A new item goes after those already there.
        QCOMPARE(e.items, (QStringList{"gloves", "masks"}));
        tab.tagsField()->chips().first()->removeButton()->click();
        QVERIFY(e.tags.isEmpty());
        // Here the two parts differ: the record gets the id d1, not the name.
        tab.doctorsField()->input()->onSuggestionSelected({"d1", "Dr Amel"});
        QCOMPARE(e.operatorsIDs, QStringList{"d1"});
        tab.notesField()->setPlainText("for the month");
        QCOMPARE(e.note, QString("for the month"));
    }

    void aNewOrderNeedsAPatientAndADoctor() {
        Tab tab("order", "");
        auto* form = static_cast<LabworkEditing*>(tab.widget.get());
        QVERIFY(form->patientMessage()->isVisible());
        QCOMPARE(form->patientMessage()->text(), QString("Patient selection is required"));
        QVERIFY(form->doctorsMessage()->isVisible());
        QCOMPARE(form->doctorsMessage()->text(), QString("Select at least one doctor"));
        // The price may be 0 and has no message.
        QVERIFY(!form->priceField()->message());
        // A zero price is shown as a number with one decimal, not as an empty box.
        QCOMPARE(form->priceField()->amountBox()->field()->text(), QString("0.0"));
        // An order says "Unpaid" where a receipt says "Due"; both say "Paid" once ticked.
        QCOMPARE(form->priceField()->paidBox()->text(), QString("Unpaid"));

        form->patientField()->input()->onSuggestionSelected({"p1", "Amina Haddad"});
        QCOMPARE(tab.labwork.patientID, std::optional<QString>("p1"));
        QVERIFY(!form->patientMessage()->isVisible());
        form->doctorsField()->input()->onSuggestionSelected({"d1", "Dr Amel"});
        QVERIFY(!form->doctorsMessage()->isVisible());

        // Removing the chosen patient brings the message back at once.
        form->patientField()->input()->chips().first()->removeButton()->click();
        // Removal leaves the optional without a value, not with an empty id.
        QCOMPARE(tab.labwork.patientID, std::nullopt);
        QVERIFY(form->patientMessage()->isVisible());
        form->doctorsField()->input()->chips().first()->removeButton()->click();
        QVERIFY(form->doctorsMessage()->isVisible());

        form->priceField()->paidBox()->click();
        QCOMPARE(form->priceField()->paidBox()->text(), QString("Paid"));
        QVERIFY(tab.labwork.paid);
        typeInto(form->priceField()->amountBox()->field(), "80");
        QCOMPARE(tab.labwork.price, 80.0);
    }

    void theNumberBoxRefusesLetters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "150" << "150" << 150.0;
        // Each refused letter is dropped as it is typed and the rest go in, which leaves 12.5.
        QTest::newRow("letters among digits") << "1a2b.5c" << "12.5" << 12.5;
        // None of the letters goes in, so the box ends with its starting 0.0.
        QTest::newRow("letters only") << "abc" << "0.0" << 0.0;
        // Kept as typed, with no number: dropping the point would change the amount.
        QTest::newRow("a second point") << "1.2.3" << "1.2.3" << 0.0;
        // With the e refused, the digits read as 15 and not as 100000.
        QTest::newRow("an exponent") << "1e5" << "15" << 15.0;
        QTest::newRow("negative") << "-7" << "-7" << -7.0;
        // A minus is taken only at the start, so this one is dropped and 7 and 1 join to 71.
        QTest::newRow("a minus inside") << "7-1" << "71" << 71.0;
    }
    void theNumberBoxRefusesLetters() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, value);
        // The box's callback writes here by reference, so the list is declared first and outlives
        // the box.
        QList<double> reported;
        AmountBox box("fieldReceiptAmount", 0, [&reported](double v) { reported << v; });
        box.show();
        typeInto(box.field(), typed);
        QCOMPARE(box.field()->text(), shown);
        QCOMPARE(box.value(), value);
        // If nothing was reported, the value never left its starting 0, which is what the
        // comparison then uses.
        QCOMPARE(reported.isEmpty() ? 0.0 : reported.last(), value);
        // Pasted text with letters does not go in at all.
        box.field()->selectAll();
        // insert() offers the whole text at once, so one bad letter refuses all of it, and the
        // selected text stays. Typed keys are judged one by one.
        box.field()->insert("12abc");
        QCOMPARE(box.field()->text(), shown);
    }

    // What a typed text gives: a number with either separator, or no
    // number at all, which counts as 0 and says so.
    void theNumberBoxReadsWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        // Whether the box should show its own message for this text.
        QTest::addColumn<bool>("refused");
        QTest::newRow("a decimal comma") << "12,5" << 12.5 << false;
        QTest::newRow("a decimal point") << "12.5" << 12.5 << false;
        // The digit before the separator may be missing, as may the one after it in the next row.
        QTest::newRow("a leading comma") << ",5" << 0.5 << false;
        QTest::newRow("a trailing comma") << "7," << 7.0 << false;
        QTest::newRow("negative with a comma") << "-3,25" << -3.25 << false;
        // Kept as typed: dropping a separator would make another amount.
        QTest::newRow("a second comma") << "1,2,3" << 0.0 << true;
        QTest::newRow("a comma after a point") << "1.2,3" << 0.0 << true;
        QTest::newRow("a point only") << "." << 0.0 << true;
        QTest::newRow("a comma only") << "," << 0.0 << true;
        // A minus has to be accepted as the start of a negative number, yet alone it is not a
        // number, so it brings the message.
        QTest::newRow("a minus only") << "-" << 0.0 << true;
        QTest::newRow("a minus and a point") << "-." << 0.0 << true;
        QTest::newRow("empty") << "" << 0.0 << true;
    }
    void theNumberBoxReadsWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(bool, refused);
        // An order priced 80 before: no text may keep 80 out of sight.
        Labwork l;
        l.price = 80;
        LabworkEditing tab(l, labworks());
        tab.show();
        AmountBox* box = tab.priceField()->amountBox();
        typeInto(box->field(), typed);
        // For a refused text the price becomes 0 and the earlier 80 is gone, in the record and in
        // the box's value alike.
        QCOMPARE(l.price, value);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->message()->isVisible(), refused);
        if (refused) QCOMPARE(box->message()->text(), QString("Enter a number"));
        // A number typed after it takes the message away.
        typeInto(box->field(), "4,5");
        // The comma is read as the decimal separator, so 4,5 is 4.5 and not 45.
        QCOMPARE(l.price, 4.5);
        QVERIFY(!box->message()->isVisible());
    }

    void theNumberBoxSteps() {
        QList<double> reported;
        AmountBox box("fieldLabworkPrice", 5, [&reported](double v) { reported << v; });
        box.show();
        QCOMPARE(box.field()->text(), QString("5.0"));
        box.upButton()->click();
        QCOMPARE(box.value(), 6.0);
        box.downButton()->click();
        box.downButton()->click();
        QCOMPARE(box.field()->text(), QString("4.0"));
        box.field()->setFocus();
        // Page Up and Page Down step by 10, the buttons and arrow keys by 1: from 4 up to 14, back
        // to 4, then Down to 3.
        QTest::keyClick(box.field(), Qt::Key_PageUp);
        QCOMPARE(box.value(), 14.0);
        QTest::keyClick(box.field(), Qt::Key_PageDown);
        QTest::keyClick(box.field(), Qt::Key_Down);
        QCOMPARE(box.value(), 3.0);
        // One report for a step, in order. The starting 5 is not reported; the 5 in the list is
        // the first step down from 6.
        QCOMPARE(reported, (QList<double>{6, 5, 4, 14, 4, 3}));
        QVERIFY(!box.field()->isClearButtonEnabled());
    }

    // The day always shows first, whatever this computer's date format.
    void theDateShowsDayFirst_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("receipt") << "receipt";
        QTest::newRow("order") << "order";
    }
    void theDateShowsDayFirst() {
        QFETCH(QString, kind);
        // A month-first setting would show this date as 03/05/2024, so a tab that followed it
        // would fail.
        localSettings().dateFormat = QStringLiteral("MM/dd/yyyy");
        Expense e;
        // Day 5 and month 3 differ and are both valid as either, so the order of the two shows in
        // the text.
        e.date = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        Labwork l;
        l.date = e.date;
        // Declared after the records, so the tab is destroyed while they still exist.
        std::unique_ptr<QWidget> tab;
        DateTimePicker* date = nullptr;
        if (kind == "receipt") {
            auto* r = new ReceiptEditing(e, expenses());
            date = r->dateField();
            tab.reset(r);
        } else {
            auto* o = new LabworkEditing(l, labworks());
            date = o->dateField();
            tab.reset(o);
        }
        QCOMPARE(date->objectName(), kind == "receipt" ? QString("fieldReceiptDate") : QString("fieldLabworkDate"));
        QCOMPARE(date->shownText(), QString("05/03/2024"));
        // Trimmed because spaces around the caption are not part of what is tested.
        QCOMPARE(date->button()->button()->text().trimmed(), QString("Change Date"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the .moc include below has to stay, or its
// meta-object would be missing at link time.
KALVO_UI_TEST_MAIN(TestRecordFormTabs)
#include "test_record_form_tabs.moc"
