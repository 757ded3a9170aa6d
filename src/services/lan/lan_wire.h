// The formats the Doctor PC and the receptionist PCs exchange on the local
// network, without any socket: the discovery beacon, the bodies of every
// request and reply, the change notice, and the conversions between a
// record's wire form and its database row in both directions. Every body is
// one ordered JSON object; times are milliseconds since the epoch.
//
// Each job in a file of its own: the beacon and the change notice in
// lan_announcements.cpp, the bodies that are no record here in
// lan_wire.cpp, the records' forms in lan_record_wire.cpp, the users' in
// lan_user_wire.cpp, the list routes' queries in lan_list_queries.cpp; the
// forms are made from the kinds' field tables (lan_wire_maps.h) and read a
// peer's values one way (lan_wire_values.h).
//
// Rows built from what a peer sent take their columns from fixed lists,
// never from the object's keys, and check every value's type: a wrong type,
// or an id or photo name that is not a plain name, throws KalvoError with a
// message and nothing is built.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/database/db_types.h"
#include "core/errors.h"

namespace kalvo::lan {

using Json = nlohmann::ordered_json;

inline constexpr quint16 kHttpPort = 4545;
inline constexpr quint16 kBeaconPort = 4546;
inline constexpr int kListLimit = 1000;
inline const char* const kServiceName = "kalvo_lan_host";
// The longest record id a peer may send.
inline constexpr int kMaxIdLength = 64;

// A request body the host refuses: not UTF-8, not JSON, not an object,
// nested too deep, or with content that fails a check (a wrong type, an id
// or photo name that is no plain name, a record the Doctor PC's own reader
// could not read back once stored). The host answers 400 and writes
// nothing; the message names what is wrong and never quotes the body.
class BadRequest : public KalvoError {
public:
    using KalvoError::KalvoError;
};

// Beacon.
QByteArray encodeBeacon(const QString& mode, qint64 timestampMs);

struct BeaconReading {
    enum class Kind { accepted, ignored, invalid };
    Kind kind = Kind::ignored;
    // For an accepted beacon: "port" when an integer, else 4545.
    quint16 port = kHttpPort;
    // The text form of "port" as it came, "4545" when absent.
    QString portText;
    // Why bytes that are not UTF-8 JSON were refused.
    QString error;
};
// Accepted: valid UTF-8 decoding to an object whose "service" is ours.
// Ignored: JSON that is no object or carries another service. Invalid:
// not UTF-8 or not JSON.
BeaconReading decodeBeacon(const QByteArray& datagram);

// Change notice.
QByteArray encodeChangeNotice(const QString& dataType, qint64 timestampMs);
// The "dataType" of a notice; none for any other message.
std::optional<QString> decodeChangeNotice(const QByteArray& message);

// Replies that are not records.
Json errorBody(const QString& message);
Json healthBody(const QString& mode, bool isAdmin, int clients);
Json idBody(const QString& id);

// Log-in request: an absent or null key counts as "", any other value as
// its text form.
struct LoginRequest {
    QString username;
    QString password;
};
LoginRequest decodeLoginRequest(const Json& body);
Json encodeLoginRequest(const QString& username, const QString& password);
// The log-in reply from a user row (every value null without a row).
Json loginReply(const QString& token, const std::optional<db::Row>& user);

// A request body: UTF-8, blank gives an empty object, otherwise a JSON
// object nested at most kPeerJsonDepth levels. Anything else is refused
// (BadRequest: "Invalid JSON payload" for another JSON value), with a
// message that names the fault and quotes nothing of the body.
Json decodeBody(const QByteArray& body);

// Rows of the Doctor PC's tables to their wire objects, in key order.
Json userToWire(const db::Row& row);
Json doctorToWire(const db::Row& row);
Json patientToWire(const db::Row& row);
Json appointmentToWire(const db::Row& row);
// The list routes' queries: the active users, the doctors not archived, the
// latest thousand patients by update and appointments by date, the last two
// each row already the object above (every column under its key, in key
// order), so a reply is written straight from them.
QString userListQuery();
QString doctorListQuery();
QString patientListQuery();
QString appointmentListQuery();

// The id a POST stores under: the body's "id" trimmed when a non-empty
// text, else a new one. Not a text, or not a plain name: KalvoError.
QString postedId(const Json& body);

// The columns a POST writes on the Doctor PC, for `id` at `nowMs`. The
// columns a stored row keeps ("teeth" for patients, "notes" for
// appointments, "created_at" of both) are set for a new row; the host
// leaves them out when it overwrites one.
db::Row patientRowFromPost(const Json& body, const QString& id, qint64 nowMs);
db::Row appointmentRowFromPost(const Json& body, const QString& id, qint64 nowMs);

// Refuses (BadRequest) a row the Doctor PC's reader would skip: a gender
// other than 0 or 1, a birth year, date or stamp out of the reader's range.
// A row without a birth year is left to the column, which refuses it.
void requireReadablePatient(const db::Row& row);
void requireReadableAppointment(const db::Row& row);

// A forward carries under "base" the record as its sender last received
// it. Of `posted` (built from the body) this keeps the columns whose value
// differs from the one built from the base the same way, and the time of
// storing; none when the body has no usable base, and the whole row is
// written as before.
std::optional<db::Row> patientChangesOverBase(const Json& body, const db::Row& posted);
std::optional<db::Row> appointmentChangesOverBase(const Json& body, const db::Row& posted);

// The rows a receptionist PC stores from list replies.
db::Row userRowFromWire(const Json& user, qint64 nowMs);
db::Row doctorRowFromWire(const Json& doctor, qint64 nowMs);
db::Row patientRowFromWire(const Json& patient, qint64 nowMs);
db::Row appointmentRowFromWire(const Json& appointment, qint64 nowMs);

// The bodies a receptionist PC posts, from a saved record's own JSON form
// (snake-case keys, a field at its default left out), sent at `nowMs`:
// every field of the wire form is present, flags of a patient as 1 or 0,
// lists as arrays, the done flag true or false; an appointment's "time" is
// the local "HH:mm" of its date.
Json patientPostBody(const Json& patient, qint64 nowMs);
Json appointmentPostBody(const Json& appointment, qint64 nowMs);
// The key under which a forward carries the record as last received.
inline const char* const kBaseKey = "base";

// The list rule: an array is stored as its JSON text, an absent or null
// value as "[]", anything else unchanged.
Json listColumn(const Json* value);

}  // namespace kalvo::lan
