// UsersService (users): the read-only view of the user list for the doctor
// panel's user choice.
#pragma once

#include <QList>
#include <QString>

#include "core/database/db_types.h"

namespace kalvo {

class OfflineUserService;

struct UserItem {
    QString id;
    db::Row row;
};

class UsersService {
public:
    explicit UsersService(const OfflineUserService& source) : _source(source) {}

    // The rows of the user list, in their order.
    QList<UserItem> list() const;

private:
    const OfflineUserService& _source;
};

UsersService& users();

}  // namespace kalvo
