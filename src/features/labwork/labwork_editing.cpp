/*
 * Builds the input fields of one lab order and ties each to the same working copy: a field starts
 * from the copy's value, and its callback writes the user's change straight back into it. Nothing
 * is saved here. Changes that affect something else on the tab (patient, doctors, paid) also call
 * redraw(), which derives the two messages and the paid text from the copy.
 */
#include "features/labwork/labwork_editing.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "common_widgets/inputs/date_time_picker.h"
#include "features/doctors/operators_picker.h"
#include "features/dated_forms/contact_fields.h"
#include "features/dated_forms/paid_amount_row.h"
#include "features/dated_forms/record_form.h"
#include "features/labwork/labworks.h"
#include "features/patients/patient_picker.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace rf = record_form;

// Holds a reference to the working copy, so the order must outlive the tab and its callbacks. The
// store is read while building and again by the phone lookup.
LabworkEditing::LabworkEditing(Labwork& labwork, const Labworks& store, QWidget* parent)
    : QWidget(parent), _labwork(labwork) {
    setObjectName(QStringLiteral("labworkEditing"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto add = [column](QWidget* element) {
        column->addWidget(element);
        column->addSpacing(rf::kGap);
    };

    _date = rf::datePicker(QStringLiteral("fieldLabworkDate"), _labwork.date,
                           [this](const QDateTime& picked) { _labwork.date = picked; });
    add(rf::field(txt(QStringLiteral("date")), _date));

    // The choice is stored before redraw(), which reads it from the working copy; the other way
    // round the message would show the previous state.
    _patient = new PatientPicker(_labwork.patientID, [this](const std::optional<QString>& id) {
        _labwork.patientID = id;
        redraw();
    });
    _patientMessage = rf::message(QStringLiteral("patientRequired"));
    add(rf::field(txt(QStringLiteral("patient")), _patient, _patientMessage));

    _doctors = new OperatorsPicker(_labwork.operatorsIDs, [this](const QStringList& ids) {
        _labwork.operatorsIDs = ids;
        redraw();
    });
    _doctorsMessage = rf::message(QStringLiteral("doctorRequired"));
    add(rf::field(txt(QStringLiteral("doctors")), _doctors, _doctorsMessage));

    _notes = rf::notes(QStringLiteral("fieldLabworkOrderNotes"), QStringLiteral("orderNotes"), _labwork.note,
                       [this](const QString& text) { _labwork.note = text; });
    add(rf::field(txt(QStringLiteral("orderNotes")), _notes));

    // A price of 0 is a valid order: no message.
    PaidAmountRow::Parameters price;
    price.labelKey = QStringLiteral("priceIn");
    price.amountKey = QStringLiteral("fieldLabworkPrice");
    price.amount = _labwork.price;
    price.onAmountChanged = [this](double value) { _labwork.price = value; };
    price.paidKey = QStringLiteral("fieldLabworkPaidToggle");
    price.paid = _labwork.paid;
    price.unpaidTextKey = QStringLiteral("unpaid");
    price.onPaidChanged = [this](bool on) {
        _labwork.paid = on;
        redraw();
    };
    _price = new PaidAmountRow(std::move(price));
    add(_price);

    // The two suggestion lists are filled once, when the tab is built, while phoneOf looks in the
    // store each time it is called.
    ContactFields::Parameters contact;
    contact.nameLabelKey = QStringLiteral("laboratory");
    contact.nameKey = QStringLiteral("fieldLabworkLabName");
    contact.name = _labwork.lab;
    contact.names = store.allLabs();
    contact.phone = _labwork.phoneNumber;
    contact.phones = store.allPhones();
    contact.phoneOf = [&store](const QString& lab) { return store.getPhoneNumber(lab); };
    contact.onNameChanged = [this](const QString& lab) { _labwork.lab = lab; };
    contact.onPhoneChanged = [this](const QString& phone) { _labwork.phoneNumber = phone; };
    _contact = new ContactFields(std::move(contact));
    add(_contact);

    column->addStretch(1);
    // Comes last because redraw() uses both messages and the price row, which must exist by then.
    redraw();
}

void LabworkEditing::redraw() {
    // An absent id and an empty one both count as no patient.
    _patientMessage->setVisible(!_labwork.patientID || _labwork.patientID->isEmpty());
    _doctorsMessage->setVisible(_labwork.operatorsIDs.isEmpty());
    _price->showPaid(_labwork.paid);
}

}  // namespace kalvo
