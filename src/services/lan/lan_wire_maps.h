// The wire maps made from a field table: a row to its wire object, the
// list query's select list, and the row a receptionist PC stores from a
// list reply's element. Every kind the LAN carries (records and users)
// goes through these; what a kind's table says of each column decides.
#pragma once

#include <QString>
#include <vector>

#include "core/record_fields.h"
#include "services/lan/lan_wire.h"

namespace kalvo::lan::maps {

// The table a kind registered; the LAN carries only those.
const fields::TableSpec& tableOf(const char* name);
// The columns the wire carries, in the wire object's order (or a POST's).
std::vector<const fields::ColumnSpec*> wireOrder(const fields::TableSpec& spec, bool posted);
// The row's wire object, every carried column under its key in key order.
Json rowToWire(const fields::TableSpec& spec, const db::Row& row);
// The brief form: only the columns marked for it, null without a row.
Json briefForm(const fields::TableSpec& spec, const std::optional<db::Row>& row);
// "id, title AS name, ...": each carried column under its wire key.
QString wireSelectList(const fields::TableSpec& spec);
// The row a receptionist PC stores from a list reply's element, column by
// column in the table's order.
db::Row rowFromWire(const fields::TableSpec& spec, const Json& element, qint64 nowMs);

// The columns of a row made from what a peer sent, in the table's order:
// those the wire carries from `each`, the fixed ones and the archive flag
// as they are set.
template <class Each>
db::Row lanRow(const fields::TableSpec& spec, Each each) {
    db::Row row = db::Row::object();
    for (const auto& c : spec.columns) {
        if (!c.name) continue;
        if (c.wire.value == fields::Wire::archived)
            row[c.name] = 0;
        else if (c.wire.value == fields::Wire::fixed)
            row[c.name] = Json::parse(c.wire.peerValue);
        else if (c.wire.value != fields::Wire::none)
            each(row, c);
    }
    return row;
}

// A 1 for true or 1, anything else 0.
Json doneColumn(const Json& map, const char* key);

}  // namespace kalvo::lan::maps
