// What the record stores need of the LAN client on a receptionist PC: whether
// it is connected to the Doctor PC, the forwarding of saved patients and
// appointments, the pulls of both tables and the "data synced" notice.
// It sits behind the LAN client seam, which start-up fills with the LAN
// client; programs without one get a client that is never connected:
// nothing is forwarded and nothing is pulled.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "core/pending.h"
#include "utils/seam.h"

namespace kalvo {

// The value of the "data synced" notice; it carries nothing.
struct DataSynced {
    bool operator==(const DataSynced&) const = default;
};

class LanClientHooks {
public:
    virtual ~LanClientHooks() = default;

    // This computer is a receptionist PC and is connected to the Doctor PC.
    virtual bool isConnected() const = 0;
    // The stores hand saved records over (the client keeps them until the
    // Doctor PC has them); by default only while connected.
    virtual bool takesForwards() const { return isConnected(); }
    // Pull the Doctor PC's rows into the local tables.
    virtual Pending<void> syncPatientsFromServer() = 0;
    virtual Pending<void> syncAppointmentsFromServer() = 0;
    // Send one saved record to the Doctor PC. Each comes in its record's
    // own JSON form (snake-case keys, a field at its default left out), from
    // which the client builds the body the Doctor PC takes: for a patient
    // "title" becomes "name" and the flags 1 or 0, and the form always holds
    // the birth year (the Doctor PC refuses a patient without one); for an
    // appointment the keys take their camel-case names ("patient_id" is
    // "patientId" and already trimmed, "operators_ids" is "operatorIds",
    // "is_done" is "isDone", ...) and "time" is the local "HH:mm" of "date".
    virtual Pending<void> upsertPatientBasic(const nlohmann::ordered_json& patient) = 0;
    virtual Pending<void> upsertAppointmentBasic(const nlohmann::ordered_json& appointment) = 0;
};

// Never connected; every call completes at once and does nothing.
class DisconnectedLanClient : public LanClientHooks {
public:
    bool isConnected() const override { return false; }
    Pending<void> syncPatientsFromServer() override { return Pending<void>::resolved(); }
    Pending<void> syncAppointmentsFromServer() override { return Pending<void>::resolved(); }
    Pending<void> upsertPatientBasic(const nlohmann::ordered_json&) override { return Pending<void>::resolved(); }
    Pending<void> upsertAppointmentBasic(const nlohmann::ordered_json&) override {
        return Pending<void>::resolved();
    }
};

// The LAN client slot.
Seam<LanClientHooks>& lanClientSeam();
// The installed LAN client, which the stores talk to.
LanClientHooks& lanClientHooks();

// Fires after each completed synchronisation from the Doctor PC. It lives
// apart from the installed client, so listeners stay when it is replaced.
ObservableBase<DataSynced>& lanDataSynced();

}  // namespace kalvo
