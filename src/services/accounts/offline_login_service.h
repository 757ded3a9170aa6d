// OfflineLoginService (offlineLogin, also reached as login): the last log-in
// on this computer, kept in the box "offline-login", and the log-in,
// start-up restore and log-out flows around localAuth. Only an
// administrator's log-in is restored at start-up. The box holds the user
// name and the logged-in flag; the "password" key is always written empty,
// so no password digest is ever kept outside the users table.
#pragma once

#include <QString>
#include <optional>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/box/observable_persisting_object.h"
#include "core/record_access.h"

namespace kalvo {

class LocalAuthService;
class LoginController;

class OfflineLoginService : public ObservablePersistingObject<OfflineLoginService> {
public:
    static inline const QString kBoxName = QStringLiteral("offline-login");

    OfflineLoginService(LocalAuthService& auth, LoginController& form, ObservableState<bool>& loggedIn);

    // The user name of the last log-in through activate; "" when none.
    QString username;
    // The last log-in has not been ended by a log-out.
    bool isLoggedIn = false;

    // Start-up: restores the stored log-in when it is an administrator's.
    // Never fails.
    Pending<void> initialize();
    // The login form's log-in; the form does not wait for it. The result
    // completes when the flow has ended, whatever its outcome.
    Pending<void> activate(const QString& username, const QString& password);
    // True when localAuth accepted the two; the log-in is then recorded.
    Pending<bool> authenticate(const QString& username, const QString& password);
    // Waits for the record stores; never fails.
    Pending<void> initializeStores();
    // Ends the log-in at once: logged-in state, stored log-in, session and
    // every open panel; the form keeps the user name.
    void logout();

    QString currentUserID() const;
    bool isAdmin() const;
    QString email() const;

    // The current user's doctor record in a doctors store: the linked doctor
    // (none when the store lacks it); else the present doctor with the
    // user's e-mail; else none without a log-in name; else the first doctor
    // whose name contains the log-in name in any letter case, else a new
    // empty doctor. The store gives get(id), getByEmail(email) and
    // records() in its order.
    template <class DoctorStore>
    auto currentMember(const DoctorStore& doctors) const
        -> std::optional<std::decay_t<decltype(*doctors.get(QString()))>>;

    void fromJson(const Json& map) override;
    Json toJson() const override;

private:
    QString linkedDoctorId() const;

    LocalAuthService& _auth;
    LoginController& _form;
    ObservableState<bool>& _loggedIn;
};

template <class DoctorStore>
auto OfflineLoginService::currentMember(const DoctorStore& doctors) const
    -> std::optional<std::decay_t<decltype(*doctors.get(QString()))>> {
    using Doctor = std::decay_t<decltype(*doctors.get(QString()))>;
    const QString doctorId = linkedDoctorId();
    if (!doctorId.isEmpty()) return doctors.get(doctorId);
    const QString userEmail = email();
    if (!userEmail.isEmpty()) {
        if (auto byEmail = doctors.getByEmail(userEmail)) return byEmail;
    }
    if (username.isEmpty()) return std::nullopt;
    const QString needle = username.toLower();
    const auto& all = doctors.records();
    for (const QString& id : all.keys()) {
        const Doctor* doctor = all.find(id);
        if (doctor && record::title(*doctor).toLower().contains(needle)) return *doctor;
    }
    return Doctor::fromJson(nlohmann::ordered_json::object());
}

// The process-wide log-in service over localAuth, loginCtrl and the launch
// state.
OfflineLoginService& offlineLogin();
inline OfflineLoginService& login() { return offlineLogin(); }

}  // namespace kalvo
