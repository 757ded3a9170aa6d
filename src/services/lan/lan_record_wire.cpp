// The records' wire forms, patients, appointments and doctors, made from
// their field tables: the wire objects of list replies, the rows a POST
// writes on the Doctor PC and the checks they pass, the changes a forward
// makes over its base, the rows a receptionist PC stores from list replies,
// and the bodies it posts.
#include <QDateTime>
#include <limits>
#include <cmath>

#include "core/json_readers.h"
#include "core/record_fields.h"
#include "services/lan/lan_wire.h"
#include "services/lan/lan_wire_maps.h"
#include "services/lan/lan_wire_values.h"
#include "utils/uuid.h"

namespace kalvo::lan {

namespace {

using fields::Wire;
using namespace values;
using maps::tableOf;
using maps::wireOrder;

// A text column from a POST: a text, "" when absent or null.
std::string postedText(const Json& body, const char* key, const char* fallback = "") {
    const Json* v = find(body, key);
    if (!v) return fallback;
    if (!v->is_string()) refuse(quoted(key) + QStringLiteral(" must be a text"));
    return v->get<std::string>();
}

// An integer column from a POST; `fallback` when absent or null.
Json postedInteger(const Json& body, const char* key, const Json& fallback) {
    const Json* v = find(body, key);
    if (!v) return fallback;
    if (!isWhole(*v)) refuse(quoted(key) + QStringLiteral(" must be a whole number"));
    return *v;
}

// A 0 or 1 column from a POST: a flag or 0 and 1; 0 when absent or null.
Json postedZeroOrOne(const Json& body, const char* key) {
    const Json* v = find(body, key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (isWhole(*v) && (v->get<std::int64_t>() == 0 || v->get<std::int64_t>() == 1)) return v->get<std::int64_t>();
    refuse(quoted(key) + QStringLiteral(" must be 0 or 1"));
}

// A REAL column from a POST; 0 when absent or null.
Json postedNumber(const Json& body, const char* key) {
    const Json* v = find(body, key);
    if (!v) return 0;
    if (!v->is_number() || !std::isfinite(v->get<double>())) refuse(quoted(key) + QStringLiteral(" must be a number"));
    return *v;
}

enum class ListOf { texts, names, ids };

// A list column from a POST: a list of texts, or the JSON text of one;
// "[]" when absent or null. Each element a plain name, or a record id.
std::string postedTextList(const Json& body, const char* key, ListOf elements = ListOf::texts) {
    const Json* v = find(body, key);
    if (!v) return "[]";
    std::optional<QStringList> list;
    try {
        list = readTextList(*v, key);
    } catch (const std::exception&) {
        list.reset();
    }
    if (!list) refuse(quoted(key) + QStringLiteral(" must be a list of texts"));
    for (const auto& name : *list) {
        if (elements == ListOf::names) requirePlainName(name, key);
        if (elements == ListOf::ids) requireId(name, key);
    }
    return jlistText(*list);
}

// The tooth entries of an appointment POST: a list of entry objects (or its
// JSON text) whose photo names are plain names.
std::string postedToothEntries(const Json& body, const char* key) {
    const Json* v = find(body, key);
    if (!v) return "[]";
    Json list = v->is_string() ? parsePeerJson(v->get_ref<const std::string&>()).value : *v;
    if (!list.is_array()) refuse(quoted(key) + QStringLiteral(" must be a list of tooth entries"));
    for (const auto& entry : list) {
        if (!entry.is_object()) refuse(quoted(key) + QStringLiteral(" must be a list of tooth entries"));
        if (const Json* media = find(entry, "media_paths")) {
            if (!media->is_array()) refuse(QStringLiteral("\"media_paths\" must be a list of texts"));
            for (const auto& name : *media) {
                if (!name.is_string()) refuse(QStringLiteral("\"media_paths\" must be a list of texts"));
                requirePlainName(qtext(name), "media_paths");
            }
        }
    }
    return list.dump();
}

Json formValue(const Json& form, const char* key, const Json& fallback) {
    const auto it = form.find(key);
    return it == form.end() || it->is_null() ? fallback : *it;
}

// A stamp the reader takes: a whole number within 64 signed bits.
void requireStamp(const db::Row& row, const char* column, const char* key) {
    const Json& v = row.value(column, Json());
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw BadRequest(quoted(key) + QStringLiteral(" is out of range"));
}

using fields::Wire;

// The columns a POST writes, column by column in the table's order.
db::Row rowFromPost(const fields::TableSpec& spec, const Json& body, const QString& id, qint64 nowMs) {
    return maps::lanRow(spec, [&](db::Row& row, const fields::ColumnSpec& c) {
        const char* key = c.wire.key;
        switch (c.wire.value) {
        case Wire::id: row[c.name] = id.toStdString(); break;
        case Wire::title:
        case Wire::text: row[c.name] = postedText(body, key); break;
        case Wire::plainName: {
            const std::string name = postedText(body, key);
            if (!name.empty()) requirePlainName(QString::fromStdString(name), key);
            row[c.name] = name;
            break;
        }
        case Wire::textList: row[c.name] = postedTextList(body, key); break;
        case Wire::nameList: row[c.name] = postedTextList(body, key, ListOf::names); break;
        case Wire::idList: row[c.name] = postedTextList(body, key, ListOf::ids); break;
        case Wire::year: row[c.name] = postedInteger(body, key, nullptr); break;
        case Wire::zeroOrOne:
            // A body without one gives "", which the reader's check refuses.
            row[c.name] = find(body, key) ? postedZeroOrOne(body, key) : Json("");
            break;
        case Wire::flag: row[c.name] = postedZeroOrOne(body, key); break;
        case Wire::patient: {
            const Json* patient = find(body, key);
            if (!patient || textForm(*patient).isEmpty()) refuse(QLatin1String(key) + QStringLiteral(" is required"));
            if (!patient->is_string()) refuse(quoted(key) + QStringLiteral(" must be a text"));
            requireId(qtext(*patient), key);
            row[c.name] = patient->get<std::string>();
            break;
        }
        case Wire::date: row[c.name] = postedInteger(body, key, nowMs); break;
        case Wire::time: row[c.name] = postedText(body, key, "09:00"); break;
        case Wire::number: row[c.name] = postedNumber(body, key); break;
        case Wire::doneFlag: row[c.name] = maps::doneColumn(body, key); break;
        case Wire::toothEntries: row[c.name] = postedToothEntries(body, key); break;
        case Wire::preOpNotes:
            // "notes" only stands in for a missing pre-op note.
            row[c.name] = find(body, key) ? postedText(body, key) : postedText(body, "notes");
            break;
        case Wire::createdAt: row[c.name] = postedInteger(body, key, nowMs); break;
        case Wire::updatedAt: row[c.name] = nowMs; break;
        case Wire::permissions:
        case Wire::linkedId:  // of users, which are never posted
        case Wire::none:
        case Wire::null:
        case Wire::fixed:
        case Wire::archived: break;
        }
    });
}

// The body a receptionist PC posts, from a saved record's JSON form.
Json postBody(const fields::TableSpec& spec, const Json& form, qint64 nowMs) {
    Json body = Json::object();
    Json date = nowMs;
    for (const fields::ColumnSpec* c : wireOrder(spec, true)) {
        const char* key = c->wire.key;
        const char* name = c->name;
        switch (c->wire.value) {
        case Wire::id:
        case Wire::title:
        case Wire::text:
        case Wire::plainName:
        case Wire::patient:
        case Wire::preOpNotes: body[key] = formValue(form, name, ""); break;
        case Wire::textList:
        case Wire::nameList:
        case Wire::idList:
        case Wire::toothEntries: body[key] = formValue(form, name, Json::array()); break;
        case Wire::year: body[key] = formValue(form, name, nullptr); break;
        case Wire::zeroOrOne: body[key] = formValue(form, name, 0); break;
        case Wire::flag: body[key] = formValue(form, name, false) == Json(true) ? 1 : 0; break;
        case Wire::date:
            date = formValue(form, name, nowMs);
            body[key] = date;
            break;
        case Wire::time: {
            const qint64 dateMs = date.is_number() ? date.get<qint64>() : nowMs;
            body[key] =
                QDateTime::fromMSecsSinceEpoch(dateMs).toLocalTime().toString(QStringLiteral("HH:mm")).toStdString();
            break;
        }
        case Wire::number: body[key] = formValue(form, name, 0.0).get<double>(); break;
        case Wire::doneFlag: body[key] = formValue(form, name, false) == Json(true); break;
        case Wire::createdAt: body[key] = nowMs; break;
        case Wire::permissions:
        case Wire::linkedId:  // of users, which are never posted
        case Wire::none:
        case Wire::updatedAt:
        case Wire::null:
        case Wire::fixed:
        case Wire::archived: break;
        }
    }
    return body;
}

// Refuses a row the Doctor PC's reader would skip, column by column.
void requireReadable(const fields::TableSpec& spec, const db::Row& row) {
    for (const auto& c : spec.columns) {
        if (!c.name) continue;
        switch (c.wire.value) {
        case Wire::year: {
            const Json& year = row.value(c.name, Json());
            // A row without one is left to the column, which refuses it.
            if (year.is_null()) return;
            // Unsigned numbers count as integers too: they are looked at first.
            const bool whole = year.is_number_unsigned()
                                   ? year.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                                   : year.is_number_integer() &&
                                         year.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                         year.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!whole) throw BadRequest(quoted(c.wire.key) + QStringLiteral(" must be a year"));
            break;
        }
        case Wire::zeroOrOne: {
            const Json& value = row.value(c.name, Json());
            if (value != Json(0) && value != Json(1))
                throw BadRequest(quoted(c.wire.key) + QStringLiteral(" must be 0 or 1"));
            break;
        }
        case Wire::date: try { readDate(row.value(c.name, Json()), c.name, kAllDatesInMilliseconds, 1);
            } catch (const std::exception&) {
                throw BadRequest(quoted(c.wire.key) + QStringLiteral(" is outside the range of dates"));
            }
            break;
        case Wire::createdAt: requireStamp(row, c.name, c.wire.key); break;
        default: break;
        }
    }
}


// Lists are kept as JSON text; the same list written another way is no
// change.
bool sameColumn(const Json& a, const Json& b) {
    if (a == b) return true;
    if (!a.is_string() || !b.is_string()) return false;
    const auto& x = a.get_ref<const std::string&>();
    const auto& y = b.get_ref<const std::string&>();
    if (!x.starts_with('[') || !y.starts_with('[')) return false;
    // Texts a peer sent, compared (in any key order) only within the
    // nesting bound: the comparison recurses.
    if (jsonNesting(x, kPeerJsonDepth) > kPeerJsonDepth || jsonNesting(y, kPeerJsonDepth) > kPeerJsonDepth)
        return false;
    const auto parsedX = nlohmann::json::parse(x, nullptr, false);
    const auto parsedY = nlohmann::json::parse(y, nullptr, false);
    return !parsedX.is_discarded() && parsedX == parsedY;
}

template <class Build>
std::optional<db::Row> changesOverBase(const fields::TableSpec& spec, const Json& body, const db::Row& posted,
                                       Build build) {
    const Json* base = find(body, kBaseKey);
    if (!base) return std::nullopt;
    if (!base->is_object()) refuse(QStringLiteral("\"base\" must be an object"));
    db::Row was;
    try {
        was = build(*base);
    } catch (const std::exception&) {
        // A base this host could not have sent says nothing reliable.
        return std::nullopt;
    }
    db::Row changes = db::Row::object();
    for (const auto& [column, value] : posted.items()) {
        // The stored row keeps its id, creation and archive flag.
        const fields::ColumnSpec* c = spec.columnNamed(column);
        const Wire kind = c ? c->wire.value : Wire::none;
        if (kind == Wire::id || kind == Wire::createdAt || kind == Wire::archived) continue;
        const auto before = was.find(column);
        if (kind != Wire::updatedAt && before != was.end() && sameColumn(*before, value)) continue;
        changes[column] = value;
    }
    return changes;
}


}  // namespace

Json doctorToWire(const db::Row& row) { return maps::rowToWire(tableOf("doctors"), row); }

Json patientToWire(const db::Row& row) { return maps::rowToWire(tableOf("patients"), row); }

Json appointmentToWire(const db::Row& row) { return maps::rowToWire(tableOf("appointments"), row); }

QString postedId(const Json& body) {
    const Json* v = find(body, "id");
    if (!v) return uuid();
    if (!v->is_string()) refuse(QStringLiteral("\"id\" must be a text"));
    const QString id = qtext(*v).trimmed();
    if (id.isEmpty()) return uuid();
    requireId(id, "id");
    return id;
}

db::Row patientRowFromPost(const Json& body, const QString& id, qint64 nowMs) {
    return rowFromPost(tableOf("patients"), body, id, nowMs);
}

db::Row appointmentRowFromPost(const Json& body, const QString& id, qint64 nowMs) {
    return rowFromPost(tableOf("appointments"), body, id, nowMs);
}

void requireReadablePatient(const db::Row& row) { requireReadable(tableOf("patients"), row); }

void requireReadableAppointment(const db::Row& row) { requireReadable(tableOf("appointments"), row); }

std::optional<db::Row> patientChangesOverBase(const Json& body, const db::Row& posted) {
    return changesOverBase(tableOf("patients"), body, posted,
                           [](const Json& base) { return patientRowFromPost(base, QString(), 0); });
}

std::optional<db::Row> appointmentChangesOverBase(const Json& body, const db::Row& posted) {
    return changesOverBase(tableOf("appointments"), body, posted,
                           [](const Json& base) { return appointmentRowFromPost(base, QString(), 0); });
}

db::Row doctorRowFromWire(const Json& doctor, qint64 nowMs) {
    return maps::rowFromWire(tableOf("doctors"), doctor, nowMs);
}

db::Row patientRowFromWire(const Json& patient, qint64 nowMs) {
    return maps::rowFromWire(tableOf("patients"), patient, nowMs);
}

db::Row appointmentRowFromWire(const Json& appointment, qint64 nowMs) {
    return maps::rowFromWire(tableOf("appointments"), appointment, nowMs);
}

Json patientPostBody(const Json& patient, qint64 nowMs) { return postBody(tableOf("patients"), patient, nowMs); }

Json appointmentPostBody(const Json& appointment, qint64 nowMs) {
    return postBody(tableOf("appointments"), appointment, nowMs);
}

}  // namespace kalvo::lan
