// One appointment of the selected day in the day list: a card bordered in
// its status colour with the done box (or, while a panel holds the
// appointment, a button that brings that panel to the front), its patient,
// its status, the notes and doctors lines, its time and its price. A press
// elsewhere on the card opens the appointment. The done box saves through
// the appointments store; a refused or unwritten save leaves the box as
// the store holds it and shows why.
#pragma once

#include <QFrame>
#include <functional>

#include "features/appointments/appointment.h"

class QCheckBox;
class QLabel;
class QToolButton;

namespace kalvo {

class AppointmentCalendarTile : public QFrame {
    Q_OBJECT
public:
    AppointmentCalendarTile(const Appointment& appointment, std::function<void(const Appointment&)> onSelect,
                            QWidget* parent = nullptr);

    const Appointment& appointment() const { return _appointment; }
    // None while a panel holds the appointment.
    QCheckBox* doneBox() const { return _done; }
    // None unless a panel holds the appointment.
    QToolButton* bringToFrontButton() const { return _front; }
    QLabel* timeLabel() const { return _time; }
    // None when the price is 0.
    QLabel* priceLabel() const { return _price; }

private:
    void onDoneToggled(bool done);

    Appointment _appointment;
    QCheckBox* _done = nullptr;
    QToolButton* _front = nullptr;
    QLabel* _time = nullptr;
    QLabel* _price = nullptr;
};

}  // namespace kalvo
