// LabworkEditing: the one tab of a lab order's panel. It edits the panel's
// working copy: date, patient and doctors (both required: a message under
// each says so while it is missing; it only informs, the store's rule
// refuses the save), notes, price, paid, and the laboratory and its phone
// (earlier orders' values offered, a known laboratory filling in its
// phone). Whether the order was delivered is neither shown nor changed.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace kalvo {

class ContactFields;
class DateTimePicker;
class Labwork;
class Labworks;
class OperatorsPicker;
class PaidAmountRow;
class PatientPicker;

class LabworkEditing : public QWidget {
    Q_OBJECT
public:
    // The panel owns `labwork`; the store (for the earlier values) outlives the tab.
    LabworkEditing(Labwork& labwork, const Labworks& store, QWidget* parent = nullptr);

    // The messages and the paid box's text, from the working copy.
    void redraw();

    DateTimePicker* dateField() const { return _date; }
    PatientPicker* patientField() const { return _patient; }
    OperatorsPicker* doctorsField() const { return _doctors; }
    QPlainTextEdit* notesField() const { return _notes; }
    PaidAmountRow* priceField() const { return _price; }
    ContactFields* labFields() const { return _contact; }
    QLabel* patientMessage() const { return _patientMessage; }
    QLabel* doctorsMessage() const { return _doctorsMessage; }

private:
    Labwork& _labwork;
    DateTimePicker* _date;
    PatientPicker* _patient;
    QLabel* _patientMessage;
    OperatorsPicker* _doctors;
    QLabel* _doctorsMessage;
    QPlainTextEdit* _notes;
    PaidAmountRow* _price;
    ContactFields* _contact;
};

}  // namespace kalvo
