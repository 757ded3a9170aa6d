// OperativeDetails: the second tab of the appointment panel: the notes
// after the visit, the prescription lines (with a print button while there
// are any and a printer is installed), the price and the amount paid, and
// the done flag. Every edit but the done box also marks the appointment
// done. While the paid amount was 0 when the tab was shown, and until the
// paid box is typed in, the paid amount follows the price. Price and paid
// are read as every amount box reads its text (AmountField), without a
// sign: cents are kept, and a box without a number says so and refuses
// Save.
#pragma once

#include <QWidget>

#include "features/appointments/appointment.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kalvo {

class AmountField;
class TagInputWidget;

class OperativeDetails : public QWidget {
    Q_OBJECT
public:
    OperativeDetails(Appointment& appointment, QWidget* parent = nullptr);

    bool paidFollowsPrice() const { return _paidFollowsPrice; }
    QPlainTextEdit* notesBox() const { return _notes; }
    TagInputWidget* prescriptions() const { return _prescriptions; }
    QPushButton* printButton() const { return _print; }
    QLineEdit* priceBox() const { return _price; }
    QLineEdit* paidBox() const { return _paid; }
    // Shown while the box holds no number.
    QLabel* priceMessage() const;
    QLabel* paidMessage() const;
    QCheckBox* doneBox() const { return _done; }

private:
    QLineEdit* amountBox(const QString& key, const QString& placeholderKey, double amount);
    // The box's label, then the box with its message under it.
    QWidget* amountField(QVBoxLayout* column, const QString& labelKey, QLineEdit* box, AmountField* reading);
    void markDone();
    void refresh();

    Appointment& _appointment;
    bool _paidFollowsPrice = true;
    QPlainTextEdit* _notes = nullptr;
    TagInputWidget* _prescriptions = nullptr;
    QPushButton* _print = nullptr;
    QLineEdit* _price = nullptr;
    QLineEdit* _paid = nullptr;
    AmountField* _priceReading = nullptr;
    AmountField* _paidReading = nullptr;
    QCheckBox* _done = nullptr;
};

}  // namespace kalvo
