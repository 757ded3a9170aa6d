// LocalAuthService (localAuth): the clinic's user accounts in the "users"
// table and the session of the user logged in on this computer, kept in the
// box "local_auth". It is the process's current user (CurrentUserInfo).
//
// The table operations never throw: a failure answers false or none. Every
// change of the session notifies the observers, writes the box and bumps
// the current-user change feed.
#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "core/box/observable_persisting_object.h"
#include "core/current_user.h"
#include "core/database/db_types.h"
#include "core/pending.h"
#include "services/accounts/permission_map.h"

namespace kalvo {

class LocalAuthService : public ObservablePersistingObject<LocalAuthService>, public CurrentUserInfo {
public:
    static inline const QString kBoxName = QStringLiteral("local_auth");

    LocalAuthService();

    // The session.
    QString currentUserId() const override { return _currentUserId; }
    QString currentUsername() const { return _currentUsername; }
    QString currentUserName() const override { return _currentUsername; }
    QString currentUserEmail() const override { return _currentUserEmail; }
    QString currentUserRole() const override { return _currentUserRole; }
    QString currentDoctorId() const override { return _currentDoctorId; }
    bool isLoggedIn() const override { return _isLoggedIn; }
    const PermissionMap& permissions() const { return _permissions; }
    // From the map alone: an administrator has no shortcut.
    bool hasPermission(const QString& key) const override { return _permissions.value(key); }

    // Table operations.
    // True when an active user has this exact name and password; the user
    // then becomes the session.
    Pending<bool> authenticate(const QString& username, const QString& password);
    // The same check without touching the session.
    Pending<bool> verifyCredentials(const QString& username, const QString& password);
    // The active row with this name, every column included; none otherwise.
    Pending<std::optional<db::Row>> getUserForLan(const QString& username);
    // As getUserForLan, but only for an administrator's session.
    Pending<std::optional<db::Row>> getUserByUsername(const QString& username);
    Pending<bool> hasAnyUser();
    // Refuses a name any row has (deleted ones included) and unknown roles;
    // the row gets its role's default permissions.
    Pending<bool> createUser(const QString& username, const QString& password, const QString& role,
                             const std::optional<QString>& email = std::nullopt,
                             const std::optional<QString>& doctorId = std::nullopt);
    // Administrators only; the user must be active.
    Pending<bool> resetUserPassword(const QString& userId, const QString& newPassword);

    // The same three and the two checks above, except that a failure of the
    // database (locked, damaged, full, not writable) fails the result with
    // its cause instead of answering false or none, so a screen or a peer
    // can be told the real reason rather than a guess such as a taken name
    // or wrong credentials. Nothing is logged for it.
    Pending<bool> verifyCredentialsOrFail(const QString& username, const QString& password);
    Pending<std::optional<db::Row>> getUserForLanOrFail(const QString& username);
    Pending<bool> hasAnyUserOrFail();
    Pending<bool> createUserOrFail(const QString& username, const QString& password, const QString& role,
                                   const std::optional<QString>& email = std::nullopt,
                                   const std::optional<QString>& doctorId = std::nullopt);
    Pending<bool> resetUserPasswordOrFail(const QString& userId, const QString& newPassword);
    // Administrators only; the session's own permissions stay as they are.
    Pending<bool> updateUserPermissions(const QString& userId, const PermissionMap& permissions);
    // Renames the current user.
    Pending<bool> updateUsername(const QString& newUsername);

    // Makes a user row the session: a row of the table, or the user of a LAN
    // log-in answer ("id", "username", "role", "permissions" only). Throws
    // KalvoError when "id", "username" or "role" is not text; the session
    // then stays as it was.
    void restoreSession(const db::Row& row);
    // Ends the session.
    void logout() override;

    static PermissionMap defaultPermissions(const QString& role) { return PermissionMap::defaultsFor(role); }

    void fromJson(const Json& map) override;
    Json toJson() const override;

private:
    struct Session {
        QString userId;
        QString username;
        QString email;
        QString role;
        QString doctorId;
        PermissionMap permissions;
        bool loggedIn = false;
    };

    // The active rows with this name whose digest matches.
    Pending<std::optional<db::Row>> findActiveUser(const QString& username, const QString& password);
    void applySession(Session session);

    QString _currentUserId;
    QString _currentUsername;
    QString _currentUserEmail;
    QString _currentUserRole;
    QString _currentDoctorId;
    PermissionMap _permissions;
    bool _isLoggedIn = false;
};

// The process-wide accounts service, created on first use; start-up
// installs it as the current user.
LocalAuthService& localAuth();
const std::shared_ptr<LocalAuthService>& sharedLocalAuth();

}  // namespace kalvo
