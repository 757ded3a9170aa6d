#include "services/lan/lan_wire.h"

#include <QDateTime>
#include <QStringDecoder>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/json_readers.h"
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
std::string postedToothEntries(const Json& body) {
    const char* key = "toothEntries";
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

Json isDoneColumn(const Json& map) {
    const Json* v = find(map, "isDone");
    if (!v) return 0;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (isWhole(*v) && v->get<std::int64_t>() == 1) return 1;
    return 0;
}

Json column(const db::Row& row, const char* name) {
    auto it = row.find(name);
    return it == row.end() ? Json(nullptr) : *it;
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
    for (const char* key : {"id", "username", "role", "permissions"}) u[key] = user ? column(*user, key) : Json(nullptr);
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

Json doctorToWire(const db::Row& row) {
    Json out = Json::object();
    out["id"] = column(row, "id");
    out["title"] = column(row, "title");
    out["email"] = column(row, "email");
    out["dutyDays"] = column(row, "duty_days");
    out["lockToUserIDs"] = column(row, "lock_to_user_ids");
    out["active"] = nullptr;
    out["updatedAt"] = column(row, "updated_at");
    out["createdAt"] = column(row, "created_at");
    return out;
}

namespace {
// Patient keys that carry their column's name and value unchanged.
const char* const kPatientSameName[] = {"medical_history", "allergies",      "medications",
                                        "medical_alerts",  "blood_pressure", "emergency_contact"};
const char* const kPatientFlags[] = {"requires_antibiotic", "pregnant", "smoker"};
}  // namespace

Json patientToWire(const db::Row& row) {
    Json out = Json::object();
    out["id"] = column(row, "id");
    out["name"] = column(row, "title");
    out["phone"] = column(row, "phone");
    out["email"] = column(row, "email");
    out["tags"] = column(row, "tags");
    out["notes"] = column(row, "notes");
    out["birth"] = column(row, "birth");
    out["gender"] = column(row, "gender");
    out["address"] = column(row, "address");
    for (const char* key : kPatientSameName) out[key] = column(row, key);
    for (const char* key : kPatientFlags) out[key] = column(row, key);
    out["profile_image"] = column(row, "profile_image");
    out["updatedAt"] = column(row, "updated_at");
    out["createdAt"] = column(row, "created_at");
    return out;
}

Json appointmentToWire(const db::Row& row) {
    Json out = Json::object();
    out["id"] = column(row, "id");
    out["patientId"] = column(row, "patient_id");
    out["operatorIds"] = column(row, "operators_ids");
    out["date"] = column(row, "date");
    out["time"] = column(row, "time");
    out["preOpNotes"] = column(row, "pre_op_notes");
    out["postOpNotes"] = column(row, "post_op_notes");
    out["prescriptions"] = column(row, "prescriptions");
    out["price"] = column(row, "price");
    out["paid"] = column(row, "paid");
    out["imgs"] = column(row, "imgs");
    out["isDone"] = column(row, "is_done");
    out["toothEntries"] = column(row, "tooth_entries");
    out["updatedAt"] = column(row, "updated_at");
    out["createdAt"] = column(row, "created_at");
    return out;
}

// "+archived" keeps SQLite off the archived index, which every row
// matches, so the date index orders the appointments without a sort.
// Patients have no index on updated_at: the latest thousand are picked by
// rowid first, so the sort carries two numbers per row, not rows.
QString patientListQuery() {
    return QStringLiteral(
        "SELECT id, title AS name, phone, email, tags, notes, birth, gender, address, medical_history, allergies, "
        "medications, medical_alerts, blood_pressure, emergency_contact, requires_antibiotic, pregnant, smoker, "
        "profile_image, updated_at AS updatedAt, created_at AS createdAt FROM patients WHERE rowid IN "
        "(SELECT rowid FROM patients WHERE +archived = 0 ORDER BY updated_at DESC LIMIT 1000) "
        "ORDER BY updated_at DESC");
}

QString appointmentListQuery() {
    return QStringLiteral(
        "SELECT id, patient_id AS patientId, operators_ids AS operatorIds, date, time, pre_op_notes AS preOpNotes, "
        "post_op_notes AS postOpNotes, prescriptions, price, paid, imgs, is_done AS isDone, "
        "tooth_entries AS toothEntries, updated_at AS updatedAt, created_at AS createdAt FROM appointments "
        "WHERE +archived = 0 ORDER BY date DESC LIMIT 1000");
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
    db::Row row = db::Row::object();
    row["id"] = id.toStdString();
    row["title"] = postedText(body, "name");
    // The column refuses a patient without a birth year.
    row["birth"] = postedInteger(body, "birth", nullptr);
    // Gender is 0 or 1; a body without one gives "", which
    // requireReadablePatient refuses.
    const Json* gender = find(body, "gender");
    if (gender && !gender->is_boolean() && !(isWhole(*gender) && (*gender == Json(0) || *gender == Json(1))))
        throw BadRequest(QStringLiteral("\"gender\" must be 0 or 1"));
    row["gender"] = gender ? postedZeroOrOne(body, "gender") : Json("");
    row["phone"] = postedText(body, "phone");
    row["email"] = postedText(body, "email");
    row["address"] = postedText(body, "address");
    row["tags"] = postedTextList(body, "tags");
    row["notes"] = postedText(body, "notes");
    for (const char* key : kPatientSameName) row[key] = postedText(body, key);
    for (const char* key : kPatientFlags) row[key] = postedZeroOrOne(body, key);
    row["archived"] = 0;
    const std::string image = postedText(body, "profile_image");
    if (!image.empty()) requirePlainName(QString::fromStdString(image), "profile_image");
    row["profile_image"] = image;
    row["created_at"] = postedInteger(body, "createdAt", nowMs);
    row["updated_at"] = nowMs;
    return row;
}

db::Row appointmentRowFromPost(const Json& body, const QString& id, qint64 nowMs) {
    const Json* patient = find(body, "patientId");
    if (!patient || textForm(*patient).isEmpty()) refuse(QStringLiteral("patientId is required"));
    if (!patient->is_string()) refuse(QStringLiteral("\"patientId\" must be a text"));
    requireId(qtext(*patient), "patientId");
    db::Row row = db::Row::object();
    row["id"] = id.toStdString();
    row["patient_id"] = patient->get<std::string>();
    row["operators_ids"] = postedTextList(body, "operatorIds", ListOf::ids);
    row["date"] = postedInteger(body, "date", nowMs);
    row["time"] = postedText(body, "time", "09:00");
    row["price"] = postedNumber(body, "price");
    row["paid"] = postedNumber(body, "paid");
    row["prescriptions"] = postedTextList(body, "prescriptions");
    // "notes" only stands in for a missing "preOpNotes".
    row["pre_op_notes"] = find(body, "preOpNotes") ? postedText(body, "preOpNotes") : postedText(body, "notes");
    row["post_op_notes"] = postedText(body, "postOpNotes");
    row["tooth_entries"] = postedToothEntries(body);
    row["is_done"] = isDoneColumn(body);
    row["imgs"] = postedTextList(body, "imgs", ListOf::names);
    row["archived"] = 0;
    row["created_at"] = postedInteger(body, "createdAt", nowMs);
    row["updated_at"] = nowMs;
    return row;
}

namespace {

// A stamp the reader takes: a whole number within 64 signed bits.
void requireStamp(const db::Row& row, const char* column, const char* key) {
    const Json& v = row.value(column, Json());
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw BadRequest(quoted(key) + QStringLiteral(" is out of range"));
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

void requireReadablePatient(const db::Row& row) {
    const Json& birth = row.value("birth", Json());
    if (birth.is_null()) return;
    // Unsigned numbers count as integers too: they are looked at first.
    const bool year = birth.is_number_unsigned()
                          ? birth.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                          : birth.is_number_integer() && birth.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                birth.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!year) throw BadRequest(QStringLiteral("\"birth\" must be a year"));
    const Json& gender = row.value("gender", Json());
    if (gender != Json(0) && gender != Json(1)) throw BadRequest(QStringLiteral("\"gender\" must be 0 or 1"));
    requireStamp(row, "created_at", "createdAt");
}

void requireReadableAppointment(const db::Row& row) {
    try {
        readDate(row.value("date", Json()), "date", kAllDatesInMilliseconds, 1);
    } catch (const std::exception&) {
        throw BadRequest(QStringLiteral("\"date\" is outside the range of dates"));
    }
    requireStamp(row, "created_at", "createdAt");
}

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
    if (!permissions) row["permissions"] = "{}";
    else if (permissions->is_object()) row["permissions"] = permissions->dump();
    else row["permissions"] = *permissions;
    row["doctor_id"] = valueOr(user, "doctor_id", "");
    row["active"] = 1;
    row["updated_at"] = wireTime(user, "updatedAt", nowMs);
    row["created_at"] = wireTime(user, "createdAt", row["updated_at"]);
    return row;
}

db::Row doctorRowFromWire(const Json& doctor, qint64 nowMs) {
    db::Row row = db::Row::object();
    row["id"] = wireId(doctor);
    row["title"] = textFormOr(doctor, "title");
    row["email"] = valueOr(doctor, "email", "");
    row["duty_days"] = listColumn(find(doctor, "dutyDays"));
    row["lock_to_user_ids"] = listColumn(find(doctor, "lockToUserIDs"));
    row["archived"] = 0;
    row["updated_at"] = wireTime(doctor, "updatedAt", nowMs);
    row["created_at"] = wireTime(doctor, "createdAt", row["updated_at"]);
    return row;
}

db::Row patientRowFromWire(const Json& patient, qint64 nowMs) {
    db::Row row = db::Row::object();
    row["id"] = wireId(patient);
    row["title"] = textFormOr(patient, "name");
    row["birth"] = valueOr(patient, "birth", nullptr);
    row["gender"] = valueOr(patient, "gender", "");
    for (const char* key : {"phone", "email", "address", "notes"}) row[key] = valueOr(patient, key, "");
    row["tags"] = listColumn(find(patient, "tags"));
    for (const char* key : kPatientSameName) row[key] = valueOr(patient, key, "");
    for (const char* key : kPatientFlags) row[key] = valueOr(patient, key, 0);
    row["archived"] = 0;
    const Json image = valueOr(patient, "profile_image", "");
    if (image.is_string() && !image.get<std::string>().empty()) requirePlainName(qtext(image), "profile_image");
    row["profile_image"] = image;
    row["updated_at"] = wireTime(patient, "updatedAt", nowMs);
    row["created_at"] = wireTime(patient, "createdAt", row["updated_at"]);
    return row;
}

db::Row appointmentRowFromWire(const Json& appointment, qint64 nowMs) {
    db::Row row = db::Row::object();
    row["id"] = wireId(appointment);
    row["patient_id"] = valueOr(appointment, "patientId", "");
    row["operators_ids"] = listColumn(find(appointment, "operatorIds"));
    row["updated_at"] = wireTime(appointment, "updatedAt", nowMs);
    row["date"] = valueOr(appointment, "date", row["updated_at"]);
    row["time"] = valueOr(appointment, "time", "09:00");
    row["pre_op_notes"] = valueOr(appointment, "preOpNotes", "");
    row["post_op_notes"] = valueOr(appointment, "postOpNotes", "");
    row["prescriptions"] = listColumn(find(appointment, "prescriptions"));
    row["price"] = valueOr(appointment, "price", 0);
    row["paid"] = valueOr(appointment, "paid", 0);
    row["imgs"] = listColumn(find(appointment, "imgs"));
    row["is_done"] = isDoneColumn(appointment);
    row["tooth_entries"] = listColumn(find(appointment, "toothEntries"));
    row["archived"] = 0;
    row["created_at"] = wireTime(appointment, "createdAt", row["updated_at"]);
    return row;
}

namespace {

Json formValue(const Json& form, const char* key, const Json& fallback) {
    const auto it = form.find(key);
    return it == form.end() || it->is_null() ? fallback : *it;
}

}  // namespace

Json patientPostBody(const Json& patient, qint64 nowMs) {
    Json body = Json::object();
    body["id"] = formValue(patient, "id", "");
    body["name"] = formValue(patient, "title", "");
    body["phone"] = formValue(patient, "phone", "");
    body["email"] = formValue(patient, "email", "");
    body["notes"] = formValue(patient, "notes", "");
    body["tags"] = formValue(patient, "tags", Json::array());
    body["birth"] = formValue(patient, "birth", nullptr);
    body["gender"] = formValue(patient, "gender", 0);
    body["address"] = formValue(patient, "address", "");
    for (const char* key : kPatientSameName) body[key] = formValue(patient, key, "");
    for (const char* key : kPatientFlags) body[key] = formValue(patient, key, false) == Json(true) ? 1 : 0;
    body["profile_image"] = formValue(patient, "profile_image", "");
    body["createdAt"] = nowMs;
    return body;
}

Json appointmentPostBody(const Json& appointment, qint64 nowMs) {
    Json body = Json::object();
    body["id"] = formValue(appointment, "id", "");
    body["patientId"] = formValue(appointment, "patient_id", "");
    body["operatorIds"] = formValue(appointment, "operators_ids", Json::array());
    const Json date = formValue(appointment, "date", nowMs);
    body["date"] = date;
    const qint64 dateMs = date.is_number() ? date.get<qint64>() : nowMs;
    body["time"] = QDateTime::fromMSecsSinceEpoch(dateMs).toLocalTime().toString(QStringLiteral("HH:mm")).toStdString();
    body["preOpNotes"] = formValue(appointment, "pre_op_notes", "");
    body["postOpNotes"] = formValue(appointment, "post_op_notes", "");
    body["prescriptions"] = formValue(appointment, "prescriptions", Json::array());
    body["price"] = formValue(appointment, "price", 0.0).get<double>();
    body["paid"] = formValue(appointment, "paid", 0.0).get<double>();
    body["imgs"] = formValue(appointment, "imgs", Json::array());
    body["isDone"] = formValue(appointment, "is_done", false) == Json(true);
    body["toothEntries"] = formValue(appointment, "tooth_entries", Json::array());
    body["createdAt"] = nowMs;
    return body;
}

}  // namespace kalvo::lan
