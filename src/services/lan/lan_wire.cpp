#include "services/lan/lan_wire.h"

#include <QDateTime>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/json_readers.h"
#include "core/record_fields.h"
#include "utils/path_component.h"
#include "utils/uuid.h"

namespace kalvo::lan {

namespace {

const Json* find(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

Json valueOr(const Json& map, const char* key, const Json& fallback) {
    const Json* v = find(map, key);
    return v ? *v : fallback;
}

// A value's text form: texts as they are, anything else as its JSON text.
QString textForm(const Json& value) {
    if (value.is_null()) return QString();
    if (value.is_string()) return qtext(value);
    return QString::fromStdString(value.dump());
}

std::string textFormOr(const Json& map, const char* key) {
    const Json* v = find(map, key);
    return v ? textForm(*v).toStdString() : std::string();
}

[[noreturn]] void refuse(const QString& message) { throw BadRequest(message); }

QString quoted(const char* key) { return QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'); }

// A text column from a POST: a text, "" when absent or null.
std::string postedText(const Json& body, const char* key, const char* fallback = "") {
    const Json* v = find(body, key);
    if (!v) return fallback;
    if (!v->is_string()) refuse(quoted(key) + QStringLiteral(" must be a text"));
    return v->get<std::string>();
}

bool isWhole(const Json& v) {
    if (v.is_number_integer() || v.is_number_unsigned()) return true;
    return false;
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

void requirePlainName(const QString& name, const char* key) {
    if (!isPlainPathComponent(name)) refuse(quoted(key) + QStringLiteral(" must be a plain name"));
}

// A record id from a peer: a plain name of at most kMaxIdLength characters,
// as the Doctor PC's own records and folders take it.
void requireId(const QString& id, const char* key) {
    if (!isPlainPathComponent(id)) throw BadRequest(quoted(key) + QStringLiteral(" must be a plain name"));
    if (id.size() > kMaxIdLength)
        throw BadRequest(quoted(key) + QStringLiteral(" must be at most %1 characters").arg(kMaxIdLength));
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

// A whole-number time from a list reply: the value, `fallback` when absent.
Json wireTime(const Json& map, const char* key, const Json& fallback) {
    const Json* v = find(map, key);
    if (!v) return fallback;
    if (!isWhole(*v)) refuse(quoted(key) + QStringLiteral(" must be a whole number"));
    return *v;
}

// The id of a row from a list reply: the value, a new id when absent.
std::string wireId(const Json& map) {
    const Json* v = find(map, "id");
    if (!v) return uuid().toStdString();
    if (!v->is_string()) refuse(QStringLiteral("\"id\" must be a text"));
    requirePlainName(qtext(*v), "id");
    return v->get<std::string>();
}

Json doneColumn(const Json& map, const char* key) {
    const Json* v = find(map, key);
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (isWhole(*v) && v->get<std::int64_t>() == 1) return 1;
    return 0;
}

Json column(const db::Row& row, const char* name) {
    auto it = row.find(name);
    return it == row.end() ? Json(nullptr) : *it;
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

// The table a record kind registered; the LAN carries only those.
const fields::TableSpec& tableOf(const char* name) {
    const fields::TableSpec* spec = fields::table(QLatin1String(name));
    if (!spec) qFatal("no field table for %s", name);
    return *spec;
}

// The columns the wire carries, in the wire object's order (or a POST's).
std::vector<const fields::ColumnSpec*> wireOrder(const fields::TableSpec& spec, bool posted) {
    std::vector<const fields::ColumnSpec*> out;
    for (const auto& c : spec.columns) {
        if (c.wire.value == Wire::none) continue;
        if (posted && (c.wire.value == Wire::updatedAt || c.wire.value == Wire::null)) continue;
        out.push_back(&c);
    }
    std::stable_sort(out.begin(), out.end(), [posted](const fields::ColumnSpec* a, const fields::ColumnSpec* b) {
        return posted ? a->wire.postedPlace() < b->wire.postedPlace() : a->wire.at < b->wire.at;
    });
    return out;
}

Json rowToWire(const fields::TableSpec& spec, const db::Row& row) {
    Json out = Json::object();
    for (const fields::ColumnSpec* c : wireOrder(spec, false))
        out[c->wire.key] = c->name ? column(row, c->name) : Json();
    return out;
}

// "id, title AS name, ...": each carried column under its wire key.
QString wireSelectList(const fields::TableSpec& spec) {
    QStringList out;
    for (const fields::ColumnSpec* c : wireOrder(spec, false)) {
        if (!c->name) continue;
        const QString name = QLatin1String(c->name);
        const QString key = QLatin1String(c->wire.key);
        out << (name == key ? name : name + QStringLiteral(" AS ") + key);
    }
    return out.join(QStringLiteral(", "));
}

// The columns of a row made from what a peer sent, in the table's order:
// those the wire carries from `each`, and "archived" always 0.
template <class Each>
db::Row lanRow(const fields::TableSpec& spec, Each each) {
    db::Row row = db::Row::object();
    for (const auto& c : spec.columns) {
        if (!c.name) continue;
        if (c.wire.value != Wire::none)
            each(row, c);
        else if (std::string_view(c.name) == "archived")
            row[c.name] = 0;
    }
    return row;
}

// The row a receptionist PC stores from a list reply's element, column by
// column in the table's order; the stamps last, the update first, since
// the creation (and an appointment's date) default to it.
db::Row rowFromWire(const fields::TableSpec& spec, const Json& element, qint64 nowMs) {
    const fields::ColumnSpec* updated = nullptr;
    const fields::ColumnSpec* created = nullptr;
    for (const auto& c : spec.columns) {
        if (c.wire.value == Wire::updatedAt) updated = &c;
        if (c.wire.value == Wire::createdAt) created = &c;
    }
    std::optional<Json> updatedAt;
    const auto updateTime = [&]() -> const Json& {
        if (!updatedAt) updatedAt = wireTime(element, updated->wire.key, nowMs);
        return *updatedAt;
    };
    db::Row row = lanRow(spec, [&](db::Row& row, const fields::ColumnSpec& c) {
        const char* key = c.wire.key;
        switch (c.wire.value) {
        case Wire::id: row[c.name] = wireId(element); break;
        case Wire::title: row[c.name] = textFormOr(element, key); break;
        case Wire::text:
        case Wire::patient:
        case Wire::preOpNotes: row[c.name] = valueOr(element, key, ""); break;
        case Wire::plainName: {
            const Json name = valueOr(element, key, "");
            if (name.is_string() && !name.get<std::string>().empty()) requirePlainName(qtext(name), key);
            row[c.name] = name;
            break;
        }
        case Wire::textList:
        case Wire::nameList:
        case Wire::idList:
        case Wire::toothEntries: row[c.name] = listColumn(find(element, key)); break;
        case Wire::year: row[c.name] = valueOr(element, key, nullptr); break;
        case Wire::zeroOrOne: row[c.name] = valueOr(element, key, ""); break;
        case Wire::flag:
        case Wire::number: row[c.name] = valueOr(element, key, 0); break;
        case Wire::date: row[c.name] = valueOr(element, key, updateTime()); break;
        case Wire::time: row[c.name] = valueOr(element, key, "09:00"); break;
        case Wire::doneFlag: row[c.name] = doneColumn(element, key); break;
        case Wire::none:
        case Wire::updatedAt:
        case Wire::createdAt:
        case Wire::null: break;
        }
    });
    row[updated->name] = updateTime();
    row[created->name] = wireTime(element, created->wire.key, row[updated->name]);
    return row;
}

// The columns a POST writes, column by column in the table's order.
db::Row rowFromPost(const fields::TableSpec& spec, const Json& body, const QString& id, qint64 nowMs) {
    return lanRow(spec, [&](db::Row& row, const fields::ColumnSpec& c) {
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
        case Wire::doneFlag: row[c.name] = doneColumn(body, key); break;
        case Wire::toothEntries: row[c.name] = postedToothEntries(body, key); break;
        case Wire::preOpNotes:
            // "notes" only stands in for a missing pre-op note.
            row[c.name] = find(body, key) ? postedText(body, key) : postedText(body, "notes");
            break;
        case Wire::createdAt: row[c.name] = postedInteger(body, key, nowMs); break;
        case Wire::updatedAt: row[c.name] = nowMs; break;
        case Wire::none:
        case Wire::null: break;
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
        case Wire::none:
        case Wire::updatedAt:
        case Wire::null: break;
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

}  // namespace

QByteArray encodeBeacon(const QString& mode, qint64 timestampMs) {
    Json beacon = Json::object();
    beacon["service"] = kServiceName;
    beacon["port"] = kHttpPort;
    beacon["mode"] = mode.toStdString();
    beacon["timestamp"] = timestampMs;
    return QByteArray::fromStdString(beacon.dump());
}

BeaconReading decodeBeacon(const QByteArray& datagram) {
    BeaconReading reading;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(datagram);
    if (decoder.hasError()) {
        reading.kind = BeaconReading::Kind::invalid;
        reading.error = QStringLiteral("The datagram is not UTF-8");
        return reading;
    }
    PeerJson parsed = parsePeerJson(datagram.toStdString());
    if (!parsed.ok()) {
        reading.kind = BeaconReading::Kind::invalid;
        reading.error = parsed.fault == PeerJson::Fault::tooDeep ? QStringLiteral("The datagram nests too deeply")
                                                                 : QStringLiteral("The datagram is not JSON");
        return reading;
    }
    const Json& beacon = parsed.value;
    const Json* service = find(beacon, "service");
    if (!service || !service->is_string() || service->get<std::string>() != kServiceName) return reading;
    reading.kind = BeaconReading::Kind::accepted;
    const Json* port = find(beacon, "port");
    if (port && port->is_number_integer() && port->get<std::int64_t>() > 0 && port->get<std::int64_t>() <= 65535)
        reading.port = quint16(port->get<std::int64_t>());
    reading.portText = port ? textForm(*port) : QString::number(kHttpPort);
    return reading;
}

QByteArray encodeChangeNotice(const QString& dataType, qint64 timestampMs) {
    Json notice = Json::object();
    notice["type"] = "data_changed";
    notice["dataType"] = dataType.toStdString();
    notice["timestamp"] = timestampMs;
    return QByteArray::fromStdString(notice.dump());
}

std::optional<QString> decodeChangeNotice(const QByteArray& message) {
    const PeerJson parsed = parsePeerJson(message.toStdString());
    if (!parsed.ok()) return std::nullopt;
    const Json& notice = parsed.value;
    const Json* type = find(notice, "type");
    if (!type || !type->is_string() || type->get<std::string>() != "data_changed") return std::nullopt;
    const Json* dataType = find(notice, "dataType");
    return dataType ? textForm(*dataType) : QString();
}

Json errorBody(const QString& message) {
    Json body = Json::object();
    body["error"] = message.toStdString();
    return body;
}

Json healthBody(const QString& mode, bool isAdmin, int clients) {
    Json body = Json::object();
    body["status"] = "ok";
    body["mode"] = mode.toStdString();
    body["isAdmin"] = isAdmin;
    body["clients"] = clients;
    return body;
}

Json idBody(const QString& id) {
    Json body = Json::object();
    body["id"] = id.toStdString();
    return body;
}

LoginRequest decodeLoginRequest(const Json& body) {
    return {QString::fromStdString(textFormOr(body, "username")), QString::fromStdString(textFormOr(body, "password"))};
}

Json encodeLoginRequest(const QString& username, const QString& password) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    return body;
}

Json loginReply(const QString& token, const std::optional<db::Row>& user) {
    Json reply = Json::object();
    reply["token"] = token.toStdString();
    Json u = Json::object();
    for (const char* key : {"id", "username", "role", "permissions"})
        u[key] = user ? column(*user, key) : Json(nullptr);
    reply["user"] = std::move(u);
    return reply;
}

Json decodeBody(const QByteArray& body) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) refuse(QStringLiteral("The request body is not UTF-8"));
    if (text.trimmed().isEmpty()) return Json::object();
    // The decoder's own messages quote the input (a number, a password).
    PeerJson read = parsePeerJson(std::string_view(body.constData(), size_t(body.size())));
    if (read.fault == PeerJson::Fault::tooDeep)
        refuse(QStringLiteral("The request body nests more than %1 levels deep").arg(kPeerJsonDepth));
    if (read.fault == PeerJson::Fault::notJson) refuse(QStringLiteral("The request body is not JSON"));
    if (!read.value.is_object()) refuse(QStringLiteral("Invalid JSON payload"));
    return std::move(read.value);
}

Json userToWire(const db::Row& row) {
    Json out = Json::object();
    out["id"] = column(row, "id");
    out["username"] = column(row, "username");
    out["email"] = column(row, "email");
    out["role"] = column(row, "role");
    out["permissions"] = column(row, "permissions");
    out["doctor_id"] = column(row, "doctor_id");
    out["updatedAt"] = column(row, "updated_at");
    out["createdAt"] = column(row, "created_at");
    return out;
}

Json doctorToWire(const db::Row& row) { return rowToWire(tableOf("doctors"), row); }

Json patientToWire(const db::Row& row) { return rowToWire(tableOf("patients"), row); }

Json appointmentToWire(const db::Row& row) { return rowToWire(tableOf("appointments"), row); }

// "+archived" keeps SQLite off the archived index, which every row
// matches, so the date index orders the appointments without a sort.
// Patients have no index on updated_at: the latest thousand are picked by
// rowid first, so the sort carries two numbers per row, not rows.
QString patientListQuery() {
    return "SELECT " + wireSelectList(tableOf("patients")) +
           QStringLiteral(
               " FROM patients WHERE rowid IN "
               "(SELECT rowid FROM patients WHERE +archived = 0 ORDER BY updated_at DESC LIMIT 1000) "
               "ORDER BY updated_at DESC");
}

QString appointmentListQuery() {
    return "SELECT " + wireSelectList(tableOf("appointments")) +
           QStringLiteral(" FROM appointments WHERE +archived = 0 ORDER BY date DESC LIMIT 1000");
}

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

namespace {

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
std::optional<db::Row> changesOverBase(const Json& body, const db::Row& posted, Build build) {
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
        if (column == "id" || column == "created_at" || column == "archived") continue;
        const auto before = was.find(column);
        if (column != "updated_at" && before != was.end() && sameColumn(*before, value)) continue;
        changes[column] = value;
    }
    return changes;
}

}  // namespace

void requireReadablePatient(const db::Row& row) { requireReadable(tableOf("patients"), row); }

void requireReadableAppointment(const db::Row& row) { requireReadable(tableOf("appointments"), row); }

std::optional<db::Row> patientChangesOverBase(const Json& body, const db::Row& posted) {
    return changesOverBase(body, posted, [](const Json& base) { return patientRowFromPost(base, QString(), 0); });
}

std::optional<db::Row> appointmentChangesOverBase(const Json& body, const db::Row& posted) {
    return changesOverBase(body, posted, [](const Json& base) { return appointmentRowFromPost(base, QString(), 0); });
}

Json listColumn(const Json* value) {
    if (!value || value->is_null()) return "[]";
    if (value->is_array()) return value->dump();
    return *value;
}

db::Row userRowFromWire(const Json& user, qint64 nowMs) {
    db::Row row = db::Row::object();
    row["id"] = wireId(user);
    row["username"] = textFormOr(user, "username");
    row["email"] = valueOr(user, "email", "");
    row["password"] = "";
    row["role"] = valueOr(user, "role", "secretary");
    const Json* permissions = find(user, "permissions");
    if (!permissions)
        row["permissions"] = "{}";
    else if (permissions->is_object())
        row["permissions"] = permissions->dump();
    else
        row["permissions"] = *permissions;
    row["doctor_id"] = valueOr(user, "doctor_id", "");
    row["active"] = 1;
    row["updated_at"] = wireTime(user, "updatedAt", nowMs);
    row["created_at"] = wireTime(user, "createdAt", row["updated_at"]);
    return row;
}

db::Row doctorRowFromWire(const Json& doctor, qint64 nowMs) { return rowFromWire(tableOf("doctors"), doctor, nowMs); }

db::Row patientRowFromWire(const Json& patient, qint64 nowMs) {
    return rowFromWire(tableOf("patients"), patient, nowMs);
}

db::Row appointmentRowFromWire(const Json& appointment, qint64 nowMs) {
    return rowFromWire(tableOf("appointments"), appointment, nowMs);
}

Json patientPostBody(const Json& patient, qint64 nowMs) { return postBody(tableOf("patients"), patient, nowMs); }

Json appointmentPostBody(const Json& appointment, qint64 nowMs) {
    return postBody(tableOf("appointments"), appointment, nowMs);
}

}  // namespace kalvo::lan
