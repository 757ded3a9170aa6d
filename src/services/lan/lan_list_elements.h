// The check a receptionist PC gives each element of the Doctor PC's list
// replies before it stores it: every value must have the type the record
// kind's own reader takes from the row it becomes (so no stored row is
// later skipped by its store, and no list or map shows up as a name), and
// every id must be one the Doctor PC itself would take. An element without
// an id is refused too: storing it under a new id at every synchronisation
// would copy it again and again.
#pragma once

#include <QString>

#include "services/lan/lan_wire.h"

namespace kalvo::lan {

// Why `element` of the list of `table` ("users", "doctors", "patients",
// "appointments") cannot be stored; "" when it can. The reason names the
// key, never the value.
QString listElementFault(const QString& table, const Json& element);

}  // namespace kalvo::lan
