// What the record stores need of the LAN client on a receptionist PC: whether
// it is connected to the Doctor PC, the forwarding of saved patients and
// appointments, the pulls of both tables and the "data synced" notice.
// It sits behind the LAN client seam. Until this program has a LAN client,
// start-up installs one that is never connected: nothing is forwarded and
// nothing is pulled.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "core/pending.h"
#include "utils/seam.h"

namespace kalvo {

// The fields of a patient as the Doctor PC takes them.
struct PatientBasic {
    QString id;
    QString name;  // untrimmed
    QString phone;
    QString email;
    QString notes;
    QStringList tags;
    int birth = 0;
    int gender = 0;
    QString address;
    QString medicalHistory;
    QString allergies;
    QString medications;
    QString medicalAlerts;
    QString bloodPressure;
    QString emergencyContact;
    bool requiresAntibiotic = false;
    bool pregnant = false;
    bool smoker = false;
    QString profileImage;
};

// The fields of an appointment as the Doctor PC takes them.
struct AppointmentBasic {
    QString id;
    QString patientId;  // trimmed
    QStringList operatorIds;
    qint64 dateMs = 0;
    QString time;  // "HH:mm", local
    QString preOpNotes;
    QString postOpNotes;
    QStringList prescriptions;
    double price = 0;
    double paid = 0;
    QStringList imgs;
    bool isDone = false;
    nlohmann::ordered_json toothEntries = nlohmann::ordered_json::array();  // their JSON forms
};

// The value of the "data synced" notice; it carries nothing.
struct DataSynced {
    bool operator==(const DataSynced&) const = default;
};

class LanClientHooks {
public:
    virtual ~LanClientHooks() = default;

    // This computer is a receptionist PC and is connected to the Doctor PC.
    virtual bool isConnected() const = 0;
    // Pull the Doctor PC's rows into the local tables.
    virtual Pending<void> syncPatientsFromServer() = 0;
    virtual Pending<void> syncAppointmentsFromServer() = 0;
    // Send one saved record to the Doctor PC.
    virtual Pending<void> upsertPatientBasic(const PatientBasic& patient) = 0;
    virtual Pending<void> upsertAppointmentBasic(const AppointmentBasic& appointment) = 0;
};

// Never connected; every call completes at once and does nothing.
class DisconnectedLanClient : public LanClientHooks {
public:
    bool isConnected() const override { return false; }
    Pending<void> syncPatientsFromServer() override { return Pending<void>::resolved(); }
    Pending<void> syncAppointmentsFromServer() override { return Pending<void>::resolved(); }
    Pending<void> upsertPatientBasic(const PatientBasic&) override { return Pending<void>::resolved(); }
    Pending<void> upsertAppointmentBasic(const AppointmentBasic&) override { return Pending<void>::resolved(); }
};

// The LAN client slot.
Seam<LanClientHooks>& lanClientSeam();
// The installed LAN client, which the stores talk to.
LanClientHooks& lanClientHooks();

// Fires after each completed synchronisation from the Doctor PC. It lives
// apart from the installed client, so listeners stay when it is replaced.
ObservableBase<DataSynced>& lanDataSynced();

}  // namespace kalvo
