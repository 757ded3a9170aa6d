// What the log-in flow needs of the record stores and of the panel stack,
// which live above it, behind the session hooks seam: start-up installs the
// program's stores and panels.
#pragma once

#include "core/pending.h"
#include "utils/seam.h"

namespace kalvo {

class SessionHooks {
public:
    virtual ~SessionHooks() = default;
    // Waits for the first table loads of doctors, patients, appointments,
    // lab work and expenses (in this order) and makes sure each store is
    // initialised; a store initialises once per run however often it is
    // called.
    virtual Pending<void> initializeStores() = 0;
    // Replaces the open panels by none, without asking about unsaved edits.
    virtual void closeAllPanels() = 0;
    // Appointments.updateDoctorFilter.
    virtual void updateDoctorFilter() = 0;
};

// No stores to wait for and no panels open: what a log-in has where
// neither exists.
class NoStoresOrPanels : public SessionHooks {
public:
    Pending<void> initializeStores() override { return Pending<void>::resolved(); }
    void closeAllPanels() override {}
    void updateDoctorFilter() override {}
};

// The session hooks slot.
Seam<SessionHooks>& sessionHooksSeam();
// The installed hooks.
SessionHooks& sessionHooks();

}  // namespace kalvo
