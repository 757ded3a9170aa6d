// AmountBox: the number box of a receipt's amount and an order's price. It
// takes digits, one decimal separator ("." or ",") and a leading minus
// only (text with letters is refused as it is typed or pasted), and has
// inline step buttons: one up or down, ten with Page Up and Page Down.
// Every change reports the number to the owner. A box left without a
// number (empty, "-", ".") stands for 0 and says so under the field, so
// an earlier amount is never kept out of sight.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kalvo {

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
    QLabel* message() const { return _message; }

    // Adds `delta` to the value and shows the result.
    void step(double delta);

    // The number a box's text stands for, either separator taken; none for
    // a text without a number, such as "", "-" or ".".
    static std::optional<double> numberOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(double value);
    void takeText(const QString& text);

    double _value;
    std::function<void(double)> _onChanged;
    QLineEdit* _field;
    QToolButton* _up;
    QToolButton* _down;
    QLabel* _message;
};

}  // namespace kalvo
