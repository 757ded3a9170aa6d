// AmountBox: the number box of a receipt's amount and an order's price. It
// takes digits, one decimal point and a leading minus only (text with
// letters is refused as it is typed or pasted), and has inline step
// buttons: one up or down, ten with Page Up and Page Down. An empty box
// stands for 0. Every change reports the number to the owner.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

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

    // Adds `delta` to the value and shows the result.
    void step(double delta);

    // The number a box's text stands for: 0 for an empty text, none for a
    // text that is not (yet) a number, such as "-" or ".".
    static std::optional<double> numberOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(double value);

    double _value;
    std::function<void(double)> _onChanged;
    QLineEdit* _field;
    QToolButton* _up;
    QToolButton* _down;
};

}  // namespace kalvo
