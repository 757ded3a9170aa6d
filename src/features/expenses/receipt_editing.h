// ReceiptEditing: the one tab of a receipt's panel. It edits the panel's
// working copy: date, the doctors it concerns, items, notes, amount, paid,
// issuer and phone (earlier receipts' values offered, a known issuer
// filling in its phone) and tags; every change goes into the copy at
// once. While the amount is not above zero or the issuer is blank, a
// message says so under the field; it only informs, the store's rule
// refuses the save.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace kalvo {

class ContactFields;
class DateTimePicker;
class Expense;
class Expenses;
class OperatorsPicker;
class PaidAmountRow;
class TagInputWidget;

class ReceiptEditing : public QWidget {
    Q_OBJECT
public:
    // The panel owns `expense`; the store (for the earlier values) outlives the tab.
    ReceiptEditing(Expense& expense, const Expenses& store, QWidget* parent = nullptr);

    // The messages and the paid box's text, from the working copy.
    void redraw();

    DateTimePicker* dateField() const { return _date; }
    OperatorsPicker* doctorsField() const { return _doctors; }
    TagInputWidget* itemsField() const { return _items; }
    QPlainTextEdit* notesField() const { return _notes; }
    PaidAmountRow* amountField() const { return _amount; }
    ContactFields* issuerFields() const { return _contact; }
    TagInputWidget* tagsField() const { return _tags; }
    QLabel* amountMessage() const;
    QLabel* issuerMessage() const;

private:
    Expense& _expense;
    DateTimePicker* _date;
    OperatorsPicker* _doctors;
    TagInputWidget* _items;
    QPlainTextEdit* _notes;
    PaidAmountRow* _amount;
    ContactFields* _contact;
    TagInputWidget* _tags;
};

}  // namespace kalvo
