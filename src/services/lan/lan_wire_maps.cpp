/*
 * Turns a field table into the conversions between rows and wire objects, so no kind needs code of
 * its own here. wireOrder picks and sorts the carried columns; the wire object, its brief form and
 * the select list all walk its result and therefore agree on keys and order. The way back,
 * rowFromWire, walks the table through lanRow instead and chooses by each column's wire kind how
 * the peer's value is read, checked or defaulted.
 */
#include "services/lan/lan_wire_maps.h"

#include <algorithm>
#include <optional>

#include "core/json_readers.h"
#include "services/lan/lan_wire_values.h"

namespace kalvo::lan::maps {

using fields::Wire;
using namespace values;

const fields::TableSpec& tableOf(const char* name) {
    const fields::TableSpec* spec = fields::table(QLatin1String(name));
    // A missing table ends the process, so callers can use the reference without a check.
    if (!spec) qFatal("no field table for %s", name);
    return *spec;
}

std::vector<const fields::ColumnSpec*> wireOrder(const fields::TableSpec& spec, bool posted) {
    std::vector<const fields::ColumnSpec*> out;
    for (const auto& c : spec.columns) {
        if (!c.wire.carried()) continue;
        // A POST carries neither the update time nor the columns whose wire value is always null.
        if (posted && (c.wire.value == Wire::updatedAt || c.wire.value == Wire::null)) continue;
        out.push_back(&c);
    }
    // Columns and posts have separate positions, and a stable sort leaves columns with equal
    // positions in the table's order.
    std::stable_sort(out.begin(), out.end(), [posted](const fields::ColumnSpec* a, const fields::ColumnSpec* b) {
        return posted ? a->wire.postedPlace() < b->wire.postedPlace() : a->wire.at < b->wire.at;
    });
    return out;
}

Json rowToWire(const fields::TableSpec& spec, const db::Row& row) {
    Json out = Json::object();
    // A carried key without a column behind it is still written, as null, so the object has the
    // same keys for every row.
    for (const fields::ColumnSpec* c : wireOrder(spec, false))
        out[c->wire.key] = c->name ? column(row, c->name) : Json();
    return out;
}

Json briefForm(const fields::TableSpec& spec, const std::optional<db::Row>& row) {
    Json out = Json::object();
    for (const fields::ColumnSpec* c : wireOrder(spec, false)) {
        // Without a row the keys marked brief are still present, each with null.
        if (c->wire.brief) out[c->wire.key] = row && c->name ? column(*row, c->name) : Json(nullptr);
    }
    return out;
}

QString wireSelectList(const fields::TableSpec& spec) {
    QStringList out;
    for (const fields::ColumnSpec* c : wireOrder(spec, false)) {
        // A key without a column has nothing to select, so it is missing here although rowToWire
        // writes it as null.
        if (!c->name) continue;
        const QString name = QLatin1String(c->name);
        const QString key = QLatin1String(c->wire.key);
        // The alias makes the result's column names equal the wire keys: column "title" with key
        // "name" gives "title AS name", while equal names need no alias.
        out << (name == key ? name : name + QStringLiteral(" AS ") + key);
    }
    return out.join(QStringLiteral(", "));
}

Json doneColumn(const Json& map, const char* key) {
    const Json* v = find(map, key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    // The whole-number test comes first, so 1.0 and the text "1" both count as not done.
    if (isWhole(*v) && v->get<std::int64_t>() == 1) return 1;
    return 0;
}

// The stamps last, the update first, since the creation (and an
// appointment's date) default to it.
db::Row rowFromWire(const fields::TableSpec& spec, const Json& element, qint64 nowMs) {
    const fields::ColumnSpec* updated = spec.columnOf(Wire::updatedAt);
    const fields::ColumnSpec* created = spec.columnOf(Wire::createdAt);
    std::optional<Json> updatedAt;
    // Read on first use and then kept, because a date column may need the update time as its
    // default before the stamps are set at the end. Without an update time in the element it is
    // nowMs.
    const auto updateTime = [&]() -> const Json& {
        if (!updatedAt) updatedAt = wireTime(element, updated->wire.key, nowMs);
        return *updatedAt;
    };
    db::Row row = lanRow(spec, [&](db::Row& row, const fields::ColumnSpec& c) {
        const char* key = c.wire.key;
        // A default given in the table, held as JSON text, takes precedence over the general
        // defaults in the switch, but only when the key is absent or null.
        if (c.wire.peerValue && !find(element, key)) {
            row[c.name] = Json::parse(c.wire.peerValue);
            return;
        }
        switch (c.wire.value) {
        case Wire::id: row[c.name] = wireId(element, key); break;
        case Wire::title: row[c.name] = textFormOr(element, key); break;
        case Wire::text:
        case Wire::patient:
        case Wire::linkedId:
        case Wire::preOpNotes: row[c.name] = valueOr(element, key, ""); break;
        case Wire::plainName: {
            const Json name = valueOr(element, key, "");
            // Only a non-empty text has to be a plain name; the empty one, which also stands for
            // an absent key, is kept as it is.
            if (name.is_string() && !name.get<std::string>().empty()) requirePlainName(qtext(name), key);
            row[c.name] = name;
            break;
        }
        case Wire::textList:
        case Wire::nameList:
        case Wire::idList:
        case Wire::toothEntries: row[c.name] = listColumn(find(element, key)); break;
        case Wire::permissions: {
            // The column holds permissions as JSON text: an object is dumped, an absent one
            // becomes "{}", and a value that is already text is not encoded again.
            const Json* permissions = find(element, key);
            if (!permissions)
                row[c.name] = "{}";
            else if (permissions->is_object())
                row[c.name] = permissions->dump();
            else
                row[c.name] = *permissions;
            break;
        }
        case Wire::year: row[c.name] = valueOr(element, key, nullptr); break;
        case Wire::zeroOrOne: row[c.name] = valueOr(element, key, ""); break;
        case Wire::flag:
        case Wire::number: row[c.name] = valueOr(element, key, 0); break;
        // A record without a date takes its update time, so the date does not depend on when the
        // list was fetched if the peer sent that time.
        case Wire::date: row[c.name] = valueOr(element, key, updateTime()); break;
        case Wire::time: row[c.name] = valueOr(element, key, "09:00"); break;
        case Wire::doneFlag: row[c.name] = doneColumn(element, key); break;
        // Nothing to read here: both stamps are set after the loop, and lanRow deals with fixed,
        // archived and uncarried columns without calling this function.
        case Wire::none:
        case Wire::updatedAt:
        case Wire::createdAt:
        case Wire::null:
        case Wire::fixed:
        case Wire::archived: break;
        }
    });
    row[updated->name] = updateTime();
    // Falls back on the stamp just stored, so the order of these two lines matters. With nowMs
    // 5000, an element with only an update time of 3000 gets 3000 for both; one with neither gets
    // 5000 for both.
    row[created->name] = wireTime(element, created->wire.key, row[updated->name]);
    return row;
}

}  // namespace kalvo::lan::maps
