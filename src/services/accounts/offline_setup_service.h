// OfflineSetupService (offlineSetup): whether the clinic database has any
// active user (hasUsers, which decides between the first-registration and
// the login screen on a Doctor PC) and the creation of the first
// administrator. Kept in the box "offline_setup".
#pragma once

#include <QString>

#include "core/box/observable_persisting_object.h"

namespace kalvo {

class LocalAuthService;

class OfflineSetupService : public ObservablePersistingObject<OfflineSetupService> {
public:
    static inline const QString kBoxName = QStringLiteral("offline_setup");

    OfflineSetupService(LocalAuthService& auth, ObservableState<bool>& loggedIn);

    // The set-up check has completed once on this computer.
    bool isInitialized = false;
    // At least one active user exists; not stored.
    ObservableState<bool> hasUsers{false};

    // The start-up check. Fails, with a db::DatabaseFileError naming the
    // file, when the database cannot be opened or its users read: such a
    // file must not be taken for a first start.
    Pending<void> initialize();
    // Sets hasUsers from the table; false on a failure.
    Pending<void> checkUsersExist();
    // Opens the clinic database, which creates it with its schema.
    Pending<void> createInitialSetup();

    // The first rule the registration texts break, "" when they pass; the
    // texts are trimmed first.
    static QString registrationError(const QString& username, const QString& password,
                                     const QString& confirmation);
    // Creates the administrator from the trimmed texts and logs it in. Gives
    // "" on success (hasUsers and the logged-in state are then true), else
    // the message for the screen. Creates nothing when an active user exists
    // by then.
    Pending<QString> registerAdministrator(const QString& username, const QString& email, const QString& password);

    void fromJson(const Json& map) override;
    Json toJson() const override;

private:
    Pending<void> checkUsersExistOrFail();
    static std::exception_ptr asDatabaseFileError(const std::exception_ptr& error);

    LocalAuthService& _auth;
    ObservableState<bool>& _loggedIn;
};

OfflineSetupService& offlineSetup();

}  // namespace kalvo
