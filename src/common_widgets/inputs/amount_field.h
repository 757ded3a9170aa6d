// AmountField: what every amount box does with its text field. Only what
// an amount may hold gets in (typed_amount); each edit is read and
// reported, 0 standing for a text without a number; while the text holds
// none, the message "amountNotANumber" shows and the field refuses Save
// with it (input_refusal). The box around the field keeps its own look.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "core/typed_amount.h"

class QLabel;
class QLineEdit;

namespace kalvo {

class AmountField : public QObject {
    Q_OBJECT
public:
    // Lives as long as `field`. `onChanged` hears every edit.
    AmountField(QLineEdit* field, typed_amount::Sign sign, std::function<void(double)> onChanged);

    // Hidden while the text holds a number; the owner lays it out before
    // the field's text can change.
    QLabel* message() const { return _message; }
    // The number the text stands for, none without one.
    std::optional<double> number() const;

    // Puts `text` into the field, as the box writes an amount it was given;
    // nothing is reported to the owner.
    void showText(const QString& text);

private:
    void take(const QString& text);
    void showReading(bool holdsNumber);

    QLineEdit* _field;
    typed_amount::Sign _sign;
    std::function<void(double)> _onChanged;
    QLabel* _message;
};

}  // namespace kalvo
