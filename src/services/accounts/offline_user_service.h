// OfflineUserService (offlineUsers): the list of active accounts for the
// users card and the administrator's changes to accounts. Every operation
// but loadUsers checks, when called, that the current user is an
// administrator; none throws, and the reason for a false answer is left in
// errorMessage. The last active administrator can be neither deleted nor
// given another role: both checks run in the same database transaction as
// their write, so two changes queued together cannot both pass.
#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "core/box/observable_persisting_object.h"
#include "core/database/db_types.h"

namespace kalvo {

class LocalAuthService;

class OfflineUserService : public ObservablePersistingObject<OfflineUserService> {
public:
    static inline const QString kBoxName = QStringLiteral("offline-users");

    explicit OfflineUserService(LocalAuthService& auth);

    // The active accounts as last loaded, newest first, without digests.
    ObservableState<std::vector<db::Row>> users{{}};
    ObservableState<bool> loading{false};
    ObservableState<bool> loaded{false};
    ObservableState<QString> errorMessage{QString()};
    // The operations running, by user id (a creation under a throw-away id).
    ObservableState<QSet<QString>> creating{{}};
    ObservableState<QSet<QString>> updating{{}};
    ObservableState<QSet<QString>> deleting{{}};
    ObservableState<QSet<QString>> resetting{{}};

    Pending<void> initialize();
    // For a non-administrator the list becomes empty, without a query.
    Pending<void> loadUsers();
    Pending<bool> createUser(const QString& username, const QString& password, const QString& role,
                             const std::optional<QString>& email, const std::optional<QString>& doctorId);
    // Empty texts and none leave a column as it is; a doctor id "" clears
    // the link. A password is stored first and stays when a later step fails.
    Pending<bool> updateUser(const QString& userId, const QString& username, const std::optional<QString>& email,
                             const std::optional<QString>& password, const QString& role,
                             const std::optional<QString>& doctorId);
    Pending<bool> deleteUser(const QString& userId);
    Pending<bool> resetPassword(const QString& userId, const QString& newPassword);

    void fromJson(const Json& map) override;
    Json toJson() const override;

private:
    bool isAdmin() const;
    // Ends an operation: empties its busy map and answers false.
    bool fail(ObservableState<QSet<QString>>& busy, const QString& message);

    LocalAuthService& _auth;
};

OfflineUserService& offlineUsers();

}  // namespace kalvo
