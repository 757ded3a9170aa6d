// A LAN client for tests: connected or not as the test says, records every
// forwarded record and every pull, and fires the "data synced" notice on
// demand. Installed for the lifetime of the object.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "core/database/database_helper.h"
#include "core/lan_client_hooks.h"
#include "support/wait_pending.h"

namespace kalvo::test {

class FakeLanClient : public LanClientHooks {
public:
    bool connected = false;
    // Takes saved records even while not connected (a receptionist PC's
    // client keeps them until the Doctor PC is back).
    bool keepsForwards = false;
    // The JSON forms the stores handed over, in call order.
    std::vector<nlohmann::ordered_json> forwardedPatients;
    std::vector<nlohmann::ordered_json> forwardedAppointments;
    // "patients" or "appointments", one entry per pull in call order.
    QStringList pulls;

    bool isConnected() const override { return connected; }
    bool takesForwards() const override { return connected || keepsForwards; }
    Pending<void> syncPatientsFromServer() override {
        pulls << QStringLiteral("patients");
        return Pending<void>::resolved();
    }
    Pending<void> syncAppointmentsFromServer() override {
        pulls << QStringLiteral("appointments");
        return Pending<void>::resolved();
    }
    Pending<void> upsertPatientBasic(const nlohmann::ordered_json& patient) override {
        forwardedPatients.push_back(patient);
        return Pending<void>::resolved();
    }
    Pending<void> upsertAppointmentBasic(const nlohmann::ordered_json& appointment) override {
        forwardedAppointments.push_back(appointment);
        return Pending<void>::resolved();
    }

    static void fireDataSynced() { lanDataSynced().notifyObservers(DataSynced{}); }

    // A real synchronisation writes the lists it brought before its notice,
    // and stores skip a reload of a table nobody wrote: a row is put into
    // each synchronised table and taken out again.
    static bool writeAsASynchronisationWould() {
        auto database = db::DatabaseHelper::database();
        if (!waitSettled(database) || database.hasError()) return false;
        const char* writes[] = {
            "INSERT INTO doctors (id, title, email, created_at, updated_at) VALUES ('synced', '', '', 0, 0)",
            "INSERT INTO patients (id, title, birth, gender, created_at, updated_at) VALUES ('synced', '', 0, 0, 0, 0)",
            "INSERT INTO appointments (id, patient_id, operators_ids, date, time, created_at, updated_at) "
            "VALUES ('synced', 'synced', '[]', 0, '', 0, 0)",
            "DELETE FROM appointments WHERE id = 'synced'",
            "DELETE FROM patients WHERE id = 'synced'",
            "DELETE FROM doctors WHERE id = 'synced'",
        };
        for (const char* sql : writes) {
            auto done = database.value().execute(QString::fromLatin1(sql));
            if (!waitSettled(done) || done.hasError()) return false;
        }
        return true;
    }
};

// Installs a fake while it lives and puts back what was installed before.
class FakeLanClientScope {
public:
    FakeLanClientScope() : _client(std::make_shared<FakeLanClient>()), _previous(lanClientSeam().install(_client)) {}
    ~FakeLanClientScope() { lanClientSeam().install(_previous); }
    FakeLanClientScope(const FakeLanClientScope&) = delete;
    FakeLanClientScope& operator=(const FakeLanClientScope&) = delete;

    FakeLanClient& operator*() const { return *_client; }
    FakeLanClient* operator->() const { return _client.get(); }

private:
    std::shared_ptr<FakeLanClient> _client;
    std::shared_ptr<LanClientHooks> _previous;
};

}  // namespace kalvo::test
