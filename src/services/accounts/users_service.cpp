/*
 * Builds the list anew from the loaded accounts at each call, pairing each row with its id, or ""
 * when the row has none.
 */
#include "services/accounts/users_service.h"

#include "services/accounts/offline_user_service.h"
#include "services/accounts/user_rows.h"

namespace kalvo {

QList<UserItem> UsersService::list() const {
    QList<UserItem> out;
    for (const db::Row& row : _source.users()) out.push_back({user_rows::textOrEmpty(row, "id"), row});
    return out;
}

UsersService& users() {
    static UsersService* service = new UsersService(offlineUsers());
    return *service;
}

}  // namespace kalvo
