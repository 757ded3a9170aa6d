#include "services/accounts/user_fields.h"

namespace kalvo::user_fields {

namespace {

using fields::briefWire;
using fields::fixedOnWire;
using fields::wire;
using fields::wireOr;
using W = fields::Wire;

// A column carried under its own name unless its wire names another key.
fields::ColumnSpec userColumn(const char* name, const char* declared, fields::WireSpec wire) {
    return fields::withWireKey(fields::column(name, declared, wire));
}

// A user from a list reply is active, with no password here, and a
// secretary unless it says otherwise.
struct UsersTable {
    UsersTable() { fields::registerTable(&spec); }
    const fields::TableSpec spec{
        QStringLiteral("users"),
        {userColumn("id", "TEXT PRIMARY KEY", briefWire(W::id, 0)),
         userColumn("username", "TEXT UNIQUE NOT NULL", briefWire(W::title, 1)),
         userColumn("email", "TEXT", wire(W::text, 2)),
         userColumn("password", "TEXT NOT NULL", fixedOnWire("\"\"")),
         userColumn("role", "TEXT NOT NULL", [] {
             fields::WireSpec role = wireOr(W::text, 3, "\"secretary\"");
             role.brief = true;
             return role;
         }()),
         userColumn("permissions", "TEXT", briefWire(W::permissions, 4)),
         userColumn("doctor_id", "TEXT", wire(W::linkedId, 5)),
         userColumn("active", "INTEGER DEFAULT 1", fixedOnWire("1")),
         userColumn("created_at", "INTEGER NOT NULL", wire("createdAt", W::createdAt, 7)),
         userColumn("updated_at", "INTEGER NOT NULL", wire("updatedAt", W::updatedAt, 6))},
        QString()};
};

const UsersTable kUsers;

}  // namespace

const fields::TableSpec& table() { return kUsers.spec; }

}  // namespace kalvo::user_fields
