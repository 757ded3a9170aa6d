// AmountBox: the number box of a receipt's amount and an order's price,
// with inline step buttons: one up or down, ten with Page Up and Page Down.
// Its text is read as every amount box reads it (AmountField): digits, a
// decimal separator ("." or ",") and a leading minus, letters refused as
// they are typed or pasted. Every change reports the number to the owner.
// A box left without a number (empty, "-", ".", "1.2.3") stands for 0,
// says so under the field and refuses Save, so an earlier amount is never
// kept out of sight.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kalvo {

class AmountField;

class AmountBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSmallStep = 1;
    static constexpr double kLargeStep = 10;

    // `key` names the text field.
    AmountBox(const QString& key, double value, std::function<void(double)> onChanged, QWidget* parent = nullptr);

    double value() const { return _value; }
    QLineEdit* field() const { return _field; }
    QToolButton* upButton() const { return _up; }
    QToolButton* downButton() const { return _down; }
    // Shown while the box holds no number.
    QLabel* message() const;

    // Adds `delta` to the value and shows the result.
    void step(double delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(double value);

    double _value;
    std::function<void(double)> _onChanged;
    QLineEdit* _field;
    AmountField* _reading;
    QToolButton* _up;
    QToolButton* _down;
};

}  // namespace kalvo
