#include "common_widgets/inputs/amount_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include "common_widgets/inputs/input_refusal.h"
#include "common_widgets/validation_message.h"
#include "services/localization/localization.h"

namespace kalvo {

namespace {

const QString kMessageKey = QStringLiteral("amountNotANumber");

// Refuses a character an amount cannot hold; a text without a number is
// let in as unfinished, so no typed separator is ever dropped.
class AmountValidator : public QValidator {
public:
    AmountValidator(typed_amount::Sign sign, QObject* parent) : QValidator(parent), _sign(sign) {}
    State validate(QString& input, int&) const override {
        if (!typed_amount::mayHold(input, _sign)) return Invalid;
        return typed_amount::read(input, _sign) ? Acceptable : Intermediate;
    }

private:
    typed_amount::Sign _sign;
};

}  // namespace

AmountField::AmountField(QLineEdit* field, typed_amount::Sign sign, std::function<void(double)> onChanged)
    : QObject(field), _field(field), _sign(sign), _onChanged(std::move(onChanged)) {
    _field->setValidator(new AmountValidator(sign, _field));
    _message = validationMessage(kMessageKey);
    connect(_field, &QLineEdit::textEdited, this, &AmountField::take);
    // Also a text put in without typing is judged.
    connect(_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { showReading(typed_amount::read(text, _sign).has_value()); });
    // The message is the field's: it goes with it.
    connect(_field, &QObject::destroyed, _message, [message = _message] {
        if (!message->parent()) delete message;
    });
    showReading(number().has_value());
}

std::optional<double> AmountField::number() const { return typed_amount::read(_field->text(), _sign); }

void AmountField::showText(const QString& text) { _field->setText(text); }

void AmountField::take(const QString& text) {
    if (_onChanged) _onChanged(typed_amount::read(text, _sign).value_or(0));
}

void AmountField::showReading(bool holdsNumber) {
    // Not before the owner has laid it out: shown without a parent, it
    // would open as a window of its own.
    if (_message->parentWidget()) _message->setVisible(!holdsNumber);
    input_refusal::set(_field, holdsNumber ? QString() : txt(kMessageKey));
}

}  // namespace kalvo
