// What the log-in flow needs of the record stores and of the panel stack,
// which are installed by their own modules at start-up. Until they are, the
// defaults do nothing: there are no stores to wait for and no panels open.
#pragma once

#include <functional>

#include "core/pending.h"

namespace kalvo {

struct SessionHooks {
    // Waits for the first table loads of doctors, patients, appointments,
    // lab work and expenses (in this order) and makes sure each store is
    // initialised; a store initialises once per run however often it is
    // called.
    std::function<Pending<void>()> initializeStores;
    // Replaces the open panels by none, without asking about unsaved edits.
    std::function<void()> closeAllPanels;
    // Appointments.updateDoctorFilter.
    std::function<void()> updateDoctorFilter;
};

SessionHooks& sessionHooks();

}  // namespace kalvo
