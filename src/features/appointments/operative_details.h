// OperativeDetails: the second tab of the appointment panel: the notes
// after the visit, the prescription lines (with a print button while there
// are any and a printer is installed), the price and the amount paid, and
// the done flag. Every edit but the done box also marks the appointment
// done. While the paid amount was 0 when the tab was shown, and until the
// paid box is typed in, the paid amount follows the price.
#pragma once

#include <QWidget>

#include "features/appointments/appointment.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kalvo {

class TagInputWidget;

class OperativeDetails : public QWidget {
    Q_OBJECT
public:
    OperativeDetails(Appointment& appointment, QWidget* parent = nullptr);

    // A box's text as an amount: 0 when empty or unreadable.
    static double amountOf(const QString& text);
    // An amount as the boxes show it: rounded to a whole number.
    static QString amountText(double amount);

    bool paidFollowsPrice() const { return _paidFollowsPrice; }
    QPlainTextEdit* notesBox() const { return _notes; }
    TagInputWidget* prescriptions() const { return _prescriptions; }
    QPushButton* printButton() const { return _print; }
    QLineEdit* priceBox() const { return _price; }
    QLineEdit* paidBox() const { return _paid; }
    QCheckBox* doneBox() const { return _done; }

private:
    QLineEdit* amountBox(const QString& key, const QString& placeholderKey, double amount);
    void markDone();
    void refresh();

    Appointment& _appointment;
    bool _paidFollowsPrice = true;
    QPlainTextEdit* _notes = nullptr;
    TagInputWidget* _prescriptions = nullptr;
    QPushButton* _print = nullptr;
    QLineEdit* _price = nullptr;
    QLineEdit* _paid = nullptr;
    QCheckBox* _done = nullptr;
};

}  // namespace kalvo
