// What the gallery tab and its footer use of the appointment's panel: the
// working copy, the busy flag, the selected-tab index (notified again to
// redraw the gallery) and the JSON text last counted as saved. `owner`
// keeps them alive while a photo change runs, also after the tab has gone.
#pragma once

#include <QString>
#include <memory>

#include "core/observable.h"
#include "features/appointments/appointment.h"

namespace kalvo {

struct AppointmentPanelState {
    std::shared_ptr<void> owner;
    Appointment* appointment = nullptr;
    ObservableState<bool>* busy = nullptr;
    ObservableState<int>* tabIndex = nullptr;
    QString* savedJson = nullptr;

    // The index notified again with its value.
    void notify() const { tabIndex->set((*tabIndex)()); }
};

}  // namespace kalvo
