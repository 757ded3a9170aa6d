// The users table, declared as the record kinds declare theirs: each
// column once, with its SQL declaration and what the LAN carries of it.
// The schema's CREATE statement, the users' list replies, the rows a
// receptionist PC stores from them and the log-in reply's user are made
// from it. The password digest is never carried.
#pragma once

#include "core/record_fields.h"

namespace kalvo::user_fields {

const fields::TableSpec& table();

}  // namespace kalvo::user_fields
