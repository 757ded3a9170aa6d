// The done tick of a shown appointment (a card, a calendar tile): saved
// through the store, which puts its record back when the save fails; the
// box then shows the stored flag while its owner is there, and the window
// says why (the store has logged a failed write in any case).
#pragma once

class QCheckBox;
class QWidget;

namespace kalvo {

class Appointment;

// `shown` is the owner's copy of the appointment and `box` its tick; both
// live as long as `owner`.
void saveDoneTick(QWidget* owner, QCheckBox* box, Appointment& shown, bool done);

}  // namespace kalvo
