// The users' wire forms, made from the users table: a user row to its
// list reply object, the row a receptionist PC stores from one, and the
// log-in reply with its brief user.
#include "services/accounts/user_fields.h"
#include "services/lan/lan_wire.h"
#include "services/lan/lan_wire_maps.h"

namespace kalvo::lan {

Json userToWire(const db::Row& row) { return maps::rowToWire(user_fields::table(), row); }

db::Row userRowFromWire(const Json& user, qint64 nowMs) {
    return maps::rowFromWire(user_fields::table(), user, nowMs);
}

Json loginReply(const QString& token, const std::optional<db::Row>& user) {
    Json reply = Json::object();
    reply["token"] = token.toStdString();
    reply["user"] = maps::briefForm(user_fields::table(), user);
    return reply;
}

}  // namespace kalvo::lan
