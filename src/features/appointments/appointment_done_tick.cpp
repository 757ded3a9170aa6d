/*
 * Sets the new done flag on the shown copy at once, then has the store save it; when that ends,
 * copy and box both take the flag the store holds.
 */
#include "features/appointments/appointment_done_tick.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "common_widgets/dialogs/save_error_dialog.h"
#include "features/appointments/appointments.h"

namespace kalvo {

void saveDoneTick(QWidget* owner, QCheckBox* box, Appointment& shown, bool done) {
    shown.isDone = done;
    // The dialog hangs on the window: the list may rebuild its cards meanwhile.
    QWidget* window = owner->window();
    appointments()
        .setDone(shown.id, done)
        .finally(owner,
                 [box, &shown] {
                     const Appointment* stored = appointments().find(shown.id);
                     // A record gone from the store by then leaves copy and box as they are.
                     if (!stored) return;
                     shown.isDone = stored->isDone;
                     // setChecked emits toggled when the state changes; unblocked, a slot
                     // connected to it would take this correction for a user's tick.
                     const QSignalBlocker block(box);
                     box->setChecked(stored->isDone);
                 })
        .catchError(window, [window](std::exception_ptr error) { showSaveErrorDialog(window, error); })
        .catchError([](std::exception_ptr) {});
}

}  // namespace kalvo
