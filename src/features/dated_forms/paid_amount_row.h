// PaidAmountRow: a receipt's amount or an order's price, labelled in the
// clinic's currency, with the paid box beside it. The box says "paid"
// while checked and the owner's word for unpaid otherwise; an optional
// message sits under the number box for the owner to show.
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace kalvo {

class AmountBox;

class PaidAmountRow : public QWidget {
    Q_OBJECT
public:
    struct Parameters {
        // "amountIn" or "priceIn": followed by the currency.
        QString labelKey;
        QString amountKey;
        double amount = 0;
        std::function<void(double)> onAmountChanged;
        // None when empty.
        QString messageKey;
        QString paidKey;
        bool paid = false;
        // The box's text while not paid.
        QString unpaidTextKey;
        std::function<void(bool)> onPaidChanged;
    };

    explicit PaidAmountRow(Parameters parameters, QWidget* parent = nullptr);

    // The box's text for the working copy's flag.
    void showPaid(bool paid);

    AmountBox* amountBox() const { return _amount; }
    QCheckBox* paidBox() const { return _paid; }
    // Null without a message key.
    QLabel* message() const { return _message; }

private:
    QString _unpaidTextKey;
    AmountBox* _amount;
    QCheckBox* _paid;
    QLabel* _message = nullptr;
};

}  // namespace kalvo
