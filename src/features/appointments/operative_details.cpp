/*
 * Builds a form whose editors write straight into the appointment it was given by reference, so
 * that object must outlive the widget. Edits of notes, prescriptions and amounts first store their
 * value, then go through markDone, which sets the flag and calls refresh to bring the done box and
 * the print button in line. The done box alone skips markDone. A price edit may also write the
 * paid amount, until the paid box reports an edit of its own.
 */
#include "features/appointments/operative_details.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common_widgets/button_styles.h"
#include "common_widgets/icons.h"
#include "common_widgets/inputs/amount_field.h"
#include "common_widgets/inputs/tag_input_widget.h"
#include "features/appointments/appointment_form.h"
#include "features/appointments/appointments.h"
#include "features/appointments/prescription_printer.h"
#include "services/app_state/global_settings_instance.h"
#include "services/localization/localization.h"

namespace kalvo {

using appointment_form::addField;
using appointment_form::kGap;

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Each line goes in twice, so the value read back from a chip is the prescription line itself.
TagInputItems linesAsItems(const QStringList& lines) {
    TagInputItems items;
    items.reserve(lines.size());
    for (const QString& line : lines) items.push_back({line, line});
    return items;
}

}  // namespace

// Whether paid follows price is decided once, from the amount at construction: 0 follows, 50 does
// not. Once the paid box has reported an edit it stays off, even if 0 is typed again.
OperativeDetails::OperativeDetails(Appointment& appointment, QWidget* parent)
    : QWidget(parent), _appointment(appointment), _paidFollowsPrice(appointment.paid == 0) {
    setObjectName(QStringLiteral("operativeDetails"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _notes = appointment_form::notesBox(QStringLiteral("fieldAppointmentPostOpNotes"),
                                        QStringLiteral("postOperativeNotes"), _appointment.postOpNotes);
    // Connected only after the box has received its text, so filling in the stored notes does not
    // mark the appointment done.
    connect(_notes, &QPlainTextEdit::textChanged, this, [this] {
        _appointment.postOpNotes = _notes->toPlainText();
        markDone();
    });
    addField(column, QStringLiteral("postOperativeNotes"), _notes);

    TagInputWidget::Parameters lines;
    lines.suggestions = linesAsItems(appointments().allPrescriptions());
    lines.initialTags = linesAsItems(_appointment.prescriptions);
    lines.strict = false;
    lines.limit = 999;
    lines.placeholder = appointment_form::placeholderOf(QStringLiteral("prescription"));
    // Values are kept: typed words joined by a blank are stored with "-".
    lines.onChanged = [this](const TagInputItems& chips) {
        // The whole list is rebuilt from the current chips at each change, so a removed chip drops
        // out without separate handling.
        QStringList values;
        values.reserve(chips.size());
        for (const TagInputItem& chip : chips) values << chip.value;
        _appointment.prescriptions = values;
        markDone();
    };
    _prescriptions = new TagInputWidget(std::move(lines));
    _prescriptions->setObjectName(QStringLiteral("fieldAppointmentPrescriptions"));
    addField(column, QStringLiteral("prescription"), _prescriptions);

    _print = new QPushButton(Icons::icon(QStringLiteral("print"), Qt::white), txt(QStringLiteral("printPrescription")));
    _print->setObjectName(QStringLiteral("printPrescriptionButton"));
    applyButtonStyle(_print, filledButtonStyle());
    // Prints the copy as it is now, unsaved lines included.
    connect(_print, &QPushButton::clicked, this, [this] { prescriptionPrinter().print(this, _appointment); });
    column->addWidget(_print, 0, Qt::AlignLeading);
    column->addSpacing(kGap);
    column->addWidget(divider());
    column->addSpacing(kGap);

    // Read once while the form is built; a currency changed later does not reach the labels of an
    // open form.
    const QString currency = globalSettings().get(GlobalSettings::kCurrency).value;
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(kGap);
    auto* priceColumn = new QVBoxLayout;
    priceColumn->setContentsMargins(0, 0, 0, 0);
    priceColumn->setSpacing(0);
    _price = amountBox(QStringLiteral("fieldAppointmentPrice"), QStringLiteral("price"), _appointment.price);
    // With paid at 0, typing a price of 120 sets both to 120. If 100 is then typed as paid, a
    // later price of 150 leaves paid at 100. The callback uses _paidReading, which is assigned
    // further down, so it must not run before the constructor gets there.
    _priceReading = new AmountField(_price, typed_amount::Sign::refused, [this](double price) {
        _appointment.price = price;
        if (_paidFollowsPrice) {
            _appointment.paid = price;
            // The text must be shown without running the paid callback, since that callback would
            // end the following after the first price.
            _paidReading->showText(typed_amount::written(price));
        }
        markDone();
    });
    auto* priceField = amountField(priceColumn, QStringLiteral("priceIn"), _price, _priceReading);
    auto* paidColumn = new QVBoxLayout;
    paidColumn->setContentsMargins(0, 0, 0, 0);
    paidColumn->setSpacing(0);
    _paid = amountBox(QStringLiteral("fieldAppointmentPayment"), QStringLiteral("paid"), _appointment.paid);
    _paidReading = new AmountField(_paid, typed_amount::Sign::refused, [this](double paid) {
        _paidFollowsPrice = false;
        _appointment.paid = paid;
        markDone();
    });
    auto* paidField = amountField(paidColumn, QStringLiteral("paidIn"), _paid, _paidReading);
    // The labels name the clinic's currency.
    for (auto [field, key] : {std::pair{priceField, QStringLiteral("priceIn")}, {paidField, QStringLiteral("paidIn")}})
        if (auto* label = field->findChild<QLabel*>(key + QStringLiteral("Label")))
            label->setText(txt(key) + QLatin1Char(' ') + currency);
    amounts->addLayout(priceColumn, 1);
    amounts->addLayout(paidColumn, 1);
    column->addLayout(amounts);
    column->addWidget(divider());
    column->addSpacing(kGap);

    _done = new QCheckBox(txt(QStringLiteral("isDone")));
    _done->setObjectName(QStringLiteral("fieldAppointmentIsDone"));
    // Calls refresh, not markDone, which would set the flag back to true when the user unticks the
    // box.
    connect(_done, &QCheckBox::toggled, this, [this](bool checked) {
        _appointment.isDone = checked;
        refresh();
    });
    column->addWidget(_done);
    column->addSpacing(kGap);

    // Comes last because refresh uses both _done and _print, which must exist by then.
    refresh();
}

QLineEdit* OperativeDetails::amountBox(const QString& key, const QString& placeholderKey, double amount) {
    auto* box = new QLineEdit(typed_amount::written(amount));
    box->setObjectName(key);
    box->setPlaceholderText(txt(placeholderKey));
    // The numeric keyboard, with its decimal separator.
    box->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

// The message joins the field's own layout, which puts it below the box. The field is returned so
// that the constructor can find its label and add the currency.
QWidget* OperativeDetails::amountField(QVBoxLayout* column, const QString& labelKey, QLineEdit* box,
                                       AmountField* reading) {
    QWidget* field = addField(column, labelKey, box);
    field->layout()->addWidget(reading->message());
    return field;
}

QLabel* OperativeDetails::priceMessage() const { return _priceReading->message(); }
QLabel* OperativeDetails::paidMessage() const { return _paidReading->message(); }

// Sets the flag at every edit, so an appointment the user has unticked is marked done again by the
// next change.
void OperativeDetails::markDone() {
    _appointment.isDone = true;
    refresh();
}

void OperativeDetails::refresh() {
    {
        // setChecked emits toggled when the state changes, and that handler would call refresh
        // again from inside this one. The block ends with the braces, so later clicks by the user
        // are still heard.
        const QSignalBlocker quiet(_done);
        _done->setChecked(_appointment.isDone);
    }
    // Checked again after each edit, so removing the last line hides the button and adding the
    // first shows it, provided the printer can print.
    _print->setVisible(!_appointment.prescriptions.isEmpty() && prescriptionPrinter().canPrint());
}

}  // namespace kalvo
