// OfflineUsersSettings: the settings card in which an administrator manages
// the clinic's user accounts: the list of active users, creating, editing
// and deleting a user, resetting a password (also after finding the user by
// name). The card keeps no users of its own; it shows the user service's
// list and acts through it, and every reason the service gives for a
// failure shows in the card's error bar.
#pragma once

#include <QPointer>
#include <QWidget>

#include "core/database/db_types.h"
#include "core/observable.h"
#include "services/accounts/permission_map.h"

class QLineEdit;
class QVBoxLayout;

namespace kalvo {

class ContentDialog;
class InfoBar;
class LocalAuthService;
class OfflineUserService;
class ServiceItem;

class OfflineUsersSettings : public QWidget {
    Q_OBJECT
public:
    OfflineUsersSettings(OfflineUserService& users, LocalAuthService& auth, QWidget* parent = nullptr);
    // Over the process-wide services.
    explicit OfflineUsersSettings(QWidget* parent = nullptr);

    ServiceItem* serviceItem() const { return _item; }
    InfoBar* errorBar() const { return _errorBar; }
    // The dialog opened last, while it is open.
    ContentDialog* dialog() const { return _dialog; }

    // The permission keys with the labels of their check boxes, in order.
    static const std::vector<std::pair<QString, QString>>& permissionLabels();

private:
    // What the new-user, edit and reset dialogs edit.
    struct Draft {
        QString username;
        QString email;
        QString password;
        QString role = QStringLiteral("doctor");
        QString doctorId;
        PermissionMap permissions;
    };

    QWidget* buildUsersSection();
    QWidget* buildPasswordResetSection();
    void rebuildList();
    QWidget* buildUserItem(const db::Row& row);
    void showError(const QString& message);

    void showNewUserDialog();
    void showEditUserDialog(const db::Row& row);
    void showDeleteUserDialog(const QString& id, const QString& name);
    void showResetUserPasswordDialog(const QString& id, const QString& name);
    void showPasswordResetDialog();
    // The form the new-user and edit dialogs share.
    ContentDialog* buildUserDialog(const QString& title, const QString& passwordLabel,
                                   const QString& passwordPlaceholder);
    ContentDialog* newDialog(const QString& key);

    OfflineUserService& _users;
    LocalAuthService& _auth;
    Draft _draft;
    ServiceItem* _item;
    InfoBar* _errorBar = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _listLayout = nullptr;
    QPointer<ContentDialog> _dialog;
    std::vector<Subscription> _subscriptions;
};

}  // namespace kalvo
