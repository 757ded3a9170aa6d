/*
 * Builds the receipt's fields from the working copy and writes each edit straight back into it
 * through callbacks. Only the amount, the paid mark and the issuer call redraw, because nothing
 * else shown here depends on the other values. Saving is not done here; the same copy is what the
 * owner of the panel holds.
 */
#include "features/expenses/receipt_editing.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common_widgets/inputs/date_time_picker.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "features/doctors/operators_picker.h"
#include "features/dated_forms/contact_fields.h"
#include "features/expenses/expenses.h"
#include "features/dated_forms/paid_amount_row.h"
#include "features/dated_forms/record_form.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace rf = record_form;

namespace {

// The text serves as both the value and the label of a chip, so valuesOf gets the same texts back.
TagInputItems textItems(const QStringList& texts) {
    TagInputItems items;
    items.reserve(texts.size());
    for (const QString& text : texts) items.push_back({text, text});
    return items;
}

QStringList valuesOf(const TagInputItems& chips) {
    QStringList values;
    values.reserve(chips.size());
    for (const TagInputItem& chip : chips) values << chip.value;
    return values;
}

// A free-text chip input over earlier values, as items and tags are.
TagInputWidget* textChips(const QString& key, const QString& labelKey, const QStringList& earlier,
                          const QStringList& chosen, std::function<void(const QStringList&)> onChanged) {
    TagInputWidget::Parameters p;
    p.suggestions = textItems(earlier);
    p.initialTags = textItems(chosen);
    p.strict = false;
    p.limit = 9999;
    p.placeholder = rf::placeholder(labelKey);
    // The input reports its whole list of chips, so the owner replaces its list rather than adding
    // to it.
    p.onChanged = [onChanged = std::move(onChanged)](const TagInputItems& chips) { onChanged(valuesOf(chips)); };
    auto* input = new TagInputWidget(std::move(p));
    input->setObjectName(key);
    return input;
}

}  // namespace

// The widget keeps a reference to the expense, and one callback keeps a reference to the store, so
// both must live as long as the widget. The fields start from the expense's present values; a
// later change made to the expense elsewhere does not reach them, apart from what redraw shows.
ReceiptEditing::ReceiptEditing(Expense& expense, const Expenses& store, QWidget* parent)
    : QWidget(parent), _expense(expense) {
    setObjectName(QStringLiteral("receiptEditing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Captures the layout pointer by value and puts the same gap after each element, the last one
    // included.
    auto add = [column](QWidget* element) {
        column->addWidget(element);
        column->addSpacing(rf::kGap);
    };

    _date = rf::datePicker(QStringLiteral("fieldReceiptDate"), _expense.date,
                           [this](const QDateTime& picked) { _expense.date = picked; });
    add(rf::field(txt(QStringLiteral("date")), _date));

    _doctors = new OperatorsPicker(_expense.operatorsIDs,
                                   [this](const QStringList& ids) { _expense.operatorsIDs = ids; });
    add(rf::field(txt(QStringLiteral("specificForDoctors")), _doctors));

    // The earlier items are gathered once, here; receipts saved while the tab is open do not join
    // the suggestions. The same holds for the issuers, phone numbers and tags below.
    _items = textChips(QStringLiteral("fieldReceiptItems"), QStringLiteral("receiptItems"), store.allItems(),
                       _expense.items, [this](const QStringList& items) { _expense.items = items; });
    add(rf::field(txt(QStringLiteral("receiptItems")), _items));

    _notes = rf::notes(QStringLiteral("fieldReceiptNotes"), QStringLiteral("receiptNotes"), _expense.note,
                       [this](const QString& text) { _expense.note = text; });
    add(rf::field(txt(QStringLiteral("receiptNotes")), _notes));

    PaidAmountRow::Parameters amount;
    amount.labelKey = QStringLiteral("amountIn");
    amount.amountKey = QStringLiteral("fieldReceiptAmount");
    amount.amount = _expense.amount;
    // The copy is changed before redraw, which reads the copy and not the field.
    amount.onAmountChanged = [this](double value) {
        _expense.amount = value;
        redraw();
    };
    amount.messageKey = QStringLiteral("amountMustBePositive");
    amount.paidKey = QStringLiteral("fieldReceiptPaidToggle");
    amount.paid = _expense.paid;
    amount.unpaidTextKey = QStringLiteral("due");
    amount.onPaidChanged = [this](bool on) {
        _expense.paid = on;
        redraw();
    };
    _amount = new PaidAmountRow(std::move(amount));
    add(_amount);

    ContactFields::Parameters contact;
    contact.nameLabelKey = QStringLiteral("issuer");
    contact.nameKey = QStringLiteral("fieldReceiptIssuer");
    contact.name = _expense.issuer;
    contact.names = store.allIssuers();
    contact.phone = _expense.phoneNumber;
    contact.phones = store.allPhones();
    // Unlike the lists, this asks the store at the time of the call, so it sees receipts saved
    // since the tab was built. An issuer without a receipt gives no number, which differs from an
    // empty one.
    contact.phoneOf = [&store](const QString& issuer) { return store.getPhoneNumber(issuer); };
    contact.onNameChanged = [this](const QString& issuer) {
        _expense.issuer = issuer;
        redraw();
    };
    // No redraw: the phone number has no rule and no message.
    contact.onPhoneChanged = [this](const QString& phone) { _expense.phoneNumber = phone; };
    contact.nameMessageKey = QStringLiteral("issuerRequired");
    _contact = new ContactFields(std::move(contact));
    add(_contact);

    _tags = textChips(QStringLiteral("fieldReceiptTags"), QStringLiteral("receiptTags"), store.allTags(),
                      _expense.tags, [this](const QStringList& tags) { _expense.tags = tags; });
    add(rf::field(txt(QStringLiteral("receiptTags")), _tags));

    // Takes up the spare height, so the fields stay together at the top.
    column->addStretch(1);
    // Must come after both _amount and _contact are made, since redraw uses the two. It sets the
    // messages for the starting values: a new receipt with amount 0 and no issuer shows both at
    // once.
    redraw();
}

QLabel* ReceiptEditing::amountMessage() const { return _amount->message(); }

QLabel* ReceiptEditing::issuerMessage() const { return _contact->nameMessage(); }

void ReceiptEditing::redraw() {
    // The message shows at 0 and below and goes at 0.01, in line with the amount rule in
    // Expenses::set.
    amountMessage()->setVisible(!(_expense.amount > 0));
    _amount->showPaid(_expense.paid);
    // Trimmed as in Expenses::set, so an issuer of spaces alone still shows the message.
    issuerMessage()->setVisible(_expense.issuer.trimmed().isEmpty());
}

}  // namespace kalvo
